# Parts of the window device that need no X server; only in builds that have it.
if(TARGET symulacje_window_font)
  symulacje_unit_test(window_unit_test
    ${CMAKE_CURRENT_LIST_DIR}/window_unit_test.cpp
    ${PROJECT_SOURCE_DIR}/console/devices/window/psf_font.cpp
  )
endif()

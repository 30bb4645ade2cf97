# Parts of the window device that need no X server; only in builds that have it.
if(TARGET symulacje_window_parts)
  symulacje_unit_test(window_unit_test ${CMAKE_CURRENT_LIST_DIR}/window_unit_test.cpp)
  # The parts are linked in; the display checks go through the loader, as
  # the programs do, so the module must be built.
  target_link_libraries(window_unit_test PRIVATE symulacje_window_parts symulacje_test_support)
  target_compile_definitions(window_unit_test PRIVATE SYMULACJE_ICON_SVG="${PROJECT_SOURCE_DIR}/packaging/symulacje.svg")
  add_dependencies(window_unit_test symulacje_window)
endif()

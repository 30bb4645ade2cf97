# The window device on a real X server; only in builds that have it.
if(TARGET symulacje_window_font)
  find_package(X11 REQUIRED)
  add_library(symulacje_x_test_support STATIC ${PROJECT_SOURCE_DIR}/tests/support/x_session.cpp)
  target_compile_definitions(symulacje_x_test_support PRIVATE SYMULACJE_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  target_link_libraries(symulacje_x_test_support PUBLIC symulacje_test_support symulacje_core PRIVATE X11::X11)

  add_executable(window_probe ${PROJECT_SOURCE_DIR}/tests/programs/window_probe.cpp)
  target_link_libraries(window_probe PRIVATE symulacje_console)
  symulacje_e2e_test(window_test ${CMAKE_CURRENT_LIST_DIR}/window_test.cpp PROGRAMS window_probe gielda harmonogram)
  target_link_libraries(window_test PRIVATE symulacje_x_test_support symulacje_devices)
else()
  message(STATUS "Window tests not built: this build has no window device")
endif()

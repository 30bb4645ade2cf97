# The window device on a real X server (Xvfb, started by each test); only in
# builds that have the device.
if(TARGET symulacje_window_font)
  find_package(X11 REQUIRED)
  add_library(symulacje_x_test_support STATIC ${PROJECT_SOURCE_DIR}/tests/support/x_session.cpp)
  target_compile_definitions(symulacje_x_test_support PRIVATE SYMULACJE_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  target_link_libraries(symulacje_x_test_support PUBLIC symulacje_test_support symulacje_core PRIVATE X11::X11)

  add_executable(window_probe ${PROJECT_SOURCE_DIR}/tests/programs/window_probe.cpp)
  target_link_libraries(window_probe PRIVATE symulacje_console)

  add_executable(window_test ${CMAKE_CURRENT_LIST_DIR}/window_test.cpp)
  target_link_libraries(window_test PRIVATE symulacje_x_test_support symulacje_devices GTest::gtest_main util)
  target_compile_definitions(window_test PRIVATE SYMULACJE_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}")
  add_dependencies(window_test window_probe gielda harmonogram)
  # The tests and the programs they start share the suppressions, for the
  # sanitizer build.
  gtest_discover_tests(window_test DISCOVERY_TIMEOUT 30
    PROPERTIES ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan-window.supp")
else()
  message(STATUS "Window tests not built: this build has no window device")
endif()

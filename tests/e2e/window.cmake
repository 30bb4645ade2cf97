# The window device on a real X server (Xvfb, started by each test); only in
# builds that have the device.
if(TARGET symulacje_window_parts)
  find_package(X11 REQUIRED)

  add_executable(window_test ${CMAKE_CURRENT_LIST_DIR}/window_test.cpp)
  target_link_libraries(window_test PRIVATE symulacje_x_test_support symulacje_devices GTest::gtest_main util)
  # The programs and this test's own windows load the window module.
  add_dependencies(window_test window_probe gielda harmonogram symulacje_window)
  # The tests and the programs they start share the suppressions, for the
  # sanitizer build.
  gtest_discover_tests(window_test DISCOVERY_TIMEOUT 30
    PROPERTIES ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan-window.supp")

  # Nothing drawn at a key wait that has not changed, seen through the X
  # server's damage reports.
  add_executable(idle_test ${CMAKE_CURRENT_LIST_DIR}/idle_test.cpp)
  target_link_libraries(idle_test PRIVATE symulacje_x_test_support X11::X11 X11::Xdamage GTest::gtest_main)
  add_dependencies(idle_test window_probe gielda harmonogram symulacje_window)
  gtest_discover_tests(idle_test DISCOVERY_TIMEOUT 30
    PROPERTIES ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan-window.supp")

  # The display killed, stopped or its window destroyed under a run.
  add_executable(display_lost_test ${CMAKE_CURRENT_LIST_DIR}/display_lost_test.cpp)
  target_link_libraries(display_lost_test PRIVATE symulacje_x_test_support GTest::gtest_main)
  add_dependencies(display_lost_test harmonogram symulacje_window)
  # Its runs' standard error is compared whole: no word of the suppressions.
  gtest_discover_tests(display_lost_test DISCOVERY_TIMEOUT 30
    PROPERTIES ENVIRONMENT
      "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan-window.supp:print_suppressions=0")
else()
  message(STATUS "Window tests not built: this build has no window device")
endif()

# The programs open the window device when a window is wanted; SDL2 is no
# part of a text run's start-up.
add_test(NAME Programs.DoNotLinkSdl2
         COMMAND sh -c "for p in \"$@\"; do if ldd \"$p\" | grep -q libSDL2; then echo \"$p links SDL2\"; exit 1; fi; done" sh
                 $<TARGET_FILE:gielda> $<TARGET_FILE:harmonogram> $<TARGET_FILE:orbita>)

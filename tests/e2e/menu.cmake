# The symulacje menu in a real terminal (tmux) and, in builds with the
# window device, in a window (Xvfb).
if(TARGET symulacje_terminal)
  symulacje_e2e_test(menu_tmux_test
    ${CMAKE_CURRENT_LIST_DIR}/menu_tmux_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/terminal_tmux.cpp
    PROGRAMS symulacje symulacje-menu stopnie staz)
  target_compile_definitions(menu_tmux_test PRIVATE SYMULACJE_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}"
                                                   SYMULACJE_WITHOUT_PROC="${CMAKE_CURRENT_LIST_DIR}/without_proc.sh")
  # The run without /proc is left out of the sanitizer build, whose runtime
  # needs /proc.
  if(SYMULACJE_SANITIZE)
    target_compile_definitions(menu_tmux_test PRIVATE SYMULACJE_SANITIZED)
  endif()
endif()

if(TARGET symulacje_window_parts)
  add_executable(menu_window_test ${CMAKE_CURRENT_LIST_DIR}/menu_window_test.cpp)
  target_link_libraries(menu_window_test PRIVATE symulacje_x_test_support GTest::gtest_main)
  add_dependencies(menu_window_test symulacje symulacje-menu stopnie symulacje_window)
  target_compile_definitions(menu_window_test PRIVATE
                             SYMULACJE_DESKTOP_ENTRY="${PROJECT_SOURCE_DIR}/packaging/symulacje.desktop")
  gtest_discover_tests(menu_window_test DISCOVERY_TIMEOUT 30
    PROPERTIES ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/support/lsan-window.supp")
endif()

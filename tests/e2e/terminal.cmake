# The programs in a real terminal: tmux runs them at 80x25.
if(TARGET symulacje_terminal)
  symulacje_e2e_test(terminal_tmux_test
    ${CMAKE_CURRENT_LIST_DIR}/terminal_tmux_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/terminal_tmux.cpp
    PROGRAMS gielda harmonogram orbita procesy)
  find_package(ZLIB REQUIRED)
  target_link_libraries(terminal_tmux_test PRIVATE PNG::PNG ZLIB::ZLIB)
  # Terminals in other character sets, on raw pseudo-terminals.
  symulacje_e2e_test(terminal_locale_test ${CMAKE_CURRENT_LIST_DIR}/terminal_locale_test.cpp PROGRAMS gielda stopnie)
  # Every way out of a terminal run, on raw pseudo-terminals.
  symulacje_e2e_test(terminal_way_out_test ${CMAKE_CURRENT_LIST_DIR}/terminal_way_out_test.cpp
    PROGRAMS gielda harmonogram stopnie layer_probe)
  # What comes while a picture is written: a resize, a stop, a late answer
  # of the terminal's; the screens shown on tmux.
  symulacje_e2e_test(terminal_races_test
    ${CMAKE_CURRENT_LIST_DIR}/terminal_races_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/terminal_tmux.cpp
    PROGRAMS harmonogram layer_probe)
endif()

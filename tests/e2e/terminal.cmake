# The programs in a real terminal: tmux runs them at 80x25. Programs that
# are not built yet are skipped by the tests themselves.
if(EXISTS ${PROJECT_SOURCE_DIR}/console/devices/terminal/CMakeLists.txt)
  set(terminal_programs gielda)
  foreach(p harmonogram orbita procesy)
    if(TARGET ${p})
      list(APPEND terminal_programs ${p})
    endif()
  endforeach()
  symulacje_e2e_test(terminal_tmux_test
    ${CMAKE_CURRENT_LIST_DIR}/terminal_tmux_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/terminal_tmux.cpp
    PROGRAMS ${terminal_programs})
  find_package(ZLIB REQUIRED)
  target_link_libraries(terminal_tmux_test PRIVATE PNG::PNG ZLIB::ZLIB)
  # Terminals in other character sets, on raw pseudo-terminals.
  set(locale_programs gielda)
  if(TARGET stopnie)
    list(APPEND locale_programs stopnie)
  endif()
  # Every way out of a terminal run, on raw pseudo-terminals.
  symulacje_e2e_test(terminal_way_out_test ${CMAKE_CURRENT_LIST_DIR}/terminal_way_out_test.cpp
    PROGRAMS gielda harmonogram stopnie layer_probe)
  symulacje_e2e_test(terminal_locale_test ${CMAKE_CURRENT_LIST_DIR}/terminal_locale_test.cpp PROGRAMS ${locale_programs})
endif()

symulacje_e2e_test(notowania_test ${CMAKE_CURRENT_LIST_DIR}/notowania_test.cpp PROGRAMS notowania LABELS dialogue)

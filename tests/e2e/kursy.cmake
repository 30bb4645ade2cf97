symulacje_e2e_test(kursy_test ${CMAKE_CURRENT_LIST_DIR}/kursy_test.cpp PROGRAMS kursy LABELS dialogue)

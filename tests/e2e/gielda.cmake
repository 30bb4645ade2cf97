symulacje_e2e_test(gielda_test ${CMAKE_CURRENT_LIST_DIR}/gielda_test.cpp PROGRAMS gielda LABELS dialogue)

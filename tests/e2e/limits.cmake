symulacje_e2e_test(limits_test ${CMAKE_CURRENT_LIST_DIR}/limits_test.cpp PROGRAMS gielda kursy notowania harmonogram procesy)

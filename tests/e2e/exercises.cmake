symulacje_e2e_test(exercises_test ${CMAKE_CURRENT_LIST_DIR}/exercises_test.cpp PROGRAMS stopnie staz LABELS dialogue)

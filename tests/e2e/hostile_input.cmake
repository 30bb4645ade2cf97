symulacje_e2e_test(hostile_input_test ${CMAKE_CURRENT_LIST_DIR}/hostile_input_test.cpp
  PROGRAMS gielda kursy notowania harmonogram procesy orbita stopnie staz LABELS hostile)

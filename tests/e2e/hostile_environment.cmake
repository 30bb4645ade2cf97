symulacje_e2e_test(hostile_environment_test ${CMAKE_CURRENT_LIST_DIR}/hostile_environment_test.cpp
  PROGRAMS gielda kursy notowania harmonogram procesy orbita stopnie staz layer_probe)

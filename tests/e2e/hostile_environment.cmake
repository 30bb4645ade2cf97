symulacje_e2e_test(hostile_environment_test ${CMAKE_CURRENT_LIST_DIR}/hostile_environment_test.cpp
  PROGRAMS ${SYMULACJE_PROGRAMS} layer_probe)

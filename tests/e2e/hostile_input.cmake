symulacje_e2e_test(hostile_input_test ${CMAKE_CURRENT_LIST_DIR}/hostile_input_test.cpp
  PROGRAMS ${SYMULACJE_PROGRAMS} LABELS hostile)

symulacje_e2e_test(layer_e2e_test ${CMAKE_CURRENT_LIST_DIR}/layer_e2e_test.cpp PROGRAMS layer_probe gielda LABELS dialogue)

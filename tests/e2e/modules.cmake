# Runs without one of our modules beside the programs.
symulacje_e2e_test(modules_test ${CMAKE_CURRENT_LIST_DIR}/modules_test.cpp PROGRAMS harmonogram)

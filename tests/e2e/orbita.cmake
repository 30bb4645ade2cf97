symulacje_e2e_test(orbita_test ${CMAKE_CURRENT_LIST_DIR}/orbita_test.cpp PROGRAMS orbita LABELS dialogue)

symulacje_e2e_test(harmonogram_test ${CMAKE_CURRENT_LIST_DIR}/harmonogram_test.cpp PROGRAMS harmonogram procesy LABELS dialogue)
# The chart's texts are checked pixel by pixel against the layer's own font.
target_link_libraries(harmonogram_test PRIVATE symulacje_core)

add_executable(layer_probe ${PROJECT_SOURCE_DIR}/tests/programs/layer_probe.cpp)
target_link_libraries(layer_probe PRIVATE symulacje_runtime)
symulacje_e2e_test(layer_e2e_test ${CMAKE_CURRENT_LIST_DIR}/layer_e2e_test.cpp PROGRAMS layer_probe gielda)

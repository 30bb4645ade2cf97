symulacje_e2e_test(hostile_environment_test ${CMAKE_CURRENT_LIST_DIR}/hostile_environment_test.cpp
  PROGRAMS ${SYMULACJE_PROGRAMS} layer_probe)
# A directory listing that fails, preloaded into a run.
add_library(symulacje_failing_readdir MODULE ${PROJECT_SOURCE_DIR}/tests/support/failing_readdir.cpp)
add_dependencies(hostile_environment_test symulacje_failing_readdir)
target_compile_definitions(hostile_environment_test PRIVATE
  SYMULACJE_FAILING_READDIR="$<TARGET_FILE:symulacje_failing_readdir>")

# Sine and cosine against MPFR (libmpfr-dev), and the constants' generator.
symulacje_unit_test(layer_trig_test ${CMAKE_CURRENT_LIST_DIR}/trig_test.cpp)
target_link_libraries(layer_trig_test PRIVATE PkgConfig::MPFR)

add_test(NAME Trig.ConstantsFileIsWhatItsGeneratorWrites
  COMMAND sh -c "\"$1\" | cmp - \"$2\"" sh $<TARGET_FILE:trig_constants> ${PROJECT_SOURCE_DIR}/console/core/trig_constants.cpp)

# Every float angle orbita can be given, on demand: scripts/trig-sweep.sh.
find_package(Threads REQUIRED)
add_executable(trig_orbita_sweep EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/trig_orbita_sweep.cpp)
target_include_directories(trig_orbita_sweep PRIVATE ${SYMULACJE_ROOT_everything})
target_link_libraries(trig_orbita_sweep PRIVATE symulacje_core PkgConfig::MPFR Threads::Threads)

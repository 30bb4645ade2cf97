# One whole-dialogue fuzzer per program, from the program's own source and
# with the compile definitions of its own build (harmonogram and procesy are
# one source under two sets), so that the fuzzer runs what users run.
foreach(program ${SYMULACJE_PROGRAMS})
  get_target_property(directory ${program} SOURCE_DIR)
  get_target_property(sources ${program} SOURCES)
  get_target_property(definitions ${program} COMPILE_DEFINITIONS)
  if(NOT definitions)
    set(definitions)
  endif()
  list(LENGTH sources count)
  if(NOT count EQUAL 1)
    message(FATAL_ERROR "${program}: a dialogue fuzzer needs a program of one source, not ${sources}")
  endif()
  file(RELATIVE_PATH source ${PROJECT_SOURCE_DIR} ${directory}/${sources})
  symulacje_dialogue_fuzzer(${program} ${source} ${definitions})
endforeach()

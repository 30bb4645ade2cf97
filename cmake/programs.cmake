# The programs, in the order the menu, `symulacje --list` and the page show
# them. Everything else that needs them reads this list: the build, the
# packages, the page's build and the fuzzers here; the catalogue, the tests
# and the benchmarks through generated/program_names.hpp; the scripts
# through
#   cmake -P cmake/programs.cmake
# which prints each program and its folder, one program a line.
set(SYMULACJE_PROGRAMS gielda kursy notowania harmonogram procesy orbita stopnie staz)
# A program is built in the folder of its name, but for these: procesy is
# harmonogram's one source built with other settings.
set(SYMULACJE_PROGRAM_FOLDER_procesy harmonogram)

# symulacje_program_folder(out program): the folder that builds program.
function(symulacje_program_folder out program)
  if(DEFINED SYMULACJE_PROGRAM_FOLDER_${program})
    set(${out} ${SYMULACJE_PROGRAM_FOLDER_${program}} PARENT_SCOPE)
  else()
    set(${out} ${program} PARENT_SCOPE)
  endif()
endfunction()

# symulacje_program_folders(out): every folder that builds programs, once.
function(symulacje_program_folders out)
  set(folders "")
  foreach(program ${SYMULACJE_PROGRAMS})
    symulacje_program_folder(folder ${program})
    list(APPEND folders ${folder})
  endforeach()
  list(REMOVE_DUPLICATES folders)
  set(${out} ${folders} PARENT_SCOPE)
endfunction()

# symulacje_expect_programs(what names...): stops the configuration unless
# names are the programs, in their order; what says whose names they are.
function(symulacje_expect_programs what)
  if(NOT "${ARGN}" STREQUAL "${SYMULACJE_PROGRAMS}")
    list(JOIN ARGN " " found)
    list(JOIN SYMULACJE_PROGRAMS " " wanted)
    message(FATAL_ERROR "${what} lists the programs '${found}', not those of cmake/programs.cmake: '${wanted}'")
  endif()
endfunction()

# symulacje_write_program_names(dir): dir/program_names.hpp, the list for
# C++ (rewritten only when it changes, so nothing rebuilds for nothing).
function(symulacje_write_program_names dir)
  set(names "")
  foreach(program ${SYMULACJE_PROGRAMS})
    string(APPEND names "\"${program}\", ")
  endforeach()
  string(REGEX REPLACE ", $" "" names "${names}")
  file(CONFIGURE OUTPUT ${dir}/program_names.hpp CONTENT [=[
// Made by the build from cmake/programs.cmake, where the list is kept.
#pragma once

namespace symulacje {

// The programs, in the order the menu and `symulacje --list` show them.
inline constexpr const char* kProgramNames[] = {@names@};

}  // namespace symulacje
]=] @ONLY)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  foreach(program ${SYMULACJE_PROGRAMS})
    symulacje_program_folder(folder ${program})
    execute_process(COMMAND ${CMAKE_COMMAND} -E echo "${program} ${folder}")
  endforeach()
endif()

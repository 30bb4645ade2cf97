# The catalogue holds a line on each program of the build's list and on no
# other, or it does not compile: here it is compiled against lists that
# differ from its lines, and must stop with its own message.
function(symulacje_catalogue_mismatch_test name message)
  set(SYMULACJE_PROGRAMS ${ARGN})
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/catalogue-lists/${name})
  symulacje_write_program_names(${dir}/generated)
  add_test(NAME Catalogue.${name}
           COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only -I${dir} -I${SYMULACJE_ROOT_launcher}
                   ${PROJECT_SOURCE_DIR}/launcher/catalogue.cpp)
  set_tests_properties(Catalogue.${name} PROPERTIES PASS_REGULAR_EXPRESSION "${message}")
endfunction()

set(one_more ${SYMULACJE_PROGRAMS} zegar)
set(one_fewer ${SYMULACJE_PROGRAMS})
list(POP_BACK one_fewer)
symulacje_catalogue_mismatch_test(TheBuildStopsAtAProgramWithoutItsLines
  "a program of cmake/programs.cmake has no description in the catalogue" ${one_more})
symulacje_catalogue_mismatch_test(TheBuildStopsAtLinesOfNoProgram
  "the catalogue describes a program that cmake/programs.cmake does not list" ${one_fewer})

# Independent models of the programs' arithmetic, and the tests that compare
# the programs with them over random and boundary games.
add_library(symulacje_models STATIC
  ${CMAKE_CURRENT_LIST_DIR}/draw.cpp
  ${CMAKE_CURRENT_LIST_DIR}/differential.cpp
  ${CMAKE_CURRENT_LIST_DIR}/printed.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gielda_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kursy_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/notowania_model.cpp
  ${CMAKE_CURRENT_LIST_DIR}/orbita_model.cpp
)
target_include_directories(symulacje_models PUBLIC ${SYMULACJE_ROOT_everything})
target_link_libraries(symulacje_models PUBLIC symulacje_test_support GTest::gtest PRIVATE PkgConfig::MPFR)
if(SYMULACJE_SANITIZE)
  target_compile_definitions(symulacje_models PRIVATE SYMULACJE_MODELS_SANITIZED)
endif()

foreach(program gielda kursy notowania orbita)
  symulacje_e2e_test(${program}_model_test ${CMAKE_CURRENT_LIST_DIR}/${program}_model_test.cpp PROGRAMS ${program} LABELS fidelity)
  target_link_libraries(${program}_model_test PRIVATE symulacje_models)
endforeach()

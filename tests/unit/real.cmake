# Our extended real against the x87 hardware (x86-64 long double).
symulacje_unit_test(extended_real_test
  ${CMAKE_CURRENT_LIST_DIR}/extended_real_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/decimal_to_extended_test.cpp
)

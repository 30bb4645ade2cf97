# The browser device's key translation needs no browser: it is tested here.
symulacje_unit_test(page_keys_test
  ${CMAKE_CURRENT_LIST_DIR}/page_keys_test.cpp
  ${PROJECT_SOURCE_DIR}/console/devices/browser/page_keys.cpp
)

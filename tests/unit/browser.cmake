# The browser device's pure parts need no browser: they are tested here.
symulacje_unit_test(browser_parts_test
  ${CMAKE_CURRENT_LIST_DIR}/page_keys_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/page_input_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/run_link_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_text_test.cpp
)
target_link_libraries(browser_parts_test PRIVATE symulacje_page_parts)

# The browser device's pure parts need no browser: they are tested here.
symulacje_unit_test(browser_parts_test
  ${CMAKE_CURRENT_LIST_DIR}/page_keys_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/page_input_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/run_link_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_text_test.cpp
  ${PROJECT_SOURCE_DIR}/console/devices/browser/page_input.cpp
  ${PROJECT_SOURCE_DIR}/console/devices/browser/page_keys.cpp
  ${PROJECT_SOURCE_DIR}/console/devices/browser/run_link.cpp
  ${PROJECT_SOURCE_DIR}/console/devices/browser/screen_text.cpp
)

symulacje_unit_test(layer_core_test
  ${CMAKE_CURRENT_LIST_DIR}/text_screen_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/format_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/input_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/random_source_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/painter_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/surface_storage_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/cp852_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/font8x8_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/arithmetic16_test.cpp
)
symulacje_unit_test(layer_devices_test
  ${CMAKE_CURRENT_LIST_DIR}/headless_device_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/settings_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/snapshot_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/runtime_test.cpp
)
target_link_libraries(layer_devices_test PRIVATE symulacje_test_support)

# The text picture and its font; only in builds that have them.
if(TARGET symulacje_text_picture)
  symulacje_unit_test(text_picture_test
    ${CMAKE_CURRENT_LIST_DIR}/text_picture_test.cpp
    ${PROJECT_SOURCE_DIR}/console/devices/picture/psf_font.cpp
  )
  target_link_libraries(text_picture_test PRIVATE symulacje_text_picture)
endif()

if(TARGET symulacje_text_snapshot)
  symulacje_unit_test(text_snapshot_test ${CMAKE_CURRENT_LIST_DIR}/text_snapshot_test.cpp)
  target_link_libraries(text_snapshot_test PRIVATE symulacje_text_snapshot)
endif()

# Tools the tests use: render_text_snapshot draws a text snapshot in the 8x16
# font as the window and the page show it (the browser tests compare the
# page's canvas with it). Only in builds that have the text picture.
if(TARGET symulacje_text_picture)
  add_library(symulacje_text_snapshot STATIC ${PROJECT_SOURCE_DIR}/tests/support/text_snapshot.cpp)
  target_include_directories(symulacje_text_snapshot PUBLIC ${SYMULACJE_ROOT_everything})
  target_link_libraries(symulacje_text_snapshot PUBLIC symulacje_text_picture)

  add_executable(render_text_snapshot ${CMAKE_CURRENT_LIST_DIR}/render_text_snapshot.cpp)
  target_link_libraries(render_text_snapshot PRIVATE symulacje_text_snapshot symulacje_devices)
endif()

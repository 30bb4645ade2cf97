# Tools the tests use: render_text_snapshot draws a text snapshot in the 8x16
# font as the window and the page show it (the browser tests compare the
# page's canvas with it). Only in builds that have the text picture.
if(TARGET symulacje_text_snapshot)
  add_executable(render_text_snapshot ${CMAKE_CURRENT_LIST_DIR}/render_text_snapshot.cpp)
  target_link_libraries(render_text_snapshot PRIVATE symulacje_text_snapshot symulacje_devices)
endif()

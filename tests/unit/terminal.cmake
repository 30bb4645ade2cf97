# The terminal device's pure parts: keys, rendering, colours, pictures.
if(TARGET symulacje_terminal)
  symulacje_unit_test(terminal_test
    ${CMAKE_CURRENT_LIST_DIR}/terminal_keys_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/terminal_screen_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/terminal_pictures_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/terminal_picture_text_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/terminal_size_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/terminal_charset_test.cpp
  )
  find_package(ZLIB REQUIRED)
  target_link_libraries(terminal_test PRIVATE symulacje_terminal ZLIB::ZLIB)
  if(TARGET PkgConfig::LIBSIXEL)
    target_link_libraries(terminal_test PRIVATE PkgConfig::LIBSIXEL)
    target_compile_definitions(terminal_test PRIVATE SYMULACJE_HAVE_SIXEL)
  endif()
endif()

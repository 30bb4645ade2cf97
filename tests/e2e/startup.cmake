# Which libraries a run loads: libpng, zlib and libsixel only when a run
# takes a graphics snapshot or shows a picture.
symulacje_e2e_test(startup_test ${CMAKE_CURRENT_LIST_DIR}/startup_test.cpp PROGRAMS gielda harmonogram)

# The symulacje command: its options, its errors, and the programs run
# through it exactly as when started directly.
symulacje_e2e_test(launcher_test ${CMAKE_CURRENT_LIST_DIR}/launcher_test.cpp
  PROGRAMS symulacje symulacje-menu gielda harmonogram stopnie symulacje_png)
target_compile_definitions(launcher_test PRIVATE SYMULACJE_BIN_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}"
                                                 SYMULACJE_INSTALL_BINDIR="${CMAKE_INSTALL_BINDIR}"
                                                 SYMULACJE_INSTALL_PROGRAMS_DIR="${SYMULACJE_INSTALL_PROGRAMS_DIR}"
                                                 SYMULACJE_WITHOUT_PROC="${CMAKE_CURRENT_LIST_DIR}/without_proc.sh")
# The runs without /proc are left out of the sanitizer build, whose runtime
# needs /proc.
if(SYMULACJE_SANITIZE)
  target_compile_definitions(launcher_test PRIVATE SYMULACJE_SANITIZED)
endif()

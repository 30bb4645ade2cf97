# What cmake --install makes: an installation under any prefix, moved
# anywhere (DESTDIR), that runs; the shell completion and the desktop entry.
set(window_flag "")
if(TARGET symulacje_window)
  set(window_flag --window)
endif()
add_test(NAME Installation.UnderAnyPrefixAndDestdirItRuns
         COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-installation.sh --install ${CMAKE_BINARY_DIR} ${window_flag})
add_test(NAME Installation.BashCompletesNamesAndOptions
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/bash_completion_test.sh
                 ${PROJECT_SOURCE_DIR}/packaging/bash-completion/symulacje $<TARGET_FILE:symulacje>
                 ${SYMULACJE_PROGRAMS})
# The modules this build made, which the man page names and the hardening
# check looks at.
set(module_files "")
foreach(module symulacje_png symulacje_sixel symulacje_window)
  if(TARGET ${module})
    list(APPEND module_files $<TARGET_FILE:${module}>)
  endif()
endforeach()
# The man page against --help and the README (man-db, which lintian brings).
find_program(MAN_PROGRAM man)
if(MAN_PROGRAM)
  add_test(NAME Installation.ManPageIsCompleteAndAgreesWithHelpAndReadme
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/man_page_test.sh ${CMAKE_BINARY_DIR}/packaging/symulacje.1
                   $<TARGET_FILE:symulacje> ${PROJECT_SOURCE_DIR}/README.md ${module_files})
else()
  message(STATUS "man not found (man-db): the man page is not checked")
endif()
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
  # Quiet when valid: any hint or warning fails it too.
  add_test(NAME Installation.DesktopEntryIsValid
           COMMAND sh -c "out=$(\"$1\" \"$2\" 2>&1); echo \"$out\"; [ -z \"$out\" ]" sh
                   ${DESKTOP_FILE_VALIDATE} ${PROJECT_SOURCE_DIR}/packaging/symulacje.desktop)
else()
  message(STATUS "desktop-file-validate not found (desktop-file-utils): the desktop entry is not checked")
endif()

# The hardening flags reached every binary the packages hold (not checked
# in the sanitizer and fuzz builds, which are built without them, nor at
# -O0, where the checked calls are not had).
if(SYMULACJE_HARDENED AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(hardened_executables "")
  foreach(executable ${SYMULACJE_PROGRAMS} symulacje symulacje-menu)
    list(APPEND hardened_executables $<TARGET_FILE:${executable}>)
  endforeach()
  add_test(NAME Installation.BinariesAreHardened
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/hardening_test.sh ${hardened_executables} -- ${module_files})
endif()

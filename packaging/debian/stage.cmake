# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) once it has staged the packages'
# files, before it makes the packages: adds the files only a Debian package
# has, and strips the binaries as Debian's dh_strip does, the compilers'
# notes (.comment) too. A plain cmake --install has none of this.
set(staged ${CPACK_TEMPORARY_INSTALL_DIRECTORY})
set(built ${CPACK_SYMULACJE_DEBIAN_BUILT})
set(source ${CPACK_SYMULACJE_DEBIAN_SOURCE})

# stage_package(component package): the package's documentation and
# lintian's overrides for it.
function(stage_package component package)
  set(root ${staged}/${component}${CPACK_PACKAGING_INSTALL_PREFIX})
  if(NOT IS_DIRECTORY ${root})
    return()
  endif()
  set(overrides ${source}/${package}.lintian-overrides)
  if(EXISTS ${overrides})
    file(MAKE_DIRECTORY ${root}/${CPACK_SYMULACJE_DATADIR}/lintian/overrides)
    file(COPY_FILE ${overrides} ${root}/${CPACK_SYMULACJE_DATADIR}/lintian/overrides/${package})
  endif()
  set(doc ${root}/${CPACK_SYMULACJE_DOCDIR})
  file(MAKE_DIRECTORY ${doc})
  if(package STREQUAL "symulacje")
    file(MAKE_DIRECTORY ${doc}/symulacje)
    foreach(file copyright changelog.gz README.md.gz)
      file(COPY_FILE ${built}/${file} ${doc}/symulacje/${file})
    endforeach()
  else()
    # Its documentation is the main package's, which it depends on at the
    # same version.
    file(CREATE_LINK symulacje ${doc}/${package} SYMBOLIC)
  endif()

  file(GLOB_RECURSE files LIST_DIRECTORIES false ${root}/*)
  foreach(file ${files})
    if(IS_SYMLINK ${file})
      continue()
    endif()
    file(READ ${file} magic LIMIT 4 HEX)
    if(NOT magic STREQUAL "7f454c46")
      continue()
    endif()
    set(options --remove-section=.comment --remove-section=.note)
    if(file MATCHES "\\.so$")
      list(APPEND options --strip-unneeded)
    endif()
    execute_process(COMMAND ${CPACK_SYMULACJE_STRIP} ${options} ${file} RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "cannot strip ${file}")
    endif()
  endforeach()
endfunction()

stage_package(programs symulacje)
stage_package(window symulacje-window)

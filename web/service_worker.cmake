# Writes the site's service worker (SITE/sw.js) from TEMPLATE: the files of
# the site it keeps, and the name of its cache, made from their contents,
# so that any change to the site is a new cache.
#   cmake -DSITE=build-web/site -DTEMPLATE=web/service_worker.js -P web/service_worker.cmake
if(NOT SITE OR NOT TEMPLATE)
  message(FATAL_ERROR "usage: cmake -DSITE=DIR -DTEMPLATE=FILE -P service_worker.cmake")
endif()
file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${SITE} ${SITE}/*)
list(REMOVE_ITEM files sw.js)
list(SORT files)
set(hashes "")
set(names "")
foreach(file ${files})
  file(SHA256 ${SITE}/${file} hash)
  string(APPEND hashes "${file} ${hash}\n")
  list(APPEND names "\"${file}\"")
endforeach()
string(SHA256 build "${hashes}")
string(SUBSTRING ${build} 0 16 build)
set(SITE_CACHE "symulacje-${build}")
list(JOIN names ", " SITE_FILES)
set(SITE_FILES "[${SITE_FILES}]")
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)

# Reads every quoted #include of the sources and fails when one runs against the layer order:
# a folder may include its own headers and those of the layers below it, as the root
# CMakeLists.txt links them (its varlo_layer calls, written into the build's layer_order.cmake:
# the products, and allowed_<folder> for each of them and for tools/). Fails too when a .cpp of
# a product or of tools/ calls the file system itself (open, rename, unlink, pwrite, fsync,
# link, mkdir, stat, access, opendir, readlink and their *at forms): storage/ is the one place
# that looks at, opens, replaces and syncs files. And fails when a folder other than records/
# (or the test kit, the tests, the fuzz targets, the benchmarks and the demonstration book in
# tools/) includes records/book_state.h, the open book and the directories as objects that can
# be changed: records/ alone changes them, and every other folder asks it to by name.
# Run by ctest as:
#   cmake -DSOURCE_DIR=<root> -DLAYER_ORDER=<build>/layer_order.cmake -P tools/check_layers.cmake
if(NOT LAYER_ORDER OR NOT EXISTS "${LAYER_ORDER}")
  message(FATAL_ERROR "No layer order: give -DLAYER_ORDER=<build>/layer_order.cmake")
endif()
include(${LAYER_ORDER})
# The test kit, the tests, the fuzz targets and the benchmarks sit on top of everything.
set(allowed_tests ${products} tests)
set(allowed_fuzz ${products} tests)
set(allowed_bench ${products} tests bench)

# A call of one of these by its bare name (or as ::name), not a member nor a longer name.
set(fs_calls "open|openat|rename|renameat|unlink|unlinkat|pwrite|pread|fsync|link|mkdir|mkdirat")
string(APPEND fs_calls "|stat|lstat|fstatat|access|faccessat|opendir|readlink|readlinkat")
set(fs_call "(^|[^_a-zA-Z.>:])(${fs_calls})\\(|(^|[^_a-zA-Z0-9])::(${fs_calls})\\(")

set(wrong "")
set(calls "")
foreach(folder ${products} tools tests fuzz bench)
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
  foreach(source ${sources})
    if(NOT folder MATCHES "^(storage|tests|fuzz|bench)$" AND source MATCHES "\\.cpp$")
      file(STRINGS ${source} called REGEX "${fs_call}")
      foreach(line ${called})
        file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
        string(REPLACE ";" "" line "${line}")
        string(STRIP "${line}" line)
        list(APPEND calls "${shown}: ${line}")
      endforeach()
    endif()
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*" "\\1" header "${line}")
      if(NOT header MATCHES "/")
        list(APPEND wrong "${source}: \"${header}\" names no folder")
        continue()
      endif()
      string(REGEX REPLACE "/.*" "" target "${header}")
      if(header STREQUAL "records/book_state.h"
         AND NOT folder MATCHES "^(records|tools|tests|fuzz|bench)$")
        file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
        list(APPEND wrong "${shown} includes ${header}: only records/ changes the book it holds")
        continue()
      endif()
      if(target STREQUAL folder)
        continue()
      endif()
      list(FIND allowed_${folder} ${target} found)
      if(found EQUAL -1)
        file(RELATIVE_PATH shown ${SOURCE_DIR} ${source})
        list(APPEND wrong "${shown} includes ${header}: ${folder}/ may not use ${target}/")
      endif()
    endforeach()
  endforeach()
endforeach()

set(text "")
if(wrong)
  list(JOIN wrong "\n" lines)
  string(APPEND text "Includes against the layer order:\n${lines}\n")
endif()
if(calls)
  list(JOIN calls "\n" lines)
  string(APPEND text "File system calls outside storage/ (call the file layer):\n${lines}\n")
endif()
if(text)
  message(FATAL_ERROR "${text}")
endif()
message(STATUS "Every include follows the layer order, and only storage/ calls the file system")

# What varlo takes from the system at run time, read from the program itself: the libraries it
# needs (readelf -d) and the symbols it takes from them (nm -D --undefined-only). Each library
# it may need is below with the reason; a library without a line here fails, and so does a
# symbol of the machinery the menu and the sheet do not use: the maths library, locale objects
# and long-double reads (what a float read by std::from_chars brings), and the thread keys and
# locks of libstdc++'s memory resources. Each of them costs resident memory at every start.
# Run by ctest as: cmake -DPROGRAM=<varlo> -DREADELF=<readelf> -DNM=<nm> -P tests/check_links.cmake
set(allowed_libraries
    # The C library: the terminal's modes, files, processes, formatted text.
    "^libc\\.so\\.6$"
    # terminfo: the colours, the alternate screen and the cursor moves of TERM.
    "^libtinfo\\.so\\.6$"
    # The loader itself, for the thread-local storage of the C++ runtime linked into the program
    # (__tls_get_addr) and its unwinder's look-up of a frame's tables (_dl_find_object).
    "^ld-linux(-x86-64|-aarch64)?\\.so\\.[12]$")
set(refused_symbols
    newlocale uselocale strtold fegetround fesetround pthread_key_create "pthread_rwlock_[a-z]+")

foreach(tool PROGRAM READELF NM)
  if(NOT ${tool})
    message(FATAL_ERROR "check_links: -D${tool}= not given")
  endif()
endforeach()
execute_process(COMMAND ${READELF} -d ${PROGRAM} OUTPUT_VARIABLE dynamic RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "check_links: readelf could not read ${PROGRAM}")
endif()
execute_process(COMMAND ${NM} -D --undefined-only ${PROGRAM} OUTPUT_VARIABLE undefined
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "check_links: nm could not read ${PROGRAM}")
endif()

set(faults "")
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]+\\]" needed "${dynamic}")
if(NOT needed)
  list(APPEND faults "no NEEDED entry read: not a dynamically linked program?")
endif()
foreach(entry ${needed})
  string(REGEX REPLACE ".*\\[([^]]+)\\]" "\\1" library "${entry}")
  set(known FALSE)
  foreach(pattern ${allowed_libraries})
    if(library MATCHES "${pattern}")
      set(known TRUE)
    endif()
  endforeach()
  if(NOT known)
    list(APPEND faults "needs ${library}, which no line of tests/check_links.cmake allows")
  endif()
endforeach()
string(REPLACE "\n" ";" lines "${undefined}")
foreach(line ${lines})
  # "                 U newlocale@GLIBC_2.3": the name before any version.
  string(REGEX REPLACE "^ *[A-Za-z] +([^@ ]+).*" "\\1" symbol "${line}")
  foreach(refused ${refused_symbols})
    if(symbol MATCHES "^${refused}$")
      list(APPEND faults "takes ${symbol} from the system")
    endif()
  endforeach()
endforeach()
if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "${PROGRAM}:\n  ${text}")
endif()
list(LENGTH needed count)
message(STATUS "${PROGRAM}: ${count} libraries, each with its reason, and no refused symbol")

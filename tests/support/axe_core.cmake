# axe-core, whose rules the browser test runs on the exported pages, comes from npm into the
# build when the build is configured, at the version pinned here: the tests fetch nothing. With
# no npm, or an npm that cannot reach its registry (no network, a proxy's certificate),
# configuring says so in one line and goes on, and the browser test says why it skipped the
# rules. Sets VARLO_AXE_CORE to the file the test reads.
set(VARLO_AXE_CORE_VERSION 4.14.1)
set(VARLO_AXE_CORE_PREFIX ${CMAKE_BINARY_DIR}/npm)
set(VARLO_AXE_CORE ${VARLO_AXE_CORE_PREFIX}/node_modules/axe-core/axe.min.js)

# npm's first error line that says what went wrong (not the lines of its code and errno).
function(varlo_npm_reason said result out)
  string(REGEX MATCHALL "npm (error|ERR!) [^\n]*" lines "${said}")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^npm (error|ERR!) (code|syscall|errno)( |$)" AND
       NOT line MATCHES "^npm (error|ERR!) *$")
      string(REGEX REPLACE "^npm (error|ERR!) +" "" line "${line}")
      set(${out} "${line}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "it ended with ${result}" PARENT_SCOPE)
endfunction()

function(varlo_fetch_axe_core)
  set(manifest ${VARLO_AXE_CORE_PREFIX}/node_modules/axe-core/package.json)
  if(EXISTS ${VARLO_AXE_CORE} AND EXISTS ${manifest})
    file(READ ${manifest} json)
    string(JSON have ERROR_VARIABLE unreadable GET "${json}" version)
    if(have STREQUAL VARLO_AXE_CORE_VERSION)
      return()
    endif()
  endif()
  set(what "axe-core ${VARLO_AXE_CORE_VERSION}")
  set(skipped "the browser test's accessibility rules will be skipped")
  find_program(VARLO_NPM npm)
  if(NOT VARLO_NPM)
    message(STATUS "${what}: npm is not installed; ${skipped}")
    return()
  endif()
  # One retry after a second or two, then npm gives up; the whole fetch has two minutes.
  execute_process(COMMAND ${VARLO_NPM} install --prefix ${VARLO_AXE_CORE_PREFIX} --no-save
                          --no-audit --no-fund --no-update-notifier --fetch-retries=1
                          --fetch-retry-mintimeout=1000 --fetch-retry-maxtimeout=2000
                          axe-core@${VARLO_AXE_CORE_VERSION}
                  RESULT_VARIABLE result OUTPUT_VARIABLE said ERROR_VARIABLE said TIMEOUT 120)
  if(result EQUAL 0 AND EXISTS ${VARLO_AXE_CORE})
    message(STATUS "${what}: fetched with npm into ${VARLO_AXE_CORE_PREFIX}")
  else()
    varlo_npm_reason("${said}" "${result}" reason)
    message(STATUS "${what} was not fetched (npm: ${reason}); ${skipped}")
  endif()
endfunction()

varlo_fetch_axe_core()

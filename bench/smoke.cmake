# One quick run of a benchmark under ctest: passes when the benchmark ends with status 0 and
# prints at least one figure on a line that names its target. No time is judged.
#
#   cmake -DBENCH=<program> [-DARGS="<arg> <arg>..."] -DWORK=<folder> -P smoke.cmake

if(NOT BENCH OR NOT WORK)
  message(FATAL_ERROR "usage: cmake -DBENCH=<program> [-DARGS=...] -DWORK=<folder> -P smoke.cmake")
endif()

# The windows' per-user settings go to a folder of this run, never the person's own.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/config" "${WORK}/cache")
set(ENV{XDG_CONFIG_HOME} "${WORK}/config")
set(ENV{XDG_CACHE_HOME} "${WORK}/cache")
if(NOT DEFINED ENV{QT_QPA_PLATFORM})
  set(ENV{QT_QPA_PLATFORM} offscreen)
endif()

separate_arguments(arguments UNIX_COMMAND "${ARGS}")
execute_process(COMMAND "${BENCH}" ${arguments}
                WORKING_DIRECTORY "${WORK}"
                RESULT_VARIABLE status
                OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
message("${out}")
if(err)
  message("${err}")
endif()
file(REMOVE_RECURSE "${WORK}")

if(NOT status STREQUAL "0")
  message(FATAL_ERROR "${BENCH} ended with status ${status}")
endif()
# A figure (digits, a point, digits) and the word "target" further on the same line; a figure
# that is not a number (nan, inf) counts as none.
string(REGEX MATCH "[0-9]\\.[0-9]+[^\n]*target" figure "${out}")
if(NOT figure)
  message(FATAL_ERROR "${BENCH} printed no figure beside a target")
endif()
string(REGEX MATCH "(^|[^a-zA-Z])-?(nan|inf)([^a-zA-Z]|$)" notNumber "${out}")
if(notNumber)
  message(FATAL_ERROR "${BENCH} printed a figure that is not a number: ${notNumber}")
endif()

cmake_minimum_required(VERSION 3.25)
# Runs the chart's source through its own build command (from compile_commands.json), up to the
# preprocessor, against copies of qcustomplot.h that differ only in the version they name: the
# version the partial repaint is written for goes through, any other stops with an error naming it.
# Run as a script:
#   cmake -DCOMMANDS=<compile_commands.json> -DSOURCE=<ChartView.cpp> -DHEADER=<qcustomplot.h>
#         -DWORK=<scratch dir> -P CheckChartPlotVersion.cmake

file(READ "${COMMANDS}" json)
string(JSON entries LENGTH "${json}")
math(EXPR last "${entries} - 1")
set(command "")
foreach(i RANGE ${last})
  string(JSON file GET "${json}" ${i} file)
  if(file STREQUAL SOURCE)
    string(JSON command GET "${json}" ${i} command)
    string(JSON directory GET "${json}" ${i} directory)
  endif()
endforeach()
if(command STREQUAL "")
  message(FATAL_ERROR "${SOURCE} is not in ${COMMANDS}")
endif()

# The compiler, then its arguments without the object file: the version check is the
# preprocessor's, so preprocessing is enough.
separate_arguments(args UNIX_COMMAND "${command}")
list(POP_FRONT args compiler)
list(FIND args "-o" at)
if(at GREATER_EQUAL 0)
  math(EXPR next "${at} + 1")
  list(REMOVE_AT args ${at} ${next})
endif()

file(READ "${HEADER}" header)
set(faults "")
# Each case: the version text, its number, and whether the source must go through.
foreach(case "2.1.0|0x020100|pass" "2.1.1|0x020101|fail" "2.2.0|0x020200|fail"
             "2.0.1|0x020001|fail")
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 text)
  list(GET case 1 number)
  list(GET case 2 expect)
  string(REGEX REPLACE "#define QCUSTOMPLOT_VERSION_STR \"[^\"]*\""
         "#define QCUSTOMPLOT_VERSION_STR \"${text}\"" copy "${header}")
  string(REGEX REPLACE "#define QCUSTOMPLOT_VERSION 0x[0-9A-Fa-f]+"
         "#define QCUSTOMPLOT_VERSION ${number}" copy "${copy}")
  string(FIND "${copy}" "#define QCUSTOMPLOT_VERSION ${number}\n" found)
  if(found LESS 0)
    message(FATAL_ERROR "${HEADER} names no version to replace")
  endif()
  set(dir "${WORK}/${text}")
  file(REMOVE_RECURSE "${dir}")
  file(WRITE "${dir}/qcustomplot.h" "${copy}")
  execute_process(COMMAND ${compiler} "-I${dir}" ${args} -E -o /dev/null
                  WORKING_DIRECTORY "${directory}" RESULT_VARIABLE result
                  OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(expect STREQUAL "pass" AND NOT result EQUAL 0)
    list(APPEND faults "QCustomPlot ${text}: stopped:\n${output}")
  elseif(expect STREQUAL "fail")
    if(result EQUAL 0)
      list(APPEND faults "QCustomPlot ${text}: went through without a word")
    # GCC writes `error: #error "..."`, clang `error: "..."`.
    elseif(NOT output MATCHES "error: (#error )?\"[^\n]*QCustomPlot 2\\.1\\.0")
      list(APPEND faults "QCustomPlot ${text}: failed without naming 2.1.0:\n${output}")
    endif()
  endif()
endforeach()
if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "${text}")
endif()
message(STATUS "Only QCustomPlot 2.1.0 goes through ${SOURCE}")

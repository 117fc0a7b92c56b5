# Holds driver/device/ to its side of the device/job rule of docs/ARCHITECTURE.md: the print
# job (driver/job/) depends on the device, never the reverse, so no source or header of
# driver/device/ includes a header of driver/job/. Run by ctest:
#   cmake -DSOURCE=<source> -P check_include_direction.cmake
# Fails naming every such include.
cmake_minimum_required(VERSION 3.25)

file(GLOB device_files "${SOURCE}/driver/device/*")
if(NOT device_files)
  message(FATAL_ERROR "no files in ${SOURCE}/driver/device/")
endif()
set(problems "")
foreach(path IN LISTS device_files)
  file(STRINGS "${path}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*driver/job/")
  foreach(line IN LISTS includes)
    file(RELATIVE_PATH name "${SOURCE}" "${path}")
    string(STRIP "${line}" line)
    string(APPEND problems "\n  ${name}: ${line}")
  endforeach()
endforeach()
if(problems)
  message(FATAL_ERROR "driver/device/ includes headers of driver/job/:${problems}")
endif()

# Holds driver/device/ to its side of the device/job rule of docs/ARCHITECTURE.md: the print
# job (driver/job/) depends on the device, never the reverse, so no source or header of
# driver/device/ includes a header of driver/job/, by whatever path. The includes are taken as
# the compiler resolved them: the dependency record Ninja keeps of each object the build
# compiled from a source of driver/device/, every path made real (the include folders are links
# into the sources). Run by ctest after the build:
#   cmake -DSOURCE=<source> -DBUILD=<build> -DNINJA=<ninja> -P check_include_direction.cmake
# Fails naming every source of driver/device/ that reaches a header of driver/job/, every source
# the build has no record of, and every header of driver/device/ no source of it includes (whose
# own includes the records cannot show).
cmake_minimum_required(VERSION 3.25)

file(REAL_PATH "${SOURCE}" source)
set(device "${source}/driver/device/")
set(job "${source}/driver/job/")
file(GLOB device_files RELATIVE "${source}" "${source}/driver/device/*")
if(NOT device_files)
  message(FATAL_ERROR "no files in ${source}/driver/device/")
endif()

# Every object compiled from a file of a folder named device (CMake mirrors the source's folder
# in the object's path).
file(GLOB_RECURSE objects RELATIVE "${BUILD}" "${BUILD}/*.o")
list(FILTER objects INCLUDE REGEX "/device/[^/]+\\.o$")
set(records "")
if(objects)
  execute_process(COMMAND "${NINJA}" -C "${BUILD}" -t deps ${objects}
    OUTPUT_VARIABLE records RESULT_VARIABLE failed ERROR_VARIABLE why)
  if(failed)
    message(FATAL_ERROR "ninja -t deps failed: ${why}")
  endif()
endif()

# Ninja lists an object's dependencies after a line "<object>: #deps ...", the source first.
string(REPLACE ";" "\\;" records "${records}")
string(REPLACE "\n" ";" lines "${records}")
set(problems "")
set(compiled "")
set(reached "")
set(in_device FALSE)
set(first FALSE)
foreach(line IN LISTS lines)
  if(line MATCHES "^[^ ].*: #deps ")
    set(first TRUE)
    continue()
  endif()
  if(NOT line MATCHES "^    (.+)$")
    continue()
  endif()
  get_filename_component(path "${CMAKE_MATCH_1}" ABSOLUTE BASE_DIR "${BUILD}")
  file(REAL_PATH "${path}" path)
  if(first)
    set(first FALSE)
    string(FIND "${path}" "${device}" at)
    set(in_device FALSE)
    if(at EQUAL 0)
      set(in_device TRUE)
      file(RELATIVE_PATH from "${source}" "${path}")
      list(APPEND compiled "${from}")
    endif()
    continue()
  endif()
  if(NOT in_device)
    continue()
  endif()
  string(FIND "${path}" "${job}" at)
  if(at EQUAL 0)
    file(RELATIVE_PATH header "${source}" "${path}")
    list(APPEND problems "${from} reaches ${header}")
  endif()
  string(FIND "${path}" "${device}" at)
  if(at EQUAL 0)
    file(RELATIVE_PATH header "${source}" "${path}")
    list(APPEND reached "${header}")
  endif()
endforeach()

foreach(name IN LISTS device_files)
  if(name MATCHES "\\.(cpp|cc|c)$")
    if(NOT name IN_LIST compiled)
      list(APPEND problems "${name}: the build has no dependency record of it (build first)")
    endif()
  elseif(NOT name IN_LIST reached)
    list(APPEND problems "${name}: no source of driver/device/ includes it, so its includes go unchecked")
  endif()
endforeach()
if(problems)
  list(REMOVE_DUPLICATES problems)
  list(JOIN problems "\n  " problems)
  message(FATAL_ERROR "driver/device/ and the headers of driver/job/:\n  ${problems}")
endif()

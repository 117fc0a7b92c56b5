# Writes a build's property file from the template with the size names of its language and the
# custom settings of common/custom_settings.def:
#   cmake -DTEMPLATE=<template> -DNAMES=<lang>/property_file.cmake -DSETTINGS=<custom_settings.def>
#         -DOUTPUT=<file.DRC> -P write_property_file.cmake
foreach(input TEMPLATE NAMES SETTINGS OUTPUT)
  if(NOT ${input})
    message(FATAL_ERROR "write_property_file.cmake needs -D${input}=...")
  endif()
endforeach()
include(${NAMES})

# One capability per row of the settings list, in its order: the spelling without its quotes,
# the kind and the default as the property file writes them.
file(STRINGS ${SETTINGS} rows REGEX "^ORLW_SETTING\\(")
set(CUSTOM_SETTINGS "")
foreach(row IN LISTS rows)
  if(NOT row MATCHES "^ORLW_SETTING\\([A-Za-z]+, +\"([A-Za-z_]+)\", +(string|long), +(\"[^\"]*\"|-?[0-9A-Fa-fx]+),")
    message(FATAL_ERROR "${SETTINGS}: a row that is not read: ${row}")
  endif()
  string(APPEND CUSTOM_SETTINGS "[\\caps\\custom\\${CMAKE_MATCH_1}]\nkind = ${CMAKE_MATCH_2}\ndefault = ${CMAKE_MATCH_3}\n")
endforeach()
if(CUSTOM_SETTINGS STREQUAL "")
  message(FATAL_ERROR "${SETTINGS} holds no setting")
endif()
string(REGEX REPLACE "\n$" "" CUSTOM_SETTINGS "${CUSTOM_SETTINGS}")

file(READ ${TEMPLATE} text)
string(REGEX MATCHALL "@[A-Z0-9_]+@" tokens "${text}")
list(REMOVE_DUPLICATES tokens)
foreach(token IN LISTS tokens)
  string(REGEX REPLACE "@(.*)@" "\\1" name ${token})
  if(NOT DEFINED ${name})
    message(FATAL_ERROR "${NAMES} does not name ${name}")
  endif()
endforeach()
configure_file(${TEMPLATE} ${OUTPUT} @ONLY NEWLINE_STYLE UNIX)

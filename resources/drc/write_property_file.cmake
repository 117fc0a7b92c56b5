# Writes a build's property file from the template with the size names of its language:
#   cmake -DTEMPLATE=<template> -DNAMES=<lang>/property_file.cmake -DOUTPUT=<file.DRC> -P write_property_file.cmake
include(${NAMES})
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

# The language builds, from the folders of resources/: a folder with a language.cmake is a
# language, and its facts (letter, support-page index and Alt letters, database language code,
# help file, code page) are the build's constants. A folder that holds .rc files without a
# language.cmake, or facts that are missing, malformed or taken by another folder, fail the
# configure with the folder's name. The builds stand in the order of their support-page index.
#
# orlw_read_languages(<output dir>) sets, for the rest of the configure:
#   ORLW_LANGUAGES             the build letters, in the builds' order
#   ORLW_LANG_FOLDER_<l>       the build's folder under resources/
#   ORLW_LANG_FACTS_DIR_<l>    the folder of the build's language_facts.h (common/build_language.cpp)
#   ORLW_LANGUAGE_LIST_DIR     the folder of languages.h, every build's facts in one table (tests)

function(orlw_read_language_facts dir)
  get_filename_component(folder ${dir} NAME)
  set(keys LETTER SUPPORT_LANGUAGE_INDEX ALT_SUPPORT ALT_MANUAL DATABASE_LANGUAGE HELP_FILE CODE_PAGE)
  foreach(key IN LISTS keys)
    unset(${key})
  endforeach()
  include(${dir}/language.cmake)
  set(formats "^[a-z]$" "^[1-9][0-9]*$" "^[A-Z]$" "^[A-Z]$" "^[A-Z][A-Z]$" "^[A-Za-z0-9_.-]+$" "^[1-9][0-9]*$")
  foreach(key format IN ZIP_LISTS keys formats)
    if(NOT "${${key}}" MATCHES "${format}")
      message(FATAL_ERROR "resources/${folder}/language.cmake: ${key} is \"${${key}}\", not of the form ${format}")
    endif()
    set(FACT_${key} "${${key}}" PARENT_SCOPE)
  endforeach()
endfunction()

function(orlw_read_languages output_dir)
  file(GLOB entries LIST_DIRECTORIES true CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/*)
  set(order "")
  foreach(dir IN LISTS entries)
    if(NOT IS_DIRECTORY ${dir})
      continue()
    endif()
    get_filename_component(folder ${dir} NAME)
    if(NOT EXISTS ${dir}/language.cmake)
      file(GLOB rc_files ${dir}/*.rc)
      if(rc_files)
        message(FATAL_ERROR "resources/${folder} holds a language's resources but no language.cmake")
      endif()
      continue()
    endif()
    orlw_read_language_facts(${dir})
    set(letter ${FACT_LETTER})
    if(DEFINED folder_of_${letter})
      message(FATAL_ERROR "resources/${folder}/language.cmake: the letter ${letter} is resources/${folder_of_${letter}}'s")
    endif()
    if(DEFINED letter_at_${FACT_SUPPORT_LANGUAGE_INDEX})
      message(FATAL_ERROR "resources/${folder}/language.cmake: the support-page index ${FACT_SUPPORT_LANGUAGE_INDEX} is "
                          "resources/${folder_of_${letter_at_${FACT_SUPPORT_LANGUAGE_INDEX}}}'s")
    endif()
    set(folder_of_${letter} ${folder})
    set(letter_at_${FACT_SUPPORT_LANGUAGE_INDEX} ${letter})
    foreach(key LETTER SUPPORT_LANGUAGE_INDEX ALT_SUPPORT ALT_MANUAL DATABASE_LANGUAGE HELP_FILE CODE_PAGE)
      set(${key}_${letter} ${FACT_${key}})
    endforeach()
    # Sortable by index: zero-padded.
    string(LENGTH "${FACT_SUPPORT_LANGUAGE_INDEX}" n)
    math(EXPR pad "6 - ${n}")
    string(REPEAT "0" ${pad} zeros)
    list(APPEND order "${zeros}${FACT_SUPPORT_LANGUAGE_INDEX}:${letter}")
  endforeach()
  if(NOT order)
    message(FATAL_ERROR "resources/ holds no language folder (a folder with a language.cmake)")
  endif()
  list(SORT order)

  set(letters "")
  set(rows "")
  foreach(entry IN LISTS order)
    string(REGEX REPLACE "^[0-9]+:" "" l "${entry}")
    list(APPEND letters ${l})
    set(ORLW_LANG_FOLDER_${l} ${folder_of_${l}} CACHE INTERNAL "")
    set(facts_dir ${output_dir}/${l})
    set(ORLW_LANG_FACTS_DIR_${l} ${facts_dir} CACHE INTERNAL "")
    string(CONCAT facts "// The facts of the build of resources/${folder_of_${l}}/, written at configure time from its\n"
              "// language.cmake (resources/languages.cmake).\n"
              "#pragma once\n\n"
              "#define ORLW_LANG '${l}'\n"
              "#define ORLW_LANGUAGE_FOLDER \"${folder_of_${l}}\"\n"
              "#define ORLW_LANGUAGE_SUPPORT_INDEX ${SUPPORT_LANGUAGE_INDEX_${l}}\n"
              "#define ORLW_LANGUAGE_ALT_SUPPORT L'${ALT_SUPPORT_${l}}'\n"
              "#define ORLW_LANGUAGE_ALT_MANUAL L'${ALT_MANUAL_${l}}'\n"
              "#define ORLW_LANGUAGE_DATABASE_LANGUAGE \"${DATABASE_LANGUAGE_${l}}\"\n"
              "#define ORLW_LANGUAGE_HELP_FILE L\"${HELP_FILE_${l}}\"\n"
              "#define ORLW_LANGUAGE_CODE_PAGE ${CODE_PAGE_${l}}u\n")
    file(CONFIGURE OUTPUT ${facts_dir}/language_facts.h CONTENT "${facts}" @ONLY)
    string(APPEND rows "    {'${l}', \"${folder_of_${l}}\", ${SUPPORT_LANGUAGE_INDEX_${l}}, L'${ALT_SUPPORT_${l}}', "
                       "L'${ALT_MANUAL_${l}}', \"${DATABASE_LANGUAGE_${l}}\", L\"${HELP_FILE_${l}}\", ${CODE_PAGE_${l}}u},\n")
  endforeach()
  set(ORLW_LANGUAGES ${letters} CACHE INTERNAL "")
  set(ORLW_LANGUAGE_LIST_DIR ${output_dir} CACHE INTERNAL "")

  string(CONCAT list "// Every language build's facts, in the builds' order, written at configure time from the\n"
           "// language.cmake of each folder of resources/ (resources/languages.cmake).\n"
           "#pragma once\n\n"
           "namespace languages {\n\n"
           "struct Facts {\n"
           "  char letter;\n"
           "  const char* folder;  // of resources/\n"
           "  int support_language_index;\n"
           "  wchar_t alt_support, alt_manual;\n"
           "  const char* database_language;\n"
           "  const wchar_t* help_file;\n"
           "  unsigned code_page;\n"
           "};\n\n"
           "inline constexpr Facts kLanguages[] = {\n"
           "${rows}"
           "};\n\n"
           "}  // namespace languages\n")
  file(CONFIGURE OUTPUT ${output_dir}/languages.h CONTENT "${list}" @ONLY)
endfunction()

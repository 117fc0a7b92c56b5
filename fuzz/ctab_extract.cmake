# Colour-table container lookup and extraction (every table kind, csc2 unpacking included).
orlw_add_fuzzer(ctab_extract SOURCES ${CMAKE_CURRENT_LIST_DIR}/ctab_extract_fuzz.cpp LIBS colour)

orlw_add_fuzzer(grey_preproc SOURCES ${CMAKE_CURRENT_LIST_DIR}/grey_preproc_fuzz.cpp LIBS colour_internal orlw_bytes)

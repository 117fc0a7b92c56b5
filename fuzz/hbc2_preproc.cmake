orlw_add_fuzzer(hbc2_preproc SOURCES ${CMAKE_CURRENT_LIST_DIR}/hbc2_preproc_fuzz.cpp LIBS colour orlw_bytes)

orlw_add_fuzzer(fuzz_hbc2_preproc SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_hbc2_preproc.cpp LIBS colour)

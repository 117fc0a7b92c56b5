orlw_add_fuzzer(fuzz_grey_preproc SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_grey_preproc.cpp LIBS colour)

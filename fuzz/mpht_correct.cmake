orlw_add_fuzzer(fuzz_mpht_correct SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_mpht_correct.cpp LIBS colour)

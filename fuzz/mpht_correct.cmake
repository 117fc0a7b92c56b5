orlw_add_fuzzer(mpht_correct SOURCES ${CMAKE_CURRENT_LIST_DIR}/mpht_correct_fuzz.cpp LIBS colour)

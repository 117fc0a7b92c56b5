# csc1 records through the object build and one converted line.
orlw_add_fuzzer(csc1_create SOURCES ${CMAKE_CURRENT_LIST_DIR}/csc1_create_fuzz.cpp LIBS colour)

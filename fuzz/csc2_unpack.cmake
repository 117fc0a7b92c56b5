# csc2 records, wrapped in a container by the target, through check and unpacking.
orlw_add_fuzzer(csc2_unpack SOURCES ${CMAKE_CURRENT_LIST_DIR}/csc2_unpack_fuzz.cpp LIBS colour orlw_tablegen)

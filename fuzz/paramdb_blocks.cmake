orlw_add_fuzzer(paramdb_blocks SOURCES ${CMAKE_CURRENT_LIST_DIR}/paramdb_blocks_fuzz.cpp LIBS paramdb)

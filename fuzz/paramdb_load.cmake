orlw_add_fuzzer(paramdb_load SOURCES ${CMAKE_CURRENT_LIST_DIR}/paramdb_load_fuzz.cpp LIBS paramdb)

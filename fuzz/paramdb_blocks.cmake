orlw_add_fuzzer(paramdb_blocks SOURCES paramdb_blocks.cpp LIBS paramdb)

orlw_add_fuzzer(paramdb_load SOURCES paramdb_load.cpp LIBS paramdb)

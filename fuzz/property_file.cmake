orlw_add_fuzzer(property_file SOURCES property_file.cpp LIBS hostplatform)

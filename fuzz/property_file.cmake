orlw_add_fuzzer(property_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/property_file_fuzz.cpp LIBS hostplatform)

orlw_add_fuzzer(fuzz_jobinspect SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_jobinspect.cpp LIBS jobinspect_lib)

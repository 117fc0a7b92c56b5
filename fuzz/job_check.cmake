orlw_add_fuzzer(job_check SOURCES ${CMAKE_CURRENT_LIST_DIR}/job_check_fuzz.cpp LIBS jobinspect_lib)

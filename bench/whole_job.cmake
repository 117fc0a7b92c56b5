# The whole print job of an A0 page at 600 dpi beside the memory floor of the same raster.
orlw_add_bench(whole_job
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/whole_job_bench.cpp $<TARGET_OBJECTS:mfc_module_part>
  LIBS orlw_driver orlw_language_e qxfgen_lib)
target_include_directories(whole_job PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
target_compile_definitions(whole_job PRIVATE ORLW_BUILD_DIR="${PROJECT_BINARY_DIR}" ORLW_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(whole_job orlw10e10_10)

# The device's dot actions on the dots of a filled area beside a plain writer doing the same work per dot.
orlw_add_bench(dot_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/dot_bench.cpp $<TARGET_OBJECTS:mfc_module_part>
  LIBS orlw_driver orlw_language_e)
target_include_directories(dot_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
target_compile_definitions(dot_bench PRIVATE ORLW_BUILD_DIR="${PROJECT_BINARY_DIR}" ORLW_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(dot_bench orlw10e10_10)

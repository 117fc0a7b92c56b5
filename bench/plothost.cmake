# plothost printing a CAD sheet, a photo sheet, a fill sheet and two hatch sheets at 600 dpi beside each print's end_picture,
# each print in a process of its own for its peak memory.
orlw_add_bench(plothost_print
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/plothost_bench.cpp
  LIBS plothost_lib qxfgen_lib)
target_include_directories(plothost_print PRIVATE ${PROJECT_SOURCE_DIR}/tests/support ${PROJECT_SOURCE_DIR})
target_compile_definitions(plothost_print PRIVATE ORLW_BUILD_DIR="${PROJECT_BINARY_DIR}"
  ORLW_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(plothost_print orlw10e10_10)

# csc1 conversion of a 36-inch row at 600 dpi beside LittleCMS 2 on the same node grid.
find_package(PkgConfig REQUIRED)
pkg_check_modules(LCMS2 REQUIRED IMPORTED_TARGET lcms2)
orlw_add_bench(csc1_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/csc1_bench.cpp ${PROJECT_SOURCE_DIR}/tests/colour/csc1_pixel_kernel.cpp
  LIBS colour_internal orlw_tablegen PkgConfig::LCMS2)
# The tests' per-pixel kernel runs beside the product's.
target_include_directories(csc1_bench PRIVATE ${PROJECT_SOURCE_DIR}/tests/colour)

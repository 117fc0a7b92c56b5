# PackBits row compression beside libtiff's PackBits encoder; libtiff is linked here only.
find_package(TIFF REQUIRED)
orlw_add_bench(packbits
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/packbits_bench.cpp ${PROJECT_SOURCE_DIR}/driver/job/packbits.cpp
  LIBS TIFF::TIFF PkgConfig::HWY)
# The kernel's source alone is built in, with driver/'s headers, not the whole driver library.
orlw_public_headers(packbits driver)

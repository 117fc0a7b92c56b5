# Picture files of the resources (bitmaps and icons) through the resource compiler's readers.
orlw_add_fuzzer(resource_images SOURCES ${CMAKE_CURRENT_LIST_DIR}/resource_images_fuzz.cpp
  ${PROJECT_SOURCE_DIR}/resources/image_file.cpp LIBS orlw_bytes)

# Picture files of the resources (bitmaps and icons) through the resource compiler's readers.
orlw_add_fuzzer(resource_images SOURCES ${CMAKE_CURRENT_LIST_DIR}/resource_images_fuzz.cpp LIBS orlw_resource_images)

# Drawing files through plothost's parser.
orlw_add_fuzzer(drawing_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/drawing_file_fuzz.cpp ${PROJECT_SOURCE_DIR}/host/drawing.cpp
  ${PROJECT_SOURCE_DIR}/host/text_file.cpp)
target_include_directories(drawing_file PRIVATE ${PROJECT_SOURCE_DIR})

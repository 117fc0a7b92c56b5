# Drawing files through plothost's parser.
orlw_add_fuzzer(drawing_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/drawing_file_fuzz.cpp ${PROJECT_SOURCE_DIR}/host/drawing.cpp
  ${PROJECT_SOURCE_DIR}/host/text_file.cpp LIBS orlw_bytes)
# The fuzz build has no host library: the parser's two sources are built in, with host/'s headers.
orlw_public_headers(drawing_file host)

# Drawing files through the parser and, when they parse, the renderer into a small page.
orlw_add_fuzzer(drawing_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/drawing_file_fuzz.cpp
  $<TARGET_OBJECTS:mfc_module_part> LIBS plothost_lib orlw_driver orlw_language_e)

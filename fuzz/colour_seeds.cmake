# Writes the seed corpora of the colour-table targets (called by fuzz/seed-<name>).
add_executable(colour_fuzz_seeds ${CMAKE_CURRENT_LIST_DIR}/colour_seeds.cpp)
target_link_libraries(colour_fuzz_seeds PRIVATE orlw_tablegen)

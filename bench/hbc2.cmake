# The hbc2 and greyscale line transforms beside a plain three-lookup loop over the same rows.
orlw_add_bench(hbc2_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/hbc2_bench.cpp LIBS colour)

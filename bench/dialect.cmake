zorvik_add_bench(dialect_bench ${CMAKE_CURRENT_SOURCE_DIR}/dialect_bench.cpp)
target_link_libraries(dialect_bench PRIVATE zorvik_dialect)

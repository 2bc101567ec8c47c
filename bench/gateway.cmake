zorvik_add_bench(gateway_bench ${CMAKE_CURRENT_LIST_DIR}/gateway_bench.cpp)
target_link_libraries(gateway_bench PRIVATE zorvik_gateway zorvik_testsupport Qt6::Core)

zorvik_add_bench(charging_bench ${CMAKE_CURRENT_LIST_DIR}/charging_bench.cpp)
target_link_libraries(charging_bench PRIVATE zorvik_gateway zorvik_atmi zorvik_testsupport Qt6::Core)

zorvik_add_bench(charging_bench ${CMAKE_CURRENT_LIST_DIR}/charging_bench.cpp)
target_link_libraries(charging_bench PRIVATE zorvik_gateway zorvik_atmi zorvik_testsupport Qt6::Core)

# The same selection on the charging screen itself.
zorvik_add_bench(charging_screen_bench ${CMAKE_CURRENT_LIST_DIR}/charging_screen_bench.cpp)
target_include_directories(charging_screen_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/entry)
target_link_libraries(charging_screen_bench PRIVATE zorvik_charging zorvik_entry zorvik_ui_driver zorvik_testsupport)

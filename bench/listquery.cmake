# The list queries: the fee detail query 2040123 over 100,000 fee rows of 5,000 orders against
# its select walked through the gateway, and a click-sort of 100,000 list rows against
# std::sort of the same keys.
zorvik_add_bench(listquery_bench ${CMAKE_CURRENT_LIST_DIR}/listquery_bench.cpp)
target_link_libraries(listquery_bench PRIVATE zorvik_reports zorvik_controls zorvik_entry zorvik_ui_driver zorvik_testsupport)

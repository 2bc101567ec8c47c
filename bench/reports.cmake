# The report screens over a city of 1,000,000 orders: the acceptance daily report and the
# revenue cross-table, each against its own select walked through the gateway.
zorvik_add_bench(reports_bench ${CMAKE_CURRENT_LIST_DIR}/reports_bench.cpp)
target_link_libraries(reports_bench PRIVATE zorvik_reports zorvik_entry zorvik_ui_driver zorvik_testsupport)

# Committing charges: the screen's commit path against a raw round trip; 8 counters against 1.
zorvik_add_bench(charging_commit_bench ${CMAKE_CURRENT_LIST_DIR}/charging_commit_bench.cpp)
target_include_directories(charging_commit_bench PRIVATE ${CMAKE_SOURCE_DIR}/tests/entry)
target_link_libraries(charging_commit_bench PRIVATE zorvik_charging zorvik_entry zorvik_ui_driver zorvik_testsupport)

# Filling a report workbook and writing it as Excel 97, against the same cells as tabbed text.
zorvik_add_bench(workbook_bench ${CMAKE_CURRENT_LIST_DIR}/workbook_bench.cpp)
target_link_libraries(workbook_bench PRIVATE zorvik_ui)

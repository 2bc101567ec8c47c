# A load run against the server (not a ratio benchmark: ./run bench leaves it out).
add_executable(server_load ${CMAKE_CURRENT_LIST_DIR}/server_load.cpp)
target_link_libraries(server_load PRIVATE zorvik_atmi zorvik_testsupport zorvik_warnings)

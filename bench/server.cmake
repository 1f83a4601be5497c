# bench_server: readouts through the data server with 1, 5 and 20 stations against the raw
# single-row update rate of SQLite with the same durability.
orv_bench(bench_server
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_server.cpp ${PROJECT_SOURCE_DIR}/tests/orvalis/server/line_client.cpp
  LIBS orvalis_server_qt orvalis_db benchmark::benchmark)
target_include_directories(bench_server PRIVATE ${PROJECT_SOURCE_DIR}/tests/orvalis/server)

# bench_autoprint: one automatic printing check over 100 classes of a 25,000-runner race, the
# worst user-interface stall while 50 classes print into PDF, and a manual entry with its push.
orv_bench(bench_autoprint
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_autoprint.cpp ${PROJECT_SOURCE_DIR}/tests/orvalis/server/line_client.cpp
  LIBS orvalis_results_qt orvalis_server_qt orvalis_db benchmark::benchmark)
target_include_directories(bench_autoprint PRIVATE ${PROJECT_SOURCE_DIR}/tests/orvalis/server)

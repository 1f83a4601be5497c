# bench_web: runner searches of 50 keep-alive clients, readout-to-stream latency, the live load
# (1,000 stream readers, 20 stations, a 1,000-runner class's list), the stall of the windows'
# thread, and the IOF XML 3.0 export of a 25,000-runner 5-race event against its totals list.
orv_bench(bench_web
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_web.cpp ${PROJECT_SOURCE_DIR}/tests/orvalis/web/http_client.cpp
    ${PROJECT_SOURCE_DIR}/tests/orvalis/web/serve_process.cpp ${PROJECT_SOURCE_DIR}/tests/orvalis/server/line_client.cpp
  LIBS orvalis_export orvalis_results orvalis_db orvalis_web_qt benchmark::benchmark Threads::Threads)
target_include_directories(bench_web PRIVATE ${PROJECT_SOURCE_DIR}/tests/orvalis/web ${PROJECT_SOURCE_DIR}/tests/orvalis/server)
if(TARGET orvalis-cli)
  add_dependencies(bench_web orvalis-cli)
endif()

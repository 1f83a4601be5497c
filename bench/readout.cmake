# bench_readout: sisim on a pseudo-terminal -> the readout flow -> the data server on a 25,000-runner event: time
# from card-in to the handled "S" reply, the same without a server, and how fast the outbox drains.
orv_bench(bench_readout
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_readout.cpp ${PROJECT_SOURCE_DIR}/tests/orvalis/server/line_client.cpp
  LIBS tessil_flow_qt orvalis_server_qt orvalis_db benchmark::benchmark)
target_include_directories(bench_readout PRIVATE ${PROJECT_SOURCE_DIR}/tests/orvalis/server)
if(TARGET sisim)
  add_dependencies(bench_readout sisim)
endif()

# bench_soak: orvalis-cli serve under stations, speakers, push clients and live streams for a
# few minutes (ORV_SOAK_SECONDS), with its memory and descriptors at the start and the end.
orv_bench(bench_soak
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_soak.cpp ${PROJECT_SOURCE_DIR}/tests/orvalis/server/line_client.cpp
  LIBS orvalis_db)
target_include_directories(bench_soak PRIVATE ${PROJECT_SOURCE_DIR}/tests/orvalis/server)
target_compile_definitions(bench_soak PRIVATE ORV_DEFAULT_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
if(TARGET orvalis-cli)
  add_dependencies(bench_soak orvalis-cli)
endif()

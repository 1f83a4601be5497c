# bench_import: an IOF XML 3.0 entry list of 25,000 entries imported through the record rules
# against the generator's time for the same runners; CSV entry files (20,000 and the largest a
# reader takes) imported beside a data server answering a station's readouts; a
# 100,000-competitor list merged into the runners database; a last-name search at that size.
orv_bench(bench_import
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_import.cpp ${PROJECT_SOURCE_DIR}/tests/orvalis/server/line_client.cpp
  LIBS orvalis_prep orvalis_server_qt benchmark::benchmark)
target_include_directories(bench_import PRIVATE ${PROJECT_SOURCE_DIR}/tests/orvalis/server)

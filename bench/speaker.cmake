# bench_speaker: rebuilding a class board of 204 runners, and the time from a readout sent to
# the data server until the speaker's board model has the runner's pushed result, with 20
# stations reading at full speed over loopback.
orv_bench(bench_speaker
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_speaker.cpp ${PROJECT_SOURCE_DIR}/tests/orvalis/server/line_client.cpp
  LIBS vocamo_client orvalis_server_qt orvalis_db benchmark::benchmark)
target_include_directories(bench_speaker PRIVATE ${PROJECT_SOURCE_DIR}/tests/orvalis/server)

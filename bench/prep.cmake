# bench_prep: drawing a 25,000-runner race, the start plan of 200 classes with its chart, an IOF XML 3.0 import of 300 courses.
orv_bench(bench_prep SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_prep.cpp LIBS orvalis_prep orvalis_prep_qt benchmark::benchmark)

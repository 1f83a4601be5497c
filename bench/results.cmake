# bench_results: writing the whole HTML index of a large event against a plain read of its rows.
orv_bench(bench_results SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_results.cpp LIBS orvalis_results benchmark::benchmark)
target_compile_definitions(bench_results PRIVATE ORV_BENCH_SOURCE_DIR="${PROJECT_SOURCE_DIR}")

# bench_db: generating a large event through the record rules, opening it, its file size.
orv_bench(bench_db SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_db.cpp LIBS orvalis_db benchmark::benchmark)

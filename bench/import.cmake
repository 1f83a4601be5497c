# bench_import: an IOF XML 3.0 entry list of 25,000 entries imported through the record rules
# against the generator's time for the same runners; a 100,000-competitor list merged into the
# runners database; a last-name search at that size.
orv_bench(bench_import SOURCES ${CMAKE_CURRENT_LIST_DIR}/bench_import.cpp LIBS orvalis_prep benchmark::benchmark)

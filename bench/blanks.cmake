tavuno_add_benchmark(bench_blanks LIBS tavuno_blanks SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/blanks_bench.cpp
)

tavuno_add_benchmark(bench_check LIBS tavuno_check SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/check_bench.cpp
)

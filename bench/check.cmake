# The direct runs draw on the tests' own plain Xvfb.
tavuno_add_benchmark(bench_check LIBS tavuno_sandbox_runner SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/check_bench.cpp
)
tavuno_add_benchmark(bench_drawing_compare LIBS tavuno_check SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/drawing_compare_bench.cpp
)
tavuno_add_benchmark(bench_verdict_stall LIBS tavuno_check SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/verdict_stall_bench.cpp
)

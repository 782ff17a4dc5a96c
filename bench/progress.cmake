tavuno_add_benchmark(bench_progress_recorder LIBS tavuno_classroom SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/progress_recorder_bench.cpp
)

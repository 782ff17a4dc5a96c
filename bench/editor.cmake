tavuno_add_benchmark(bench_editor LIBS tavuno_gui SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/editor_bench.cpp
)

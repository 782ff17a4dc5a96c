tavuno_add_benchmark(bench_editor LIBS tavuno_gui SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/editor_bench.cpp
)

tavuno_add_benchmark(bench_editor_long_line LIBS tavuno_gui SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/editor_long_line_bench.cpp
)

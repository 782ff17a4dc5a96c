tavuno_add_benchmark(bench_ai LIBS tavuno_ai SOURCES ${CMAKE_CURRENT_LIST_DIR}/ai_cleanup_bench.cpp)

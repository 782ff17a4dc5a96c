tavuno_add_benchmark(bench_class_report LIBS tavuno_report
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/class_report_bench.cpp)

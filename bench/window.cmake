# Speed of the window: start-up as whole processes (two probe programs and a
# driver that starts them in turn) and the load and blank clicks in process.

# The probes are no benchmarks themselves: their names keep `make bench` from
# running them on their own.
foreach(probe form bare)
  add_executable(window_probe_${probe} ${CMAKE_CURRENT_LIST_DIR}/window_probe_${probe}.cpp)
  target_link_libraries(window_probe_${probe} PRIVATE tavuno_gui)
  target_include_directories(window_probe_${probe} PRIVATE ${CMAKE_SOURCE_DIR})
  set_target_properties(window_probe_${probe} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endforeach()

# The real window reads its list from ruvocode/ beside the program, so the
# starter exercises go beside the probe.
add_custom_target(window_probe_starter_library
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/ruvocode ${CMAKE_BINARY_DIR}/bench/ruvocode)

tavuno_add_benchmark(bench_window_startup LIBS tavuno_core SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/window_startup_bench.cpp
)
add_dependencies(bench_window_startup window_probe_form window_probe_bare window_probe_starter_library)

tavuno_add_benchmark(bench_window_handlers LIBS tavuno_gui SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/window_handlers_bench.cpp
)

tavuno_add_benchmark(bench_window_wait LIBS tavuno_gui tavuno_fake_chat_service SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/window_wait_bench.cpp
)

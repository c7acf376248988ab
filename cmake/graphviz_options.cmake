# What `make library-graph` draws of the build (cmake --graphviz reads this file as
# CMakeGraphVizOptions.cmake from the build folder): the libraries and programs that ship, and
# how they link; not the tests, fuzzers and benchmarks, nor the system's libraries.
set(GRAPHVIZ_GRAPH_NAME "Tesselon")
set(GRAPHVIZ_EXTERNAL_LIBS FALSE)
set(GRAPHVIZ_GENERATE_PER_TARGET FALSE)
set(GRAPHVIZ_GENERATE_DEPENDERS FALSE)
set(GRAPHVIZ_CUSTOM_TARGETS FALSE)
set(GRAPHVIZ_IGNORE_TARGETS
  "_tests?$" "^tesselon_test_" "_test_support$" "_fuzzer$" "^tesselon-bench$" "-timing$"
  "^tesselon_(failing|no_entry|no_capabilities|refuses_params)_plugin$" "^tesselon_driver_"
  "^tesselon_allocation_counting$" "^tesselon_pipl_generator$")

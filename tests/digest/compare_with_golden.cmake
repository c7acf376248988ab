# Runs the digest driver on the Linux plug-in and compares its output with the committed golden
# file. The Wine comparison only shows that Linux and Windows agree; this shows that neither
# moved. Called as: cmake -DDRIVER=... -DPLUGIN=... -DGOLDEN=... -DACTUAL=... -P compare_with_golden.cmake
execute_process(COMMAND ${DRIVER} ${PLUGIN} OUTPUT_FILE ${ACTUAL} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "tesselon-plugin-digest failed (exit status ${status}); its output is in ${ACTUAL}")
endif()
file(READ ${GOLDEN} expected)
file(READ ${ACTUAL} actual)
if(NOT actual STREQUAL expected)
  execute_process(COMMAND diff -u ${GOLDEN} ${ACTUAL})
  message(FATAL_ERROR
    "The plug-in's outputs differ from the golden digest (diff above).\n"
    "If the change of output is intended, regenerate the golden file with:\n"
    "  ${DRIVER} ${PLUGIN} > ${GOLDEN}\n"
    "and say in the commit why the pixels changed.")
endif()

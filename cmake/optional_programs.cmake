# tesselon_report_missing(<what needs it> <what is missing>)
#
# For an optional part whose dependency is missing: the configure says what is left out and why;
# with TESSELON_REQUIRE_ALL (make test) it stops instead, naming what is missing.
function(tesselon_report_missing needed_by missing)
  if(TESSELON_REQUIRE_ALL)
    message(FATAL_ERROR "${needed_by}: ${missing} not found, and TESSELON_REQUIRE_ALL asks for every part")
  endif()
  message(STATUS "${needed_by} left out: ${missing} not found")
endfunction()

# tesselon_find_optional_program(<variable> <program> <what needs it>)
#
# Looks for a program that only an optional part or its tests run (emscripten's emcmake, ffmpeg,
# melt, node). Found, <variable> holds its path. Missing, the configure says what is left out and
# <variable> is false; with TESSELON_REQUIRE_ALL (make test) a missing program stops it instead.
function(tesselon_find_optional_program variable program needed_by)
  find_program(${variable} ${program})
  if(NOT ${variable})
    tesselon_report_missing("${needed_by}" "${program} on the PATH")
  endif()
endfunction()

# tesselon_find_optional_program(<variable> <program> <what needs it>)
#
# Looks for a program that only an optional part or its tests run (emscripten's emcmake, ffmpeg,
# melt, node). Found, <variable> holds its path. Missing, the configure says what is left out and
# <variable> is false; with TESSELON_REQUIRE_ALL (make test) a missing program stops it instead.
function(tesselon_find_optional_program variable program needed_by)
  find_program(${variable} ${program})
  if(NOT ${variable})
    if(TESSELON_REQUIRE_ALL)
      message(FATAL_ERROR "${needed_by} need ${program}, which is not on the PATH")
    endif()
    message(STATUS "${needed_by} left out: ${program} not found")
  endif()
endfunction()

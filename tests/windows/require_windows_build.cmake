# Fails, naming the command that builds them, when files of the Windows cross build are missing.
# Usage: cmake -DREQUIRED_FILES=<file;...> -P require_windows_build.cmake
set(missing "")
foreach(file IN LISTS REQUIRED_FILES)
  if(NOT EXISTS "${file}")
    string(APPEND missing "\n  ${file}")
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR
    "The Windows build is missing:${missing}\n"
    "Build it with: cmake --preset windows && cmake --build --preset windows\n"
    "(or run make test-windows, which builds it and runs these checks).")
endif()

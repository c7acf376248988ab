#pragma once
// Runs a program to its end with its standard output and error captured, for tests that use
// the built tesselon-render as a user would.
#include <string>
#include <vector>

namespace tesselon::testing {

struct ProgramResult {
  int exitCode = -1;  // -1 when the program did not exit normally (a crash)
  std::string out;
  std::string err;
};

// Runs path with the arguments (no shell involved), stdin closed.
ProgramResult runProgram(const std::string& path, const std::vector<std::string>& arguments);

}  // namespace tesselon::testing

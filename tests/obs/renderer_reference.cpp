/*
 * Builds the expected picture for a test: the filter's JSON settings become command-line options,
 * and the renderer is run on the pixels with them. renderedByRenderer puts a fixed argument list
 * first, adds what rendererOptions returns, feeds the pixels from a scratch file and takes
 * standard output as the result. swappedRedBlue stands apart, for callers whose pixels have red
 * and blue the other way round.
 */
#include "tests/obs/renderer_reference.h"

#include <gtest/gtest.h>
#include <obs-data.h>

#include <cstdio>

#include "engine/effect_parameters.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/program_runner.h"

namespace tesselon::obs_testing {

std::vector<std::string> rendererOptions(const std::string& json) {
  std::vector<std::string> options;
  obs_data_t* settings = obs_data_create_from_json(json.c_str());
  for (const EffectParameter& parameter : kEffectParameters) {
    // A key the JSON doesn't set gives no option, which leaves that parameter to the renderer's
    // own default.
    if (!obs_data_has_user_value(settings, parameter.key)) continue;
    if (parameter.kind == EffectParameterKind::Checkbox) {
      options.push_back(std::string(obs_data_get_bool(settings, parameter.key) ? "--" : "--no-") + parameter.key);
    } else {
      char value[64];
      // Seventeen significant digits carry a double through text unchanged; 0.1 is written as
      // 0.10000000000000001.
      std::snprintf(value, sizeof value, "%.17g", obs_data_get_double(settings, parameter.key));
      options.push_back(std::string("--") + parameter.key + "=" + value);
    }
  }
  if (obs_data_get_bool(settings, "draft")) options.push_back("--quality=low");
  obs_data_release(settings);
  return options;
}

std::vector<uint8_t> renderedByRenderer(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height,
                                        const std::string& json) {
  testing::ScratchFolder folder;
  testing::writeBytes(folder / "in.rgba", rgba);
  std::vector<std::string> arguments = {"-", "--raw", std::to_string(width) + "x" + std::to_string(height),
                                        "--depth", "8", "-o", "-"};
  for (const std::string& option : rendererOptions(json)) arguments.push_back(option);
  const std::vector<testing::ProgramResult> results =
      testing::runPipeline({{TESSELON_RENDER_PATH, arguments}}, (folder / "in.rgba").string());
  EXPECT_EQ(results.at(0).exitCode, 0) << results.at(0).err;
  // EXPECT_EQ records a failure but lets the function go on, so the exit code is tested again
  // here.
  if (results.at(0).exitCode != 0 || results.at(0).out.size() != rgba.size()) return {};
  return std::vector<uint8_t>(results.at(0).out.begin(), results.at(0).out.end());
}

std::vector<uint8_t> swappedRedBlue(std::vector<uint8_t> pixels) {
  for (size_t i = 0; i + 3 < pixels.size(); i += 4) std::swap(pixels[i], pixels[i + 2]);
  return pixels;
}

}  // namespace tesselon::obs_testing

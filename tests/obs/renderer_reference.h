#pragma once
// What tesselon-render makes of a frame at 8 bits, for the filter's output to be compared with:
// the frame piped through the built program as raw RGBA, with the options the filter's settings
// stand for.
#include <cstdint>
#include <string>
#include <vector>

namespace tesselon::obs_testing {

// The renderer's options for the filter's settings as JSON text (the table's keys, "draft").
std::vector<std::string> rendererOptions(const std::string& json);

// tesselon-render --depth 8 on width x height RGBA8888 pixels; fails the test and returns an
// empty frame when the program fails.
std::vector<uint8_t> renderedByRenderer(const std::vector<uint8_t>& rgba, uint32_t width, uint32_t height,
                                        const std::string& json);

// Red and blue swapped, pixel by pixel (RGBA to BGRA and back).
std::vector<uint8_t> swappedRedBlue(std::vector<uint8_t> pixels);

}  // namespace tesselon::obs_testing

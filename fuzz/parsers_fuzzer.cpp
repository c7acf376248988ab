// The renderer's command-line value parsers on arbitrary text; whatever they accept must
// also be usable (tracks evaluated, ranges walked at their ends, patterns expanded).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

#include "renderer/command/frame_range.h"
#include "renderer/command/keyframes.h"
#include "renderer/command/number_parser.h"
#include "renderer/command/sequence_pattern.h"

// Runs one parser per input, picked by a number from the input itself. The result is 0 whether the
// text is accepted or refused, since a refusal is a normal outcome here.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  using namespace tesselon;
  FuzzedDataProvider data(bytes, size);
  const int parser = data.ConsumeIntegralInRange(0, 6);
  // The selector and this number are taken from the end of the input, so the text keeps the
  // leading bytes in one piece.
  const int64_t frame = data.ConsumeIntegral<int64_t>();
  const std::string text = data.ConsumeRemainingBytesAsString();
  switch (parser) {
    case 0:
      (void)parseNumber(text);
      (void)quoteForMessage(text);
      break;
    case 1:
      (void)parseInteger(text, -1000, 1000);
      break;
    case 2:
      (void)parseRatio(text);
      (void)parseRenderScale(text);
      break;
    case 3:
      if (auto track = parseKeyframes(text)) {
        // The frame can be negative or huge; dividing it by 7 also gives positions between whole
        // frames.
        const KeyframeTrack& t = track.value();
        (void)t.valueAt(static_cast<double>(frame));
        (void)t.valueAt(static_cast<double>(frame) / 7.0);
        (void)t.minValue();
        (void)t.maxValue();
      }
      break;
    case 4:
      if (auto range = parseFrameRange(text)) {
        const FrameRange& r = range.value();
        (void)r.frameAt(r.count() - 1);
      }
      break;
    // Takes both 5 and 6, so patterns get two of the seven selector values.
    default:
      if (auto pattern = parseSequencePattern(text)) (void)pattern.value().expand(frame);
      break;
  }
  return 0;
}

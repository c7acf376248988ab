// The WebAssembly module's calls, for the page and the tests: a frame renderer of a picture's
// size with its input and output frames, the built-in test pattern as an input, the effect's
// values rounded to the 16.16 steps the host stores, and the frei0r values that land in the
// same steps for the page's command lines. Errors are returned as numbers and described by
// tesselon_error_text, since the page must keep working after a bad picture or value.
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "engine/effect_parameters.h"
#include "engine/fixed_point.h"
#include "engine/render_settings.h"
#include "frame_renderer/frame_renderer.h"
#include "frame_renderer/rgba_pixels.h"
#include "frei0r/filter_parameters.h"
#include "image_io/channel_mapping.h"
#include "image_io/pattern_painter.h"

namespace tesselon::web {
namespace {

// The largest picture the page takes: three frames of 4 bytes a pixel must fit the module's
// memory (at most 2 GiB), with room to spare; 8192 x 8192 is 64 Mi pixels, 768 MiB.
constexpr uint64_t kMaxPixels = uint64_t{8192} * 8192;

enum Status : int { kOk = 0, kBadSize = 1, kNoMemory = 2, kBadValue = 3 };

// One picture's frames and its renderer.
struct Session {
  FrameRenderer renderer;
  uint32_t* input;
  uint32_t* output;
};

int lastStatus = kOk;

double effectUnitsOf(double value) { return static_cast<double>(saturatingRound(value * 65536.0)) * 0.0000152587890625; }

const char* kindName(EffectParameterKind kind) {
  switch (kind) {
    case EffectParameterKind::Slider: return "slider";
    case EffectParameterKind::Angle: return "angle";
    case EffectParameterKind::Checkbox: return "checkbox";
  }
  return "";
}

// The effect's table and the render settings as JSON for the page, which builds its controls
// from them. The tables' texts hold no quote or backslash (checked below), so they go in as they
// are; numbers with 17 significant digits read back as the same doubles.
constexpr bool plainText(const char* text) {
  for (; *text != '\0'; ++text) {
    if (*text == '"' || *text == '\\' || static_cast<unsigned char>(*text) < 0x20) return false;
  }
  return true;
}
constexpr bool tableTextsArePlain() {
  for (const EffectParameter& p : kEffectParameters) {
    if (!plainText(p.key) || !plainText(p.name) || !plainText(p.unit) || !plainText(p.help)) return false;
  }
  for (const RenderSetting& s : kRenderSettings) {
    if (!plainText(s.key) || !plainText(s.name) || !plainText(s.brief) || !plainText(s.suggestions) ||
        !plainText(s.help)) {
      return false;
    }
  }
  return true;
}
static_assert(tableTextsArePlain());

char parameterJson[8192];

void describeParameters() {
  std::size_t at = 0;
  const auto advance = [&at](int written) {
    if (written > 0) at = std::min(sizeof parameterJson - 1, at + std::size_t(written));
  };
  char* const json = parameterJson;
  const std::size_t size = sizeof parameterJson;
  advance(std::snprintf(json + at, size - at, "["));
  for (const EffectParameter& p : kEffectParameters) {
    advance(std::snprintf(json + at, size - at,
                          "%s{\"id\":\"%s\",\"role\":\"effect\",\"name\":\"%s\",\"kind\":\"%s\",\"unit\":\"%s\","
                          "\"brief\":\"\",\"help\":\"%s\",",
                          &p == &kEffectParameters[0] ? "" : ",", p.key, p.name, kindName(p.kind), p.unit, p.help));
    advance(std::snprintf(json + at, size - at,
                          "\"validMin\":%.17g,\"validMax\":%.17g,\"sliderMin\":%.17g,\"sliderMax\":%.17g,"
                          "\"defaultValue\":%.17g,\"precision\":%d,\"step\":%.17g,\"frei0rIndex\":%d}",
                          p.validMin, p.validMax, p.sliderMin, p.sliderMax, p.defaultValue, p.precision, p.step,
                          frei0r::frei0rIndexOf(p.id)));
  }
  for (const RenderSetting& s : kRenderSettings) {
    advance(std::snprintf(json + at, size - at,
                          ",{\"id\":\"%s\",\"role\":\"render\",\"name\":\"%s\",\"kind\":\"%s\",\"unit\":\"\","
                          "\"brief\":\"%s\",\"help\":\"%s\",\"suggestions\":\"%s\",",
                          s.key, s.name, s.kind == RenderSettingKind::Checkbox ? "checkbox" : "ratio", s.brief, s.help,
                          s.suggestions));
    advance(std::snprintf(json + at, size - at,
                          "\"validMin\":%.17g,\"validMax\":%.17g,\"sliderMin\":%.17g,\"sliderMax\":%.17g,"
                          "\"defaultValue\":%.17g,\"precision\":%d,\"frei0rIndex\":%d}",
                          s.validMin, s.validMax, s.sliderMin, s.sliderMax, s.defaultValue, s.precision,
                          frei0r::frei0rIndexOf(s.id)));
  }
  advance(std::snprintf(json + at, size - at, "]"));
}

}  // namespace
}  // namespace tesselon::web

using namespace tesselon;
using namespace tesselon::web;

extern "C" {

// The release's version, which the page shows.
EMSCRIPTEN_KEEPALIVE const char* tesselon_version() { return TESSELON_VERSION; }

// What the last failed call met, as a sentence for the page.
EMSCRIPTEN_KEEPALIVE const char* tesselon_error_text() {
  switch (lastStatus) {
    case kOk: return "";
    case kBadSize: return "The picture must be between 1 x 1 and 8192 x 8192 pixels (64 megapixels).";
    case kNoMemory: return "There is not enough memory for a picture of this size.";
    case kBadValue: return "A value is outside the effect's valid range.";
    default: return "Unknown error.";
  }
}

// A renderer for width x height frames on `threads` threads; 0 when the size is refused or the
// memory cannot be had (tesselon_error_text says which).
EMSCRIPTEN_KEEPALIVE Session* tesselon_create(int width, int height, int threads) {
  if (width < 1 || height < 1 || uint64_t(width) * uint64_t(height) > kMaxPixels) {
    lastStatus = kBadSize;
    return nullptr;
  }
  const std::size_t bytes = std::size_t(width) * std::size_t(height) * 4;
  auto* input = static_cast<uint32_t*>(std::malloc(bytes));
  auto* output = static_cast<uint32_t*>(std::malloc(bytes));
  // The renderer's own copy of the input: asked for here first, so that a refusal is a status
  // rather than an exception (the module is built without exception handling).
  void* probe = std::malloc(bytes);
  std::free(probe);
  Session* session = nullptr;
  if (input != nullptr && output != nullptr && probe != nullptr) {
    session = static_cast<Session*>(std::malloc(sizeof(Session)));
  }
  if (session == nullptr) {
    std::free(input);
    std::free(output);
    lastStatus = kNoMemory;
    return nullptr;
  }
#if !defined(__EMSCRIPTEN_PTHREADS__)
  threads = 1;  // the module without threads can start none
#endif
  new (&session->renderer) FrameRenderer(unsigned(width), unsigned(height), std::max(threads, 1));
  session->input = input;
  session->output = output;
  std::memset(input, 0, bytes);
  std::memset(output, 0, bytes);
  lastStatus = kOk;
  return session;
}

EMSCRIPTEN_KEEPALIVE void tesselon_destroy(Session* session) {
  if (session == nullptr) return;
  session->renderer.~FrameRenderer();
  std::free(session->input);
  std::free(session->output);
  std::free(session);
}

// The frames, width x height RGBA8888 pixels each (red, green, blue, alpha; straight alpha).
EMSCRIPTEN_KEEPALIVE uint8_t* tesselon_input(Session* session) { return reinterpret_cast<uint8_t*>(session->input); }
EMSCRIPTEN_KEEPALIVE uint8_t* tesselon_output(Session* session) { return reinterpret_cast<uint8_t*>(session->output); }
EMSCRIPTEN_KEEPALIVE int tesselon_threads(Session* session) { return session->renderer.threads(); }

// The built-in test pattern at the session's size into its input, as tesselon-render paints
// it at 8 bits when it is given no input.
EMSCRIPTEN_KEEPALIVE void tesselon_fill_test_pattern(Session* session) {
  const int32_t width = session->renderer.width(), height = session->renderer.height();
  const PatternPainter painter(PatternSize{width, height});
  auto* rgba = reinterpret_cast<uint8_t*>(session->input);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x, rgba += 4) {
      const PF_PixelFloat p = painter.pixel(x, y);
      rgba[0] = host8FromFloat(p.red);
      rgba[1] = host8FromFloat(p.green);
      rgba[2] = host8FromFloat(p.blue);
      rgba[3] = host8FromFloat(p.alpha);
    }
  }
}

// Renders the input into the output with the effect's values in its own units (per cent and
// degrees, each rounded to the host's 16.16 step as tesselon-render does), draft (bilinear) or
// high quality, and the pixel aspect aspectNum / aspectDen. Returns 0, or kBadValue for a value
// outside the valid ranges or a pixel aspect that is not positive.
EMSCRIPTEN_KEEPALIVE int tesselon_render(Session* session, double horizontalScale, double verticalScale,
                                         double tileSize, double rotation, int cutTiles, int draft, int aspectNum,
                                         int aspectDen) {
  FrameValues values;
  values.params = EffectValues{horizontalScale, verticalScale, tileSize, rotation, cutTiles != 0};
  bool valid = aspectNum > 0 && aspectDen > 0;
  for (const EffectParameter& p : kEffectParameters) {
    if (p.kind == EffectParameterKind::Checkbox) continue;
    const double value = effectValue(values.params, p.id);
    valid = valid && value >= p.validMin && value <= p.validMax;  // false for NaN
    setEffectValue(values.params, p.id, effectUnitsOf(value));
  }
  if (!valid) {
    lastStatus = kBadValue;
    return kBadValue;
  }
  values.highQuality = draft == 0;
  values.pixelAspect = Ratio{aspectNum, uint32_t(aspectDen)};
  session->renderer.render(values, session->input, session->output);
  lastStatus = kOk;
  return kOk;
}

// The effect's parameters as a JSON array of {id, role "effect", name, kind ("slider", "angle",
// "checkbox"), unit, brief "", help, validMin, validMax, sliderMin, sliderMax, defaultValue,
// precision, step, frei0rIndex}, in the order the effect numbers them, then the render settings
// Draft and Pixel Aspect as {id, role "render", name, kind ("checkbox", "ratio"), unit "",
// brief, help, suggestions, validMin, validMax, sliderMin, sliderMax, defaultValue, precision,
// frei0rIndex}; valid for the module's life.
EMSCRIPTEN_KEEPALIVE const char* tesselon_parameters() {
  if (parameterJson[0] == '\0') describeParameters();
  return parameterJson;
}

// The shortest frei0r value (at most 17 significant digits) of parameter `index` (frei0r's numbering) that
// the filter turns into the same 16.16 step as `effectValue`, as text; the text is valid until
// the next call.
EMSCRIPTEN_KEEPALIVE const char* tesselon_frei0r_value(int index, double effectValue) {
  static char text[40];
  if (index < 0 || index >= frei0r::kFilterParamCount ||
      frei0r::kFilterParams[index].type != frei0r::FilterParamType::Double) {
    text[0] = '\0';
    return text;
  }
  const auto param = static_cast<frei0r::FilterParam>(index);
  const frei0r::FilterParamDescription& d = frei0r::kFilterParams[index];
  const int32_t wanted = saturatingRound(std::clamp(effectValue, d.validMin, d.validMax) * 65536.0);
  const double frei0rValue = (effectValue - d.offset) / d.span;
  // Plain digits where some number of them will do (-10, not -1e+01), an exponent otherwise.
  for (const bool exponentAllowed : {false, true}) {
    for (int digits = 1; digits <= 17; ++digits) {
      std::snprintf(text, sizeof text, "%.*g", digits, frei0rValue);
      if (!exponentAllowed && std::strchr(text, 'e') != nullptr) continue;
      if (frei0r::fixedEffectValue(param, std::strtod(text, nullptr)) == wanted) return text;
    }
  }
  return text;
}

}  // extern "C"

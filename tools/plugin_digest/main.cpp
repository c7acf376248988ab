// tesselon-plugin-digest <plug-in library>
//
// Drives a plug-in binary the way the host does and prints one line per step and per output,
// with a digest of every rendered image. The Linux build runs Tesselon.so, the Windows build
// runs Tesselon.aex (under Wine in the tests); the two outputs must be identical line by line.
// Exit status 0 when every command succeeded, 1 when one failed, 2 for a usage error.
#include <cinttypes>
#include <cstdio>
#include <exception>
#include <map>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "headless_host/callbacks/ansi_functions.h"
#include "headless_host/driver/headless_host.h"
#include "headless_host/driver/plugin_module.h"
#include "tools/plugin_digest/fnv1a.h"
#include "tools/plugin_digest/parameter_sets.h"
#include "tools/plugin_digest/pipl_reader.h"
#include "tools/plugin_digest/pipl_source.h"
#include "tools/plugin_digest/test_pattern.h"

namespace tesselon::digest {
namespace {

using headless::PixelDepth;

// The text with carriage returns and anything outside printable ASCII written as escapes.
std::string escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\\' || c == '"') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u >= 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", u);
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

// The maths callbacks that the plug-in computes its geometry with, over the kind of arguments it
// passes (16.16 angles in degrees, in radians, and those minus pi/2) and beyond.
uint64_t mathsDigest(int& count) {
  const PF_ANSICallbacks ansi = headless::makeAnsiCallbacks();
  Fnv1a64 digest;
  auto add = [&](double v) { digest.add(std::as_bytes(std::span<const double>(&v, 1))); };
  count = 0;
  for (int32_t raw = -720 * 65536; raw <= 720 * 65536; raw += 9973) {
    const double theta = raw / 65536.0 * 0.017453292519943295;
    for (const double x : {theta, theta + (-1.5707963267948966), theta * 1e6}) {
      add(ansi.sin(x));
      add(ansi.cos(x));
      ++count;
    }
    add(ansi.sqrt(static_cast<double>(raw) * raw));
  }
  return digest.value();
}

class Driver {
 public:
  int run(const char* libraryPath) {
    if (!checkPipl(libraryPath)) return 1;
    headless::PluginModule module(libraryPath, entryName_.c_str());
    headless::HeadlessHost host(module.entryPoint());

    const headless::AboutAnswer about = host.about();
    std::printf("about: err %d \"%s\"\n", about.error, escaped(about.text).c_str());
    noteError(about.error);
    const headless::GlobalSetupAnswer setup = host.globalSetup();
    std::printf("global setup: err %d version 0x%08" PRIx32 " out_flags 0x%08" PRIx32 " out_flags2 0x%08" PRIx32 "\n",
                setup.error, static_cast<uint32_t>(setup.version), static_cast<uint32_t>(setup.outFlags),
                static_cast<uint32_t>(setup.outFlags2));
    noteError(setup.error);
    const headless::ParamsSetupAnswer params = host.paramsSetup();
    std::printf("params setup: err %d num_params %d declared %d\n", params.error, static_cast<int>(params.numParams),
                params.declared);
    noteError(params.error);
    if (params.error != PF_Err_NONE) return 1;

    int count = 0;
    const uint64_t maths = mathsDigest(count);
    std::printf("maths: sin, cos of %d arguments, sqrt fnv1a64 %016" PRIx64 "\n", count, maths);

    for (const PixelDepth depth : {PixelDepth::Eight, PixelDepth::Sixteen, PixelDepth::Float}) {
      headless::World input = makeTestPattern(depth);
      for (const ParameterSet& set : kParameterSets) renderBoth(host, input, set, 1);
      // The host's iterators on several threads (threads of the platform's own kind) must give
      // the same pixels as on one.
      renderBoth(host, input, kParameterSets[1], kThreadedIterations);
    }
    return failed_ ? 1 : 0;
  }

 private:
  bool checkPipl(const char* libraryPath) {
    const auto bytes = loadPiplBytes(libraryPath);
    if (!bytes) {
      std::printf("pipl: no resource \"PIPL\" 16000 in %s\n", libraryPath);
      return false;
    }
    const auto summary = readPipl(*bytes);
    if (!summary || summary->entryName.empty()) {
      std::printf("pipl: %zu bytes, not a property list with an entry point name\n", bytes->size());
      return false;
    }
    Fnv1a64 digest;
    digest.add(*bytes);
    std::printf("pipl: %zu bytes, %d properties, entry %s, fnv1a64 %016" PRIx64 "\n", bytes->size(),
                summary->properties, summary->entryName.c_str(), digest.value());
    entryName_ = summary->entryName;
    return true;
  }

  static constexpr int kThreadedIterations = 4;

  void renderBoth(headless::HeadlessHost& host, headless::World& input, const ParameterSet& set, int threads) {
    test_support::applyEffectValues(host.params(), set.values);
    const std::string label = std::string(headless::depthName(input.depth())) + " " + set.name +
                              (threads > 1 ? ", " + std::to_string(threads) + " threads" : std::string());
    headless::RenderSettings settings;
    settings.iterationThreads = threads;

    const headless::SmartRenderAnswer smart = host.smartRender(input, settings);
    const PF_LRect& r = smart.preRender.result_rect;
    const uint64_t smartDigest = pixelDigest(smart.output);
    std::printf("smart %s: err %d result (%d, %d, %d, %d) %dx%d fnv1a64 %016" PRIx64 "\n", label.c_str(),
                smart.error, r.left, r.top, r.right, r.bottom, smart.output.width(), smart.output.height(),
                smartDigest);
    noteError(smart.error);
    if (!smart.rendered) failed_ = true;

    const headless::LegacyRenderAnswer legacy = host.legacyRender(input, settings);
    const uint64_t legacyDigest = pixelDigest(legacy.output);
    std::printf("legacy %s: err %d %dx%d fnv1a64 %016" PRIx64 "\n", label.c_str(), legacy.error,
                legacy.output.width(), legacy.output.height(), legacyDigest);
    noteError(legacy.error);

    // Same request, same pixels: a threaded render must match the first one of its settings.
    const std::string key = label.substr(0, label.find(','));
    checkRepeat("smart " + key, smartDigest);
    checkRepeat("legacy " + key, legacyDigest);
  }

  void checkRepeat(const std::string& key, uint64_t digest) {
    const auto [first, inserted] = firstDigests_.try_emplace(key, digest);
    if (!inserted && first->second != digest) {
      std::printf("mismatch %s: differs from the render on one thread\n", key.c_str());
      failed_ = true;
    }
  }

  void noteError(PF_Err error) {
    if (error != PF_Err_NONE) failed_ = true;
  }

  std::string entryName_;
  std::map<std::string, uint64_t> firstDigests_;  // of each depth and parameter set, on one thread
  bool failed_ = false;
};

}  // namespace
}  // namespace tesselon::digest

int main(int argc, char** argv) {
#ifdef _WIN32
  // Byte for byte the same output as on Linux: no carriage returns added to the line ends.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <plug-in library>\n", argc > 0 ? argv[0] : "tesselon-plugin-digest");
    return 2;
  }
  try {
    const int status = tesselon::digest::Driver().run(argv[1]);
    std::fflush(stdout);
    return status;
  } catch (const std::exception& e) {
    std::fflush(stdout);
    std::fprintf(stderr, "tesselon-plugin-digest: %s\n", e.what());
    return 1;
  }
}

// The world suite's pixel-format query. It gets no effect reference, so the thread's current
// host supplies the log and the test controls.
#include "headless_host/callbacks/host_callbacks.h"
#include "headless_host/state/host_code_marker.h"
#include "headless_host/callbacks/host_context.h"
#include "headless_host/state/pixel_format.h"

namespace tesselon::headless::callbacks {
namespace {

// A forced answer is returned before the arguments are examined, so a test can combine any result
// with any format code, or leave the caller's variable untouched when write is false. With no
// current host the world is still examined normally.
PF_Err answerPixelFormat(HostContext* host, const PF_EffectWorld* world, PF_PixelFormat* pixel_format) {
  if (host != nullptr) {
    const FaultInjection::PixelFormatAnswer forced = host->faults.pixelFormatAnswer();
    if (forced.overridden) {
      if (forced.write && pixel_format != nullptr) *pixel_format = forced.code;
      return forced.result;
    }
  }
  const auto depth = depthOfWorld(world);
  if (!depth || pixel_format == nullptr) return PF_Err_BAD_CALLBACK_PARAM;
  *pixel_format = pixelFormatOf(*depth);
  return PF_Err_NONE;
}

}  // namespace

PF_Err getPixelFormat(const PF_EffectWorld* world, PF_PixelFormat* pixel_format) {
  HostCodeScope hostCode;
  HostContext* host = currentHost();
  const PF_Err result = answerPixelFormat(host, world, pixel_format);
  if (host != nullptr) {
    // Building or storing the log entry can throw, for example when memory runs out. The exception
    // must not reach the plug-in, so the entry is lost and the answer stands.
    try {
      host->log.record(
          LoggedCall{"PF_GetPixelFormat", {{"world", addressArg(world)}, {"pixel_format", addressArg(pixel_format)}}, result});
    } catch (...) {
    }
  }
  return result;
}

}  // namespace tesselon::headless::callbacks

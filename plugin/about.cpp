#include "plugin/about.h"

#include <cstring>

#include "plugin/plugin_identity.h"

namespace tesselon {
namespace {

constexpr char kAboutFormat[] = "%s\r%s, v%d.%d  (%s)\r%s%s";
constexpr char kBanner[] = "Vorlax Effects HD 1.8.4";
constexpr char kPlatform[] = "Wintel x64";
constexpr char kDescription[] = "Copyright 2026 Tesselon developers.\r\rBreaks layer into a grid of tiles.";

// Far more than the composed text can take: the fixed part is under 200 characters and
// the host's previous message is bounded to 255 below.
constexpr std::size_t kWorkBufferSize = 1280;
constexpr std::size_t kMessageSize = PF_MAX_EFFECT_MSG_LEN + 1;

}  // namespace

PF_Err showAbout(PF_InData* in_data, PF_OutData* out_data) {
  // The host's previous message is appended to the text. It is copied out first, bounded to
  // 255 characters, because a message without a terminating zero would otherwise run the
  // composition past the record and past the work buffer.
  char previousMessage[kMessageSize] = {};
  std::memcpy(previousMessage, out_data->return_msg, kMessageSize - 1);

  // Zeroed, so that a host sprintf that fails without writing leaves an empty text.
  char text[kWorkBufferSize] = {};
  const PF_ANSICallbacks& ansi = in_data->utils->ansi;
  ansi.sprintf(text, kAboutFormat, kBanner, identity::kEffectName, identity::kMajorVersion,
               identity::kMinorVersion, kPlatform, kDescription, previousMessage);
  text[PF_MAX_EFFECT_MSG_LEN] = '\0';
  ansi.sprintf(out_data->return_msg, "%s", text);
  return PF_Err_NONE;
}

}  // namespace tesselon

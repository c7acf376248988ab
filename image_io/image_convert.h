#pragma once
// Changing an image's depth, channel by channel (alpha included), with the rounding
// of channel_mapping.h. Float values outside 0..1 are clamped on the way to integers.
#include <string>
#include <vector>

#include "image_io/expected.h"
#include "image_io/image.h"

namespace tesselon {

// Throws std::bad_alloc when the converted copy does not fit in memory.
Image convertDepth(const Image& image, ImageDepth depth);

PF_Pixel8 toPixel8(const PF_Pixel16& p);
PF_Pixel8 toPixel8(const PF_PixelFloat& p);
PF_Pixel16 toPixel16(const PF_Pixel8& p);
PF_Pixel16 toPixel16(const PF_PixelFloat& p);
PF_PixelFloat toPixelFloat(const PF_Pixel8& p);
PF_PixelFloat toPixelFloat(const PF_Pixel16& p);
inline PF_PixelFloat toPixelFloat(const PF_PixelFloat& p) { return p; }

// Colour spaces through OpenImageIO's colour management (OpenColorIO's built-in
// configuration, or the one $OCIO names). Names are matched as the configuration matches
// them ("linear" and "Linear" are one).

// The names of the colour spaces that the configuration knows.
std::vector<std::string> knownColorSpaces();
// Whether the configuration converts from one to the other; the error names both.
Status checkColorConversion(const std::string& from, const std::string& to);
// Whether two names are the same colour space.
bool sameColorSpace(const std::string& a, const std::string& b);
// The image's colour converted, in its own depth (through float); alpha unchanged. Colour is
// converted straight, as the host's pixels hold it. Throws std::bad_alloc.
Expected<Image> convertColorSpace(const Image& image, const std::string& from, const std::string& to);

}  // namespace tesselon

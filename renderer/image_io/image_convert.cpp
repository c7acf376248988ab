/*
 * Converts pixels between the three depths, one channel at a time. convertDepth allocates the
 * target and picks its pixel type, convertInto walks the source in whatever type it holds, and
 * convertPixel selects the overload for that pair of types.
 */
#include "renderer/image_io/image_convert.h"

#include <algorithm>

#include "renderer/image_io/channel_mapping.h"

namespace tesselon {

PF_Pixel8 toPixel8(const PF_Pixel16& p) {
  return {host8From16(p.alpha), host8From16(p.red), host8From16(p.green), host8From16(p.blue)};
}
PF_Pixel8 toPixel8(const PF_PixelFloat& p) {
  return {host8FromFloat(p.alpha), host8FromFloat(p.red), host8FromFloat(p.green), host8FromFloat(p.blue)};
}
PF_Pixel16 toPixel16(const PF_Pixel8& p) {
  return {host16From8(p.alpha), host16From8(p.red), host16From8(p.green), host16From8(p.blue)};
}
PF_Pixel16 toPixel16(const PF_PixelFloat& p) {
  return {host16FromFloat(p.alpha), host16FromFloat(p.red), host16FromFloat(p.green), host16FromFloat(p.blue)};
}
PF_PixelFloat toPixelFloat(const PF_Pixel8& p) {
  return {floatFrom8(p.alpha), floatFrom8(p.red), floatFrom8(p.green), floatFrom8(p.blue)};
}
PF_PixelFloat toPixelFloat(const PF_Pixel16& p) {
  return {floatFrom16(p.alpha), floatFrom16(p.red), floatFrom16(p.green), floatFrom16(p.blue)};
}

namespace {

// The choice is made at compile time. The same-type branch is needed because the visitor in
// convertInto is compiled for every source type, To included, and toPixel8 and toPixel16 have no
// overload for their own type.
template <class To, class From>
To convertPixel(const From& p) {
  if constexpr (std::is_same_v<To, From>) {
    return p;
  } else if constexpr (std::is_same_v<To, PF_Pixel8>) {
    return toPixel8(p);
  } else if constexpr (std::is_same_v<To, PF_Pixel16>) {
    return toPixel16(p);
  } else {
    return toPixelFloat(p);
  }
}

// The target must already have depth To and the source's size: transform writes one pixel per
// source pixel and checks no bounds.
template <class To>
void convertInto(const Image& source, Image& target) {
  std::span<To> out = target.pixels<To>();
  visitPixels(source, [&](auto in) {
    std::transform(in.begin(), in.end(), out.begin(),
                   [](const auto& p) { return convertPixel<To>(p); });
  });
}

}  // namespace

Image convertDepth(const Image& image, ImageDepth depth) {
  if (image.depth() == depth) return image;
  Image converted(image.width(), image.height(), depth);
  switch (depth) {
    case ImageDepth::Bits8: convertInto<PF_Pixel8>(image, converted); break;
    case ImageDepth::Bits16: convertInto<PF_Pixel16>(image, converted); break;
    case ImageDepth::Float: convertInto<PF_PixelFloat>(image, converted); break;
  }
  return converted;
}

}  // namespace tesselon

/*
 * Shrinks an input image to the render scale, averaging premultiplied colour and then dividing the
 * alpha out again.
 */
#include "renderer/command/render_scale.h"

#include "image_io/image_convert.h"
#include "image_io/image_resample.h"

namespace tesselon {

// Adding den - 1 before the division rounds up: 1081 at 1/2 gives (1081 + 1) / 2 = 541. The
// product is formed in 64 bits, and the result is at least 1.
int32_t scaledSize(int32_t size, PF_RationalScale scale) {
  const int64_t num = scale.num, den = scale.den;
  const int64_t scaled = (int64_t{size} * num + den - 1) / den;
  return scaled < 1 ? 1 : int32_t(scaled);
}

Image scaleForRender(const Image& image, PF_RationalScale scaleX, PF_RationalScale scaleY) {
  const int32_t width = scaledSize(image.width(), scaleX);
  const int32_t height = scaledSize(image.height(), scaleY);
  if (image.empty() || (width == image.width() && height == image.height())) return image;

  // The box filter averages premultiplied colour; the host's pixels carry straight colour.
  const std::vector<PF_PixelFloat> premultiplied = resamplePremultiplied(image, width, height);
  Image scaled(width, height, ImageDepth::Float);
  auto out = scaled.pixels<PF_PixelFloat>();
  for (std::size_t i = 0; i < premultiplied.size(); ++i) {
    const PF_PixelFloat& p = premultiplied[i];
    // Premultiplied red 0.25 at alpha 0.5 becomes straight red 0.5; a fully transparent pixel has
    // no colour to recover and would divide by zero, so it is set to zeros.
    out[i] = p.alpha > 0.0f ? PF_PixelFloat{p.alpha, p.red / p.alpha, p.green / p.alpha, p.blue / p.alpha}
                            : PF_PixelFloat{0.0f, 0.0f, 0.0f, 0.0f};
  }
  return image.depth() == ImageDepth::Float ? scaled : convertDepth(scaled, image.depth());
}

}  // namespace tesselon

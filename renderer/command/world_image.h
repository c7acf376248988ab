#pragma once
// Moving pixels between the renderer's images and the headless host's worlds, which share
// the pixel layout (alpha, red, green, blue in the host's ranges).
#include "headless_host/state/world.h"
#include "image_io/image.h"

namespace tesselon {

headless::PixelDepth worldDepthOf(ImageDepth depth);
ImageDepth imageDepthOf(headless::PixelDepth depth);

// A world of the image's size and depth over its pixels, which the image keeps (it must outlive
// the world); for the plug-in's input layer, which is read, never written.
headless::World worldFromImage(const Image& image);
// The world's pixels as an image (row padding dropped). Throws std::bad_alloc.
Image imageFromWorld(const headless::World& world);
// The same, taking the world over: a world whose rows are packed (as a rendered output world's
// are) becomes the image's memory without a copy; one with padded rows is copied.
Image imageFromWorld(headless::World&& world);

}  // namespace tesselon

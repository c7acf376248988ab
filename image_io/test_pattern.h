#pragma once
// The built-in input: a picture that shows at a glance what an effect did to colour,
// to alpha and to fine detail.
//
// - Background: the full hue circle from left to right, darkening towards the bottom.
// - Left, upper panel: one-pixel lines, vertical, horizontal and diagonal, that alias
//   visibly when sampled coarsely.
// - Left, lower panel: checkerboards of 1-, 4- and 16-pixel squares.
// - Centre: a zone plate, rings whose spacing shrinks from the centre outwards to one
//   cycle every two pixels at its rim.
// - Right panel: alpha falling from opaque at the top to transparent at the bottom,
//   with a fully transparent disc in its middle.
// - A one-pixel white frame around the picture.
// The picture is fixed: the same size and depth always give the same pixels.
#include <cstdint>

#include "image_io/expected.h"
#include "image_io/image.h"
#include "image_io/pattern_painter.h"

namespace tesselon {

// Sizes from 1 × 1 up to the default pixel limit.
Expected<Image> makeTestPattern(ImageDepth depth, PatternSize size = {});

}  // namespace tesselon

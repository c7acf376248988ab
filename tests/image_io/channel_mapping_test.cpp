/*
 * Checks the conversions between file and host channel values, and between the host's 8-bit,
 * 16-bit and float depths. Integer ranges are walked in full, so a rounding slip at a single value
 * fails; ends, overrange and non-finite inputs are pinned separately.
 */
#include "image_io/channel_mapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tesselon {
namespace {

TEST(SixteenBitFileMapping, EveryHostValueSurvivesAFileRoundTrip) {
  for (uint32_t host = 0; host <= kHostFull16; ++host) {
    // Host steps lie almost two file steps apart, so rounding loses nothing: 1 becomes 2, and 2
    // scales back to 1.00002.
    ASSERT_EQ(hostFromFile16(fileFromHost16(uint16_t(host))), host) << "host " << host;
  }
}

TEST(SixteenBitFileMapping, EndsMapOntoEnds) {
  EXPECT_EQ(fileFromHost16(0), 0);
  EXPECT_EQ(fileFromHost16(32768), 65535);
  EXPECT_EQ(hostFromFile16(0), 0);
  EXPECT_EQ(hostFromFile16(65535), 32768);
}

TEST(SixteenBitFileMapping, FileValuesMapInOrderAndToTheNearestHostValue) {
  uint32_t previous = 0;
  for (uint32_t file = 0; file <= kFileFull16; ++file) {
    const uint32_t host = hostFromFile16(uint16_t(file));
    ASSERT_GE(host, previous);
    // No file value falls exactly between two host values, so this bound allows one answer: file 1
    // scales to 0.500008 and must give 1.
    ASSERT_LE(std::abs(double(host) - file * 32768.0 / 65535.0), 0.5) << "file " << file;
    previous = host;
  }
}

TEST(SixteenBitFileMapping, HostValuesAboveFullCountAsFull) {
  // Unclamped, 32769 would scale to about 65537, which wraps to 1 in 16 bits.
  EXPECT_EQ(fileFromHost16(32769), 65535);
  EXPECT_EQ(fileFromHost16(65535), 65535);
}

TEST(HostDepthConversion, EightBitValuesSurviveSixteenBitAndFloat) {
  for (uint32_t v = 0; v <= 255; ++v) {
    ASSERT_EQ(host8From16(host16From8(uint8_t(v))), v);
    ASSERT_EQ(host8FromFloat(floatFrom8(uint8_t(v))), v);
  }
  // The round trip alone would also accept 32767 here.
  EXPECT_EQ(host16From8(255), 32768);
}

TEST(HostDepthConversion, SixteenBitValuesSurviveFloat) {
  for (uint32_t v = 0; v <= kHostFull16; ++v) ASSERT_EQ(host16FromFloat(floatFrom16(uint16_t(v))), v);
}

TEST(HostDepthConversion, FloatIsClampedAndRounded) {
  struct Case {
    float value;
    uint8_t bits8;
    uint16_t bits16;
  };
  // At 8 bits 0.5 scales to 127.5 and rounds up; NaN counts as 0.
  const Case cases[] = {
      {0.0f, 0, 0},
      {1.0f, 255, 32768},
      {0.5f, 128, 16384},
      {-0.25f, 0, 0},
      {7.0f, 255, 32768},
      {std::numeric_limits<float>::infinity(), 255, 32768},
      {-std::numeric_limits<float>::infinity(), 0, 0},
      {std::numeric_limits<float>::quiet_NaN(), 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(host8FromFloat(c.value), c.bits8) << c.value;
    EXPECT_EQ(host16FromFloat(c.value), c.bits16) << c.value;
  }
}

}  // namespace
}  // namespace tesselon

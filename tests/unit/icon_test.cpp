/*
 * Checks that ApplicationIconImages returns five square PNG images of 128, 64, 48, 32 and 16
 * pixels, largest first, with 8-bit RGBA pixels. It reads each image's signature and IHDR header
 * at fixed offsets and does not decode the image.
 */
#include "shell/application_icon.h"

#include <array>
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

namespace {

// PNG stores its integers most significant byte first; the caller must supply four readable bytes.
std::uint32_t BigEndian32(const unsigned char* bytes)
{
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
           std::uint32_t{bytes[3]};
}

} // namespace

TEST(ApplicationIcon, HasFiveSquareRgbaPngsLargestFirst)
{
    constexpr std::array<int, 5> kSizes{128, 64, 48, 32, 16};
    constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const auto images = ApplicationIconImages();
    ASSERT_EQ(images.size(), kSizes.size());
    for (std::size_t i = 0; i < kSizes.size(); ++i) {
        SCOPED_TRACE(kSizes[i]);
        const IconImage& image = images[i];
        EXPECT_EQ(image.size, kSizes[i]);
        // Signature, then the IHDR chunk: length 13, type, width, height, bit depth, colour type.
        ASSERT_GE(image.length, 8u + 8u + 13u + 4u);
        EXPECT_EQ(std::memcmp(image.png, kSignature, sizeof kSignature), 0);
        EXPECT_EQ(BigEndian32(image.png + 8), 13u);
        EXPECT_EQ(std::memcmp(image.png + 12, "IHDR", 4), 0);
        // Width at offset 16 and height at offset 20 must both equal the expected size, which is
        // what makes each image square.
        EXPECT_EQ(BigEndian32(image.png + 16), static_cast<std::uint32_t>(kSizes[i]));
        EXPECT_EQ(BigEndian32(image.png + 20), static_cast<std::uint32_t>(kSizes[i]));
        EXPECT_EQ(image.png[24], 8) << "bit depth";
        EXPECT_EQ(image.png[25], 6) << "colour type RGBA";
    }
}

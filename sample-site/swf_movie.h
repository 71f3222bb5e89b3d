#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Just enough of the SWF file format to write small uncompressed movies: the bit-packed records (RECT, MATRIX,
// shape records) and the tags around them. Coordinates are in twips, 20 to a pixel.

inline constexpr std::int32_t TwipsPerPixel = 20;

// Bit fields packed most significant bit first, as SWF records are; Bytes() pads the last byte with zeros.
class SwfBits
{
public:
    void Unsigned(std::uint32_t value, int bits);
    void Signed(std::int32_t value, int bits);
    std::string Bytes() const;

private:
    std::string bytes_;
    int used_ = 8; // bits used in the last byte
};

// The fewest bits that hold the signed values, at least 1.
int SignedBits(std::int32_t a, std::int32_t b = 0, std::int32_t c = 0, std::int32_t d = 0);

void PutLittleEndian(std::string& out, std::uint32_t value, int bytes);
// The tag header, in the long form whenever the body is 63 bytes or more, then the body.
void PutTag(std::string& out, unsigned code, const std::string& body);

std::string SwfRect(std::int32_t xMin, std::int32_t xMax, std::int32_t yMin, std::int32_t yMax);
// A MATRIX that only translates.
std::string SwfTranslation(std::int32_t x, std::int32_t y);

// DefineShape's body: a width by height rectangle of one solid colour (RGB), its top left corner at the origin.
std::string RectangleShape(std::uint16_t id, std::int32_t width, std::int32_t height, std::uint32_t rgb);
// DefineSound's body: uncompressed little-endian 16-bit mono samples at 22050 Hz.
inline constexpr unsigned PcmSoundRate = 22050;
std::string PcmSound(std::uint16_t id, const std::vector<std::int16_t>& samples);
// StartSound's body for the sound: the most loops there are, which keep it playing for hours, and "no multiple",
// which keeps a timeline that starts over from starting it again while it still plays.
std::string LoopedSoundStart(std::uint16_t id);

enum SwfTag : unsigned
{
    EndTag = 0,
    ShowFrameTag = 1,
    DefineShapeTag = 2,
    SetBackgroundColorTag = 9,
    DefineSoundTag = 14,
    StartSoundTag = 15,
    PlaceObject2Tag = 26,
    DefineBitsLossless2Tag = 36,
    FileAttributesTag = 69,
    MetadataTag = 77,
};

// An uncompressed ("FWS") file around the tags, which end with an End tag.
std::string SwfFile(unsigned version, std::int32_t widthTwips, std::int32_t heightTwips, unsigned framesPerSecond,
                    unsigned frameCount, const std::string& tags);

#include "swf_movie.h"

#include <algorithm>

void SwfBits::Unsigned(std::uint32_t value, int bits)
{
    for (int b = bits - 1; b >= 0; --b) {
        if (used_ == 8) {
            bytes_ += '\0';
            used_ = 0;
        }
        if ((value >> b) & 1) {
            bytes_.back() = static_cast<char>(bytes_.back() | (0x80 >> used_));
        }
        ++used_;
    }
}

void SwfBits::Signed(std::int32_t value, int bits)
{
    Unsigned(static_cast<std::uint32_t>(value) & ((1ULL << bits) - 1), bits);
}

std::string SwfBits::Bytes() const
{
    return bytes_;
}

int SignedBits(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d)
{
    int bits = 1;
    for (const std::int32_t value : {a, b, c, d}) {
        // Two's complement: n bits hold -2^(n-1) .. 2^(n-1)-1.
        while (value < -(1L << (bits - 1)) || value > (1L << (bits - 1)) - 1) {
            ++bits;
        }
    }
    return bits;
}

void PutLittleEndian(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

void PutTag(std::string& out, unsigned code, const std::string& body)
{
    if (body.size() < 0x3F) {
        PutLittleEndian(out, (code << 6) | body.size(), 2);
    } else {
        PutLittleEndian(out, (code << 6) | 0x3F, 2);
        PutLittleEndian(out, body.size(), 4);
    }
    out += body;
}

std::string SwfRect(std::int32_t xMin, std::int32_t xMax, std::int32_t yMin, std::int32_t yMax)
{
    const int bits = SignedBits(xMin, xMax, yMin, yMax);
    SwfBits rect;
    rect.Unsigned(bits, 5);
    for (const std::int32_t value : {xMin, xMax, yMin, yMax}) {
        rect.Signed(value, bits);
    }
    return rect.Bytes();
}

std::string SwfTranslation(std::int32_t x, std::int32_t y)
{
    const int bits = SignedBits(x, y);
    SwfBits matrix;
    matrix.Unsigned(0, 1); // no scale
    matrix.Unsigned(0, 1); // no rotation
    matrix.Unsigned(bits, 5);
    matrix.Signed(x, bits);
    matrix.Signed(y, bits);
    return matrix.Bytes();
}

std::string RectangleShape(std::uint16_t id, std::int32_t width, std::int32_t height, std::uint32_t rgb)
{
    std::string body;
    PutLittleEndian(body, id, 2);
    body += SwfRect(0, width, 0, height);
    body += '\1'; // one fill style: solid, RGB
    body += '\0';
    body += static_cast<char>((rgb >> 16) & 0xFF);
    body += static_cast<char>((rgb >> 8) & 0xFF);
    body += static_cast<char>(rgb & 0xFF);
    body += '\0'; // no line styles

    SwfBits records;
    records.Unsigned(1, 4); // fill style index bits
    records.Unsigned(0, 4); // line style index bits
    // Style change: fill style 1 to the left of the edges that follow, which start at the origin.
    records.Unsigned(0b000010, 6); // non-edge; sets fill style 0 only
    records.Unsigned(1, 1);
    // Four straight edges around the rectangle, counterclockwise on screen (y grows downwards) to keep the fill
    // on their left.
    const std::int32_t edges[][2] = {{0, height}, {width, 0}, {0, -height}, {-width, 0}};
    for (const auto& [dx, dy] : edges) {
        const bool vertical = dx == 0;
        const int bits = std::max(SignedBits(dx, dy), 2);
        records.Unsigned(0b11, 2); // edge, straight
        records.Unsigned(bits - 2, 4);
        records.Unsigned(0, 1); // not a general line
        records.Unsigned(vertical, 1);
        records.Signed(vertical ? dy : dx, bits);
    }
    records.Unsigned(0, 6); // end of the shape
    return body + records.Bytes();
}

std::string PcmSound(std::uint16_t id, const std::vector<std::int16_t>& samples)
{
    std::string body;
    PutLittleEndian(body, id, 2);
    // Format 3 (uncompressed, little-endian), rate 2 (22 kHz), 16-bit, mono.
    body += static_cast<char>((3 << 4) | (2 << 2) | (1 << 1) | 0);
    PutLittleEndian(body, samples.size(), 4);
    for (const std::int16_t sample : samples) {
        PutLittleEndian(body, static_cast<std::uint16_t>(sample), 2);
    }
    return body;
}

std::string LoopedSoundStart(std::uint16_t id)
{
    std::string start;
    PutLittleEndian(start, id, 2);
    start += '\x14'; // no multiple, has a loop count
    PutLittleEndian(start, 0xFFFF, 2);
    return start;
}

std::string SwfFile(unsigned version, std::int32_t widthTwips, std::int32_t heightTwips, unsigned framesPerSecond,
                    unsigned frameCount, const std::string& tags)
{
    std::string body = SwfRect(0, widthTwips, 0, heightTwips);
    PutLittleEndian(body, framesPerSecond << 8, 2); // 8.8 fixed point
    PutLittleEndian(body, frameCount, 2);
    body += tags;
    std::string file = "FWS";
    file += static_cast<char>(version);
    PutLittleEndian(file, 8 + body.size(), 4);
    return file + body;
}

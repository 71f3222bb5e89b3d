/*
 * Builds the heavy movie as SWF bytes with the tag helpers of swf_movie.h. It first writes the
 * background, 32 rectangle shapes, one marker square per marker colour and a PCM tone. Then, for
 * each frame, it writes a PlaceObject2 tag for each of the 400 shapes and one for the marker
 * square, starts the looped tone on frame 0, and ends the frame with ShowFrame. Shape ids 1 to 32
 * are the shapes and 33 to 36 the markers. The tone's id follows those, and the marker's depth
 * lies just above the shapes' depths.
 */
#include "heavy_movie.h"

#include "swf_movie.h"

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace {

constexpr std::int32_t StageWidth = 550 * TwipsPerPixel;
constexpr std::int32_t StageHeight = 400 * TwipsPerPixel;
constexpr unsigned ShapeKinds = 32;
constexpr std::int32_t MarkerSide = 120 * TwipsPerPixel;

// A MATRIX that scales by 1, turns by angle radians about the shape's origin and then translates.
std::string TurnAndMove(double angle, std::int32_t x, std::int32_t y)
{
    // 16.16 fixed point: cos(0) = 1 gives 65536.
    const auto fixed = [](double value) { return static_cast<std::int32_t>(std::lround(value * 65536)); };
    const std::int32_t cosine = fixed(std::cos(angle));
    const std::int32_t sine = fixed(std::sin(angle));
    SwfBits matrix;
    // SWF MATRIX: a has-scale bit, a 5-bit field width, then ScaleX and ScaleY; both carry the
    // cosine of the turn.
    matrix.Unsigned(1, 1); // scale
    const int scaleBits = SignedBits(cosine);
    matrix.Unsigned(scaleBits, 5);
    matrix.Signed(cosine, scaleBits);
    matrix.Signed(cosine, scaleBits);
    matrix.Unsigned(1, 1); // rotation and skew
    // The width must hold both sine and −sine, the two rotate-skew fields.
    const int rotateBits = SignedBits(sine, -sine);
    matrix.Unsigned(rotateBits, 5);
    matrix.Signed(sine, rotateBits);
    matrix.Signed(-sine, rotateBits);
    const int translateBits = SignedBits(x, y);
    matrix.Unsigned(translateBits, 5);
    matrix.Signed(x, translateBits);
    matrix.Signed(y, translateBits);
    return matrix.Bytes();
}

std::string Place(unsigned flags, unsigned depth, unsigned character, const std::string& matrix)
{
    // Flags byte, 2-byte little-endian depth, the character id only when flag 0x02 is set (MoveTo
    // lacks it), then the matrix.
    std::string place(1, static_cast<char>(flags));
    PutLittleEndian(place, depth, 2);
    if (flags & 0x02)
        PutLittleEndian(place, character, 2);
    return place + matrix;
}

std::vector<std::int16_t> Tone()
{
    // HeavyMovieSoundSeconds × PcmSoundRate samples of a 330 Hz sine at amplitude 12000.
    std::vector<std::int16_t> samples(HeavyMovieSoundSeconds * PcmSoundRate);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double phase = 2 * std::numbers::pi * 330 * static_cast<double>(i) / PcmSoundRate;
        samples[i] = static_cast<std::int16_t>(std::lround(12000 * std::sin(phase)));
    }
    return samples;
}

} // namespace

std::string HeavyMovie()
{
    constexpr unsigned PlaceAt = 0x06;     // has a matrix, places a character
    constexpr unsigned MoveTo = 0x05;      // has a matrix, moves the character at the depth
    constexpr unsigned ReplaceWith = 0x07; // has a matrix, puts another character at the depth
    // Marker ids follow the 32 shapes: 33 to 36, so ToneId is 37.
    constexpr unsigned FirstMarker = ShapeKinds + 1;
    // Depth 401, above the shapes' depths 1 to 400, so the marker is drawn over them.
    constexpr unsigned MarkerDepth = HeavyMovieShapes + 1;
    constexpr unsigned ToneId = FirstMarker + std::size(HeavyMovieMarkerColours);

    std::string tags;
    PutTag(tags, SetBackgroundColorTag, std::string("\xF4\xF1\xE8", 3));
    for (unsigned kind = 0; kind < ShapeKinds; ++kind) {
        // Each channel stays within a byte: kind 0 gives 0x30C050, kind 31 gives 0xEA44EB.
        const std::uint32_t rgb = (0x30 + kind * 6) << 16 | (0xC0 - kind * 4) << 8 | (0x50 + kind * 5);
        PutTag(tags, DefineShapeTag,
               RectangleShape(1 + kind, (20 + kind) * TwipsPerPixel, (12 + kind / 2) * TwipsPerPixel, rgb));
    }
    for (std::size_t marker = 0; marker < std::size(HeavyMovieMarkerColours); ++marker) {
        PutTag(tags, DefineShapeTag,
               RectangleShape(FirstMarker + marker, MarkerSide, MarkerSide, HeavyMovieMarkerColours[marker]));
    }
    PutTag(tags, DefineSoundTag, PcmSound(ToneId, Tone()));

    // Each shape circles its own point of the stage, turning as it goes; the marker changes colour every frame.
    for (unsigned frame = 0; frame < HeavyMovieFrames; ++frame) {
        const double time = static_cast<double>(frame) / HeavyMovieFrameRate;
        for (unsigned shape = 0; shape < HeavyMovieShapes; ++shape) {
            // Shape 1 circles the point at 37% of the width and 61% of the height.
            const double centreX = StageWidth * ((shape * 37) % 100) / 100.0;
            const double centreY = StageHeight * ((shape * 61) % 100) / 100.0;
            // Speed is 0.3 to 0.9 turns a second by shape % 7; shape / 13 offsets each shape's
            // start.
            const double turn = 2 * std::numbers::pi * (time * (0.3 + (shape % 7) * 0.1) + shape / 13.0);
            const std::int32_t x =
                static_cast<std::int32_t>(std::lround(centreX + 40 * TwipsPerPixel * std::cos(turn)));
            const std::int32_t y =
                static_cast<std::int32_t>(std::lround(centreY + 40 * TwipsPerPixel * std::sin(turn)));
            const std::string matrix = TurnAndMove(turn, x, y);
            // Frame 0 places character 1 + shape % 32 at depth 1 + shape; later frames only move
            // that depth.
            PutTag(tags, PlaceObject2Tag,
                   frame == 0 ? Place(PlaceAt, 1 + shape, 1 + shape % ShapeKinds, matrix)
                              : Place(MoveTo, 1 + shape, 0, matrix));
        }
        // Angle 0 and the top-left offset (550 − 120) / 2 = 215 px by (400 − 120) / 2 = 140 px, in
        // twips, centre the square.
        const std::string markerMatrix = TurnAndMove(0, (StageWidth - MarkerSide) / 2, (StageHeight - MarkerSide) / 2);
        // Frame f shows marker f % 4, so frame 5 shows the second colour.
        PutTag(tags, PlaceObject2Tag,
               Place(frame == 0 ? PlaceAt : ReplaceWith, MarkerDepth,
                     FirstMarker + frame % std::size(HeavyMovieMarkerColours), markerMatrix));
        if (frame == 0)
            PutTag(tags, StartSoundTag, LoopedSoundStart(ToneId));
        PutTag(tags, ShowFrameTag, "");
    }
    PutTag(tags, EndTag, "");
    // 192 frames at 24 a second make 8 seconds of movie.
    return SwfFile(10, StageWidth, StageHeight, HeavyMovieFrameRate, HeavyMovieFrames, tags);
}

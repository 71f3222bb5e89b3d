#pragma once

#include <cstdint>
#include <string>

// A movie heavier to start and to play than the sample site's: HeavyMovieShapes shapes turning and moving in
// every frame, a tone of HeavyMovieSoundSeconds from the first frame on, and a square at the centre of the stage
// that shows another colour in each frame (HeavyMovieMarkerColours in turn), so that each new frame can be seen
// on the screen by the pixel at the centre.
inline constexpr unsigned HeavyMovieShapes = 400;
inline constexpr unsigned HeavyMovieFrameRate = 24; // frames a second
inline constexpr unsigned HeavyMovieFrames = 192;
inline constexpr unsigned HeavyMovieSoundSeconds = 20;
inline constexpr std::uint32_t HeavyMovieMarkerColours[] = {0xE03C31, 0x2E8B57, 0x1E5AA8, 0xF2C14E};

std::string HeavyMovie();

#pragma once

#include <cstddef>
#include <span>

// The application icon, as PNG files built into the program.

// One size of the icon: a square PNG image of size × size pixels, 8-bit RGBA.
struct IconImage
{
    int size;
    const unsigned char* png;
    std::size_t length;
};

// The application icon's five images, largest first.
std::span<const IconImage> ApplicationIconImages();

#pragma once

#include <cstdint>

// Property numbers of the window layer. Windows and controls share 0 to 7; the rest depend on the kind.
namespace Property {
inline constexpr int Left = 0;
inline constexpr int Top = 1;
inline constexpr int Width = 2;
inline constexpr int Height = 3;
inline constexpr int Tag = 4;
inline constexpr int Visible = 5;
inline constexpr int Disable = 6;
inline constexpr int MousePointer = 7;
inline constexpr int Caption = 8;           // window
inline constexpr int CurrentSelection = 16; // list box
inline constexpr int FontSize = 8;          // browser
inline constexpr int Offline = 9;           // browser
inline constexpr int Silent = 10;           // browser
inline constexpr int Url = 11;              // browser
inline constexpr int StatusText = 12;       // browser, read only
inline constexpr int PageCaption = 13;      // browser, read only
} // namespace Property

// An outer rectangle: frame and title bar included for a window, relative to the client area for a control.
struct Rect
{
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    friend bool operator==(const Rect&, const Rect&) = default;
};

inline constexpr std::int32_t PositionLimit = 32627;
inline constexpr std::int32_t SizeLimit = 32627;

// True for Left, Top, Width and Height.
bool IsGeometryProperty(int property);

// The rectangle after writing value to one of Left, Top, Width or Height: a position is limited to
// -32627..32627 and a size to 0..32627; the other two values stay.
Rect WithGeometryProperty(Rect rect, int property, std::int32_t value);

std::int32_t GeometryProperty(const Rect& rect, int property);

// A value derived from properties: computed in double precision, truncated toward zero, low 32 bits kept.
std::int32_t DerivedValue(double value);

/*
 * Keeps the icon's five embedded PNG images in one constant table, largest first, and hands it out
 * as a read-only span; each length is taken with std::size of the embedded byte array.
 */
#include "shell/application_icon.h"

#include "embedded/application_icon_pngs.h"

#include <array>
#include <iterator>

namespace {

constexpr std::array<IconImage, 5> IconImages{{
    {128, embedded::series_player_128, std::size(embedded::series_player_128)},
    {64, embedded::series_player_64, std::size(embedded::series_player_64)},
    {48, embedded::series_player_48, std::size(embedded::series_player_48)},
    {32, embedded::series_player_32, std::size(embedded::series_player_32)},
    {16, embedded::series_player_16, std::size(embedded::series_player_16)},
}};

} // namespace

std::span<const IconImage> ApplicationIconImages()
{
    return IconImages;
}

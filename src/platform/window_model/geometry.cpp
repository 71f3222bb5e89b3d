#include "platform/window_model/geometry.h"

#include <algorithm>
#include <cmath>

bool IsGeometryProperty(int property)
{
    return property >= Property::Left && property <= Property::Height;
}

Rect WithGeometryProperty(Rect rect, int property, std::int32_t value)
{
    const std::int32_t position = std::clamp(value, -PositionLimit, PositionLimit);
    const std::int32_t size = std::clamp(value, 0, SizeLimit);
    switch (property) {
    case Property::Left:
        rect.left = position;
        break;
    case Property::Top:
        rect.top = position;
        break;
    case Property::Width:
        rect.width = size;
        break;
    case Property::Height:
        rect.height = size;
        break;
    default:
        break;
    }
    return rect;
}

std::int32_t GeometryProperty(const Rect& rect, int property)
{
    switch (property) {
    case Property::Left:
        return rect.left;
    case Property::Top:
        return rect.top;
    case Property::Width:
        return rect.width;
    case Property::Height:
        return rect.height;
    default:
        return 0;
    }
}

std::int32_t DerivedValue(double value)
{
    const double truncated = std::trunc(value);
    if (!std::isfinite(truncated) || std::fabs(truncated) >= 9.2e18)
        return 0;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(truncated)));
}

/*
 * Converts Variant values between their kinds and wraps each virtual member access of
 * AutomationObject so that any exception from a subclass becomes a failed result instead of
 * leaving the layer.
 */
#include "platform/regex/automation.h"

#include "common/ascii.h"

#include <algorithm>
#include <utility>

std::optional<bool> Variant::AsBool() const
{
    if (const bool* value = std::get_if<bool>(&value_))
        return *value;
    if (const double* value = std::get_if<double>(&value_))
        return *value != 0;
    return std::nullopt;
}

std::optional<double> Variant::AsNumber() const
{
    if (const double* value = std::get_if<double>(&value_))
        return *value;
    if (const bool* value = std::get_if<bool>(&value_))
        return *value ? -1.0 : 0.0;
    return std::nullopt;
}

std::optional<std::u16string> Variant::TakeText()
{
    if (std::u16string* value = std::get_if<std::u16string>(&value_))
        return std::move(*value);
    return std::nullopt;
}

ObjectRef Variant::AsObject() const
{
    const ObjectRef* value = std::get_if<ObjectRef>(&value_);
    return value ? *value : nullptr;
}

std::optional<Variant> AutomationObject::Get(std::string_view member, std::span<const Variant> args) noexcept
{
    try {
        return DoGet(member, args);
    } catch (...) { // whatever the object throws (a length error, say): the call fails, the caller goes on
        return std::nullopt;
    }
}

bool AutomationObject::Put(std::string_view member, const Variant& value) noexcept
{
    try {
        return DoPut(member, value);
    } catch (...) {
        return false;
    }
}

std::optional<Variant> AutomationObject::Call(std::string_view member, std::vector<Variant> args) noexcept
{
    try {
        // DoCall gets the vector by reference, so a subclass can move texts out of the arguments
        // this call owns.
        return DoCall(member, args);
    } catch (...) {
        return std::nullopt;
    }
}

bool AutomationObject::SameName(std::string_view member, std::string_view name)
{
    // With this, "item" and "Item" name the same member.
    return EqualIgnoringAsciiCase(member, name);
}

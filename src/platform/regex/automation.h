#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// A small automation layer: objects made by class name through the component runtime, whose members are
// reached by name at run time and take and give Variant values. Every call can fail and says so in its
// result; nothing throws across the layer.

class AutomationObject;
using ObjectRef = std::shared_ptr<AutomationObject>; // one counted reference; copying takes another

class Variant
{
public:
    Variant() = default; // the empty value
    explicit Variant(bool value) : value_(value) {}
    explicit Variant(double value) : value_(value) {}
    explicit Variant(std::u16string value) : value_(std::move(value)) {}
    explicit Variant(ObjectRef value) : value_(std::move(value)) {}

    bool IsEmpty() const { return std::holds_alternative<std::monostate>(value_); }
    // A boolean, or a number read as true when it is not 0.
    std::optional<bool> AsBool() const;
    // A number, or a boolean read as -1 (true) or 0, as automation values convert.
    std::optional<double> AsNumber() const;
    // Null unless the value is a text.
    const std::u16string* AsText() const { return std::get_if<std::u16string>(&value_); }
    // The text, moved out, or nullopt unless the value is a text.
    std::optional<std::u16string> TakeText();
    // Null unless the value is an object.
    ObjectRef AsObject() const;

private:
    std::variant<std::monostate, bool, double, std::u16string, ObjectRef> value_;
};

class AutomationObject
{
public:
    virtual ~AutomationObject() = default;

    // Reads a property; args index it where the property takes them ("Item"). Nullopt when the object has
    // no such member or refuses the read.
    std::optional<Variant> Get(std::string_view member, std::span<const Variant> args = {}) noexcept;
    // Writes a property; false when the object has no such member or refuses the value.
    bool Put(std::string_view member, const Variant& value) noexcept;
    // Calls a method; the arguments are handed over, so large texts are moved, not copied.
    std::optional<Variant> Call(std::string_view member, std::vector<Variant> args) noexcept;

protected:
    // Member names compare without regard to ASCII case, as automation names do.
    static bool SameName(std::string_view member, std::string_view name);

    virtual std::optional<Variant> DoGet(std::string_view member, std::span<const Variant> args) = 0;
    virtual bool DoPut(std::string_view member, const Variant& value) = 0;
    virtual std::optional<Variant> DoCall(std::string_view member, std::vector<Variant>& args) = 0;
};

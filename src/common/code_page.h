#pragma once

#include "common/text.h"

#include <optional>
#include <string>
#include <string_view>

// Code-page conversions on the system's iconv; each call opens, runs and closes its own converter.

enum class InvalidInput
{
    Fail,       // any ill-formed or cut-off input fails the whole conversion
    Substitute, // each offending byte becomes U+FFFD in the target encoding and the conversion goes on
};

// Converts input from one iconv encoding to another. Gives nullopt when the converter cannot be opened, or
// on ill-formed input with InvalidInput::Fail.
std::optional<Bytes> ConvertEncoding(std::string_view input, const char* from, const char* to, InvalidInput policy);

// Page bodies: UTF-8 to GB18030, failing as a whole (empty bytes) on any ill-formed input.
Bytes Utf8ToGb18030(std::string_view utf8);

// Texts written in the source (UTF-8) made into the program's Text; ill-formed bytes become U+FFFD.
Text TextFromUtf8(std::string_view utf8);

// The program's Text as UTF-8, for the toolkit and the console; invalid bytes become U+FFFD.
std::string TextToUtf8(const Text& text);

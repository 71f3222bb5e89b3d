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

// The text without a character cut off at its end: a UTF-8 lead byte among the last three bytes that is followed
// by fewer bytes than it announces is taken off with them. Anything else, ill-formed bytes included, stays.
std::string_view WithoutCutCharacter(std::string_view utf8);

// Texts written in the source (UTF-8) made into the program's Text; ill-formed bytes become U+FFFD.
Text TextFromUtf8(std::string_view utf8);

// The program's Text as UTF-8, for the toolkit and the console; invalid bytes become U+FFFD.
std::string TextToUtf8(const Text& text);

// UTF-16 in the machine's byte order, as the regular-expression object takes and gives texts. Input is
// read in units of its own kind: a byte that is not valid in the source, or a lone surrogate, becomes
// one U+FFFD and the conversion goes on. Gives nullopt when the converter cannot be opened.
std::optional<std::u16string> ConvertToUtf16(std::string_view input, const char* from);
std::optional<Bytes> ConvertFromUtf16(std::u16string_view units, const char* to);

// Shorthands for the program's Text: GB18030 to UTF-16 and back, substituting as above.
std::u16string Gb18030ToUtf16(std::string_view gb18030);
Text Utf16ToGb18030(std::u16string_view utf16);

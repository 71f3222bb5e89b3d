#pragma once

#include "common/text.h"

// The series name as the search site's address wants it: percent-encoded UTF-8. Texts are read as GB18030,
// which agrees with code page 936 on every GBK text; bytes that are not valid there become U+FFFD and are
// encoded like any other character.

// The percent-encoded UTF-8 form of term: ASCII letters and digits as they are, every other byte as "%" and
// upper-case hexadecimal without a leading zero (a tab is %9). An empty term gives an empty result.
Text EncodeSearchTerm(const Text& term);

// The text's UTF-8 bytes followed by one zero byte; empty for an empty text.
Bytes AnsiToUtf8(const Text& text);

// The text's UTF-16 units, little-endian, followed by one zero unit; empty for an empty text.
Bytes AnsiToUtf16(const Text& text);

// Little-endian UTF-16 units (a last odd byte is ignored) converted to UTF-8, the terminating zero unit
// included; a lone surrogate becomes U+FFFD. Empty for empty input.
Bytes Utf16ToUtf8(const Bytes& utf16);

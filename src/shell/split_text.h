#pragma once

#include "common/text.h"

#include <optional>

// Splits text into the fields between the delimiters, scanning it one code page 936 character at a time so
// that a delimiter never matches across the bytes of a double-byte character. With a maximum, at most that
// many fields are taken and the rest of the text is dropped; a maximum of 0 or below gives no field. An empty
// delimiter gives the whole text as one field. A text that ends with the delimiter has no empty last field.
TextArray SplitText(const Text& text, const Text& delimiter = Text(","), std::optional<int> maximum = std::nullopt);

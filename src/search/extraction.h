#pragma once

#include "common/text.h"

// The texts between a left and a right marker on one line of a page: the shortest text after each left
// marker up to the next right marker. The markers are regular-expression pieces taken as they are ("."
// matches any character but a line feed); letters match without regard to case.

// Appends the text of every occurrence to results, after what it already holds.
void ExtractAll(const Text& left, const Text& right, const Text& subject, TextArray& results);

// The text of the first occurrence; empty when there is none.
Text ExtractFirst(const Text& left, const Text& right, const Text& subject);

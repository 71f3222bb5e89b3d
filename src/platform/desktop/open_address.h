#pragma once

#include "common/text.h"

// The desktop's open-address service: hands the address to xdg-open, found on PATH, which opens it in the
// program that the desktop associates with it. Returns at once without waiting for that program and without
// reporting whether anything opened. An address beginning with "-" would read as an option and is not passed.
void OpenAddress(const Text& address);

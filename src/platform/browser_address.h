#pragma once

#include "common/text.h"

// The address a browser control is sent to for an address it is given: an address without a scheme is taken
// as http; an empty address shows an empty page.
Text BrowserAddress(const Text& address);

#pragma once

#include "common/text.h"

// The program's HTTP client: one blocking operation, get.
Bytes HttpGet(const Text& address);

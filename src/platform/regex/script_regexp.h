#pragma once

#include "platform/regex/automation.h"

// The scripting regular-expression class, made through CreateAutomationObject("VBScript.RegExp").
//
// Expression members: "IgnoreCase", "Multiline", "Global" (booleans, false at first), "Pattern" (text),
// "Execute"(subject) giving a match collection, "Replace"(subject, replacement) giving the subject with the
// matches replaced ($1 to $99, $&, $`, $', $$). Match collection: "Count", "Item"(zero-based index). Match:
// "Value", "FirstIndex" (UTF-16 units), "SubMatches". Group collection: "Count", "Item"(zero-based index),
// the group's text or the empty value when it took no part. Any other member fails.
ObjectRef CreateScriptRegExp();

#pragma once

#include "common/text.h"

// Modal dialogs owned by no window: every window of the program is disabled while one shows.

enum class MessageIcon
{
    None,
    Error,
};

// A message with an OK button. Waits until it is dismissed.
void ShowMessageBox(const Text& message, const Text& caption, MessageIcon icon);

// A prompt above a single-line text field, empty at first, with a confirm and a cancel button. Confirming
// stores the field's text in value (an empty field too) and gives true; cancelling or closing gives false
// and leaves value as it was.
bool ShowInputBox(const Text& caption, const Text& prompt, Text& value);

// The names by which the dialogs can be found among the top-level windows.
inline constexpr const char* MessageBoxName = "message-box";
inline constexpr const char* InputBoxName = "input-box";

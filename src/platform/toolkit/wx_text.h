#pragma once

#include "common/code_page.h"
#include "common/text.h"

#include <wx/string.h>

// The toolkit speaks Unicode; the program speaks Text. These are the only crossings between the two.

inline wxString ToWxString(const Text& text)
{
    return wxString::FromUTF8(TextToUtf8(text));
}

inline Text FromWxString(const wxString& text)
{
    return TextFromUtf8(text.utf8_string());
}

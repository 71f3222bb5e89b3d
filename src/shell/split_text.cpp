/*
 * Walks the bytes, testing for the delimiter at each character start and cutting a field at each
 * match. What follows the last delimiter becomes the final field only if it is not empty.
 */
#include "shell/split_text.h"

TextArray SplitText(const Text& text, const Text& delimiter, std::optional<int> maximum)
{
    TextArray fields;
    if (text.Empty() || (maximum && *maximum <= 0))
        return fields;
    if (delimiter.Empty()) {
        fields.Append(text);
        return fields;
    }
    const std::string_view bytes = text.View();
    const std::string_view wanted = delimiter.View();
    std::size_t fieldStart = 0;
    std::size_t at = 0;
    // Stops once fewer bytes remain than the delimiter has; those bytes join the last field.
    while (bytes.size() - at >= wanted.size()) {
        if (bytes.compare(at, wanted.size(), wanted) == 0) {
            fields.Append(Text(bytes.substr(fieldStart, at - fieldStart)));
            at += wanted.size();
            fieldStart = at;
            // With a maximum of 1, "a,b" gives only "a".
            if (maximum && --*maximum == 0)
                return fields;
            continue;
        }
        if (static_cast<unsigned char>(bytes[at]) >= 0x80) {
            // A lead byte with nothing after it ends the scan; the byte stays part of the last field.
            if (at + 1 == bytes.size())
                break;
            at += 2;
        } else {
            at += 1;
        }
    }
    if (fieldStart < bytes.size())
        fields.Append(Text(bytes.substr(fieldStart)));
    return fields;
}

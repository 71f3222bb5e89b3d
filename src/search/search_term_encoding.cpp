/*
 * Turns a GB18030 text into percent-encoded UTF-8 by way of zero-terminated, little-endian UTF-16.
 * EncodeSearchTerm calls AnsiToUtf8, which chains AnsiToUtf16 and Utf16ToUtf8. The zero unit that
 * AnsiToUtf16 appends comes through as a zero byte, which EncodeSearchTerm removes before
 * encoding.
 */
#include "search/search_term_encoding.h"

#include "common/code_page.h"

Text EncodeSearchTerm(const Text& term)
{
    Bytes utf8 = AnsiToUtf8(term);
    if (!utf8.empty())
        utf8.pop_back(); // the terminating zero byte is not part of the name

    static constexpr char hexDigits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(utf8.size() * 3);
    for (char c : utf8) {
        auto byte = static_cast<unsigned char>(c);
        bool unreserved = (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z');
        if (unreserved) {
            encoded += c;
            continue;
        }
        // No leading zero below 0x10 (a tab is %9): the form the program's search addresses have always had.
        encoded += '%';
        // For example, a space (0x20) gives %20, while a tab (0x09) skips this digit and gives %9.
        if (byte >= 0x10)
            encoded += hexDigits[byte >> 4];
        encoded += hexDigits[byte & 0x0F];
    }
    return Text(encoded);
}

Bytes AnsiToUtf8(const Text& text)
{
    return Utf16ToUtf8(AnsiToUtf16(text));
}

Bytes AnsiToUtf16(const Text& text)
{
    if (text.Empty())
        return Bytes();
    Bytes utf16 = ConvertEncoding(text.View(), "GB18030", "UTF-16LE", InvalidInput::Substitute).value_or(Bytes());
    // A conversion that fails or yields nothing returns empty, with no terminator added.
    if (utf16.empty())
        return Bytes();
    utf16.append(2, '\0');
    return utf16;
}

Bytes Utf16ToUtf8(const Bytes& utf16)
{
    std::size_t units = utf16.size() / 2;
    if (units == 0)
        return Bytes();
    // Each unit is rebuilt low byte first; a trailing odd byte lies beyond the last unit and is
    // dropped.
    std::u16string native(units, u'\0');
    for (std::size_t i = 0; i < units; ++i)
        native[i] = static_cast<char16_t>(static_cast<unsigned char>(utf16[2 * i]) |
                                          static_cast<unsigned char>(utf16[2 * i + 1]) << 8);
    return ConvertFromUtf16(native, "UTF-8").value_or(Bytes());
}

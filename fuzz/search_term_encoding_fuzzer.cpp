// EncodeSearchTerm on any text, and the conversions under it on any bytes.

#include "fuzz_support.h"
#include "search/search_term_encoding.h"

namespace {

bool IsAsciiLetterOrDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsUpperHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input = InputBytes(data, size);
    const Text term(input);

    const Text encoded = EncodeSearchTerm(term);
    FUZZ_CHECK(encoded.Empty() == term.Empty());
    // Only letters, digits and "%" with one or two upper-case hexadecimal digits.
    const std::string_view e = encoded.View();
    for (std::size_t i = 0; i < e.size(); ++i) {
        if (IsAsciiLetterOrDigit(e[i]))
            continue;
        FUZZ_CHECK(e[i] == '%' && i + 1 < e.size() && IsUpperHexDigit(e[i + 1]));
    }

    const Bytes utf16 = AnsiToUtf16(term);
    FUZZ_CHECK(utf16.empty() == term.Empty());
    FUZZ_CHECK(utf16.size() % 2 == 0);
    if (!utf16.empty())
        FUZZ_CHECK(utf16[utf16.size() - 1] == '\0' && utf16[utf16.size() - 2] == '\0');

    // Any bytes as UTF-16 units, zeros, odd lengths and lone surrogates included.
    const Bytes utf8 = Utf16ToUtf8(Bytes(input));
    FUZZ_CHECK(utf8.empty() == (size < 2));
    return 0;
}

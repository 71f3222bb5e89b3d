// SplitText on any text, delimiter and maximum.
// Input: one byte for the maximum (0xFF: none; otherwise the byte as a signed number, so 0 and below occur),
// then the delimiter and the text, separated by the first zero byte.

#include "fuzz_support.h"
#include "shell/split_text.h"

#include <string>

namespace {

std::string Join(const TextArray& fields, std::string_view delimiter)
{
    std::string joined;
    bool first = true;
    for (const Text& field : fields) {
        if (!first)
            joined += delimiter;
        joined += field.Str();
        first = false;
    }
    return joined;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    std::optional<int> maximum;
    if (data[0] != 0xFF)
        maximum = static_cast<signed char>(data[0]);
    const std::string_view rest = InputBytes(data + 1, size - 1);
    const std::size_t zero = rest.find('\0');
    const Text delimiter(rest.substr(0, zero));
    const Text text(zero == std::string_view::npos ? std::string_view() : rest.substr(zero + 1));

    const TextArray fields = SplitText(text, delimiter, maximum);

    if (text.Empty() || (maximum && *maximum <= 0)) {
        FUZZ_CHECK(fields.Count() == 0);
        return 0;
    }
    FUZZ_CHECK(fields.Count() >= 1);
    if (maximum)
        FUZZ_CHECK(fields.Count() <= *maximum);
    if (delimiter.Empty()) {
        FUZZ_CHECK(fields.Count() == 1 && fields.Item(1) == text);
        return 0;
    }
    // The fields with the delimiter between them give the text back: all of it, less one delimiter at its end,
    // or, when the maximum cut the scan short, the text's beginning.
    const std::string joined = Join(fields, delimiter.View());
    const std::string_view whole = text.View();
    if (maximum && fields.Count() == *maximum) {
        FUZZ_CHECK(whole.substr(0, joined.size()) == joined);
    } else {
        FUZZ_CHECK(joined == whole || joined + delimiter.Str() == whole);
    }
    return 0;
}

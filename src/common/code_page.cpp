#include "common/code_page.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace {

class Converter
{
public:
    Converter(const char* from, const char* to) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (IsOpen())
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool IsOpen() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t Handle() const { return cd_; }

private:
    iconv_t cd_;
};

// U+FFFD as the target encoding writes it; empty when the target cannot hold it.
Bytes ReplacementCharacter(const char* to)
{
    return ConvertEncoding("\xEF\xBF\xBD", "UTF-8", to, InvalidInput::Fail).value_or(Bytes());
}

// The machine's own UTF-16, so that std::u16string holds the units iconv writes and reads.
const char* const nativeUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";

// Converts input into a string of Unit. On ill-formed input with InvalidInput::Substitute, one input unit
// of inputUnit bytes is skipped and U+FFFD written in its place.
template <typename Unit>
std::optional<std::basic_string<Unit>> Convert(std::string_view input, const char* from, const char* to,
                                               InvalidInput policy, std::size_t inputUnit)
{
    Converter converter(from, to);
    if (!converter.IsOpen())
        return std::nullopt;

    std::basic_string<Unit> output((input.size() * 2 + 16) / sizeof(Unit), Unit());
    std::size_t written = 0; // in bytes
    auto room = [&] { return output.size() * sizeof(Unit) - written; };
    auto grow = [&](std::size_t atLeast) { output.resize(output.size() * 2 + atLeast / sizeof(Unit) + 1); };
    // One iconv call into the free part of output; false with errno set when it stopped early.
    auto convert = [&](char** in, std::size_t* inLeft) {
        char* out = reinterpret_cast<char*>(output.data()) + written;
        std::size_t outLeft = room();
        std::size_t result = iconv(converter.Handle(), in, inLeft, &out, &outLeft);
        written = static_cast<std::size_t>(out - reinterpret_cast<char*>(output.data()));
        return result != static_cast<std::size_t>(-1);
    };

    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    Bytes replacement;
    while (inLeft > 0) {
        if (convert(&in, &inLeft))
            continue;
        if (errno == E2BIG) {
            grow(0);
            continue;
        }
        if (policy == InvalidInput::Fail)
            return std::nullopt;
        // An ill-formed sequence (EILSEQ) or one cut off at the end (EINVAL): replace one unit and go on.
        if (replacement.empty())
            replacement = ReplacementCharacter(to);
        if (room() < replacement.size())
            grow(replacement.size());
        std::memcpy(reinterpret_cast<char*>(output.data()) + written, replacement.data(), replacement.size());
        written += replacement.size();
        std::size_t skip = std::min(inputUnit, inLeft);
        in += skip;
        inLeft -= skip;
    }
    while (!convert(nullptr, nullptr)) { // flush any shift state
        if (errno != E2BIG)
            return std::nullopt;
        grow(0);
    }
    output.resize(written / sizeof(Unit));
    return output;
}

// Plain ASCII reads the same in GB18030 and UTF-16, and most texts taken out of pages are ASCII: those skip
// the converter.
bool IsAscii(std::string_view bytes)
{
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool IsAscii(std::u16string_view units)
{
    return std::all_of(units.begin(), units.end(), [](char16_t c) { return c < 0x80; });
}

} // namespace

std::optional<Bytes> ConvertEncoding(std::string_view input, const char* from, const char* to, InvalidInput policy)
{
    return Convert<char>(input, from, to, policy, 1);
}

std::optional<std::u16string> ConvertToUtf16(std::string_view input, const char* from)
{
    return Convert<char16_t>(input, from, nativeUtf16, InvalidInput::Substitute, 1);
}

std::optional<Bytes> ConvertFromUtf16(std::u16string_view units, const char* to)
{
    std::string_view bytes(reinterpret_cast<const char*>(units.data()), units.size() * sizeof(char16_t));
    return Convert<char>(bytes, nativeUtf16, to, InvalidInput::Substitute, sizeof(char16_t));
}

std::u16string Gb18030ToUtf16(std::string_view gb18030)
{
    if (IsAscii(gb18030))
        return std::u16string(gb18030.begin(), gb18030.end());
    return ConvertToUtf16(gb18030, "GB18030").value_or(std::u16string());
}

Text Utf16ToGb18030(std::u16string_view utf16)
{
    if (IsAscii(utf16)) {
        std::string bytes(utf16.size(), '\0');
        std::transform(utf16.begin(), utf16.end(), bytes.begin(), [](char16_t c) { return static_cast<char>(c); });
        return Text(bytes);
    }
    return Text(ConvertFromUtf16(utf16, "GB18030").value_or(Bytes()));
}

Bytes Utf8ToGb18030(std::string_view utf8)
{
    return ConvertEncoding(utf8, "UTF-8", "GB18030", InvalidInput::Fail).value_or(Bytes());
}

std::string_view WithoutCutCharacter(std::string_view utf8)
{
    const std::size_t lookBack = std::min<std::size_t>(utf8.size(), 3);
    for (std::size_t back = 1; back <= lookBack; ++back) {
        const auto byte = static_cast<unsigned char>(utf8[utf8.size() - back]);
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte: its lead byte stands further back
        const std::size_t announced = byte >= 0xC2 && byte <= 0xDF   ? 2
                                      : byte >= 0xE0 && byte <= 0xEF ? 3
                                      : byte >= 0xF0 && byte <= 0xF4 ? 4
                                                                     : 1; // ASCII, or never a lead byte
        return announced > back ? utf8.substr(0, utf8.size() - back) : utf8;
    }
    return utf8;
}

Text TextFromUtf8(std::string_view utf8)
{
    return Text(ConvertEncoding(utf8, "UTF-8", "GB18030", InvalidInput::Substitute).value_or(Bytes()));
}

std::string TextToUtf8(const Text& text)
{
    return ConvertEncoding(text.View(), "GB18030", "UTF-8", InvalidInput::Substitute).value_or(std::string());
}

#include "common/code_page.h"

#include <cerrno>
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

} // namespace

std::optional<Bytes> ConvertEncoding(std::string_view input, const char* from, const char* to, InvalidInput policy)
{
    Converter converter(from, to);
    if (!converter.IsOpen())
        return std::nullopt;

    Bytes output(input.size() * 2 + 16, '\0');
    std::size_t written = 0;
    // One iconv call into the free part of output; false with errno set when it stopped early.
    auto convert = [&](char** in, std::size_t* inLeft) {
        char* out = output.data() + written;
        std::size_t outLeft = output.size() - written;
        std::size_t result = iconv(converter.Handle(), in, inLeft, &out, &outLeft);
        written = static_cast<std::size_t>(out - output.data());
        return result != static_cast<std::size_t>(-1);
    };

    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    Bytes replacement;
    while (inLeft > 0) {
        if (convert(&in, &inLeft))
            continue;
        if (errno == E2BIG) {
            output.resize(output.size() * 2);
            continue;
        }
        if (policy == InvalidInput::Fail)
            return std::nullopt;
        // An ill-formed sequence (EILSEQ) or one cut off at the end (EINVAL): replace one byte and go on.
        if (replacement.empty())
            replacement = ReplacementCharacter(to);
        if (output.size() - written < replacement.size())
            output.resize(output.size() * 2 + replacement.size());
        output.replace(written, replacement.size(), replacement);
        written += replacement.size();
        ++in;
        --inLeft;
    }
    while (!convert(nullptr, nullptr)) { // flush any shift state
        if (errno != E2BIG)
            return std::nullopt;
        output.resize(output.size() * 2);
    }
    output.resize(written);
    return output;
}

Bytes Utf8ToGb18030(std::string_view utf8)
{
    return ConvertEncoding(utf8, "UTF-8", "GB18030", InvalidInput::Fail).value_or(Bytes());
}

Text TextFromUtf8(std::string_view utf8)
{
    return Text(ConvertEncoding(utf8, "UTF-8", "GB18030", InvalidInput::Substitute).value_or(Bytes()));
}

std::string TextToUtf8(const Text& text)
{
    return ConvertEncoding(text.View(), "GB18030", "UTF-8", InvalidInput::Substitute).value_or(std::string());
}

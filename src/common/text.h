#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A counted byte sequence that may hold zero bytes anywhere: HTTP bodies, conversion input and output.
using Bytes = std::string;

// The program's text: GB18030 bytes (equal to code page 936 on every valid GBK text) with no zero byte
// inside. Captions, list entries, markers, addresses and page texts are all Text. An empty Text is an
// ordinary value.
class Text
{
public:
    Text() = default;
    // Takes the bytes up to the first zero byte, or all of them when there is none.
    explicit Text(std::string_view bytes) : bytes_(bytes.substr(0, bytes.find('\0'))) {}
    explicit Text(const char* bytes) : bytes_(bytes ? bytes : "") {}

    const std::string& Str() const { return bytes_; }
    std::string_view View() const { return bytes_; }
    const char* CStr() const { return bytes_.c_str(); }
    std::size_t Size() const { return bytes_.size(); }
    bool Empty() const { return bytes_.empty(); }

    Text& operator+=(const Text& other)
    {
        bytes_ += other.bytes_;
        return *this;
    }
    friend Text operator+(Text left, const Text& right) { return left += right; }
    friend bool operator==(const Text&, const Text&) = default;

    void swap(Text& other) noexcept { bytes_.swap(other.bytes_); }

private:
    std::string bytes_;
};

// A growable array of Text whose items are numbered from 1 to Count().
class TextArray
{
public:
    int Count() const { return static_cast<int>(items_.size()); }
    // Item number n, 1 <= n <= Count(); any other number gives the empty text.
    const Text& Item(int n) const
    {
        static const Text empty;
        return n >= 1 && n <= Count() ? items_[static_cast<std::size_t>(n - 1)] : empty;
    }
    void Append(Text text) { items_.push_back(std::move(text)); }
    void Clear() { items_.clear(); }

    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<Text> items_;
};

#pragma once

#include <algorithm>
#include <string>
#include <string_view>

namespace kestrova {

// Byte tests and conversions for texts whose syntax is ASCII (numbers, header
// names, file formats). They ignore the locale and leave every byte from 0x80
// up as it is, so UTF-8 text passes through unchanged.

constexpr bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Space, tab, line feed, vertical tab, form feed or carriage return.
constexpr bool isAsciiSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

constexpr char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A UTF-8 byte of the form 10xxxxxx, which continues a character rather than
// starting one.
constexpr bool isUtf8Continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

inline bool isAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

inline bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return asciiLower(x) == asciiLower(y); });
}

inline std::string asciiUppercased(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), asciiUpper);
  return text;
}

}  // namespace kestrova

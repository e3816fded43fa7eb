#pragma once

// Text of a file quoted in a warning. Files come from anywhere: one long line must not flood
// the error stream.

#include <cstddef>
#include <string>
#include <string_view>

namespace Loader {

/// Longest quote, in bytes, before it is cut.
const std::size_t g_warning_echo_max = 80;

/// 'text' as a warning quotes it: its first g_warning_echo_max bytes followed by "..." when it
/// is longer (never cutting a UTF-8 character in two), otherwise unchanged.
inline std::string warning_echo(std::string_view text)
{
    if (text.size() <= g_warning_echo_max) return std::string(text);
    std::size_t n = g_warning_echo_max;
    // Back to the first byte of a multi-byte character (continuation bytes are 10xxxxxx; a
    // character has at most three), so that the quote stays readable.
    while (n > g_warning_echo_max - 3 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    return std::string(text.substr(0, n)) + "...";
}

/// warning_echo of 'a' followed by 'b', copying no more of them than the quote needs (a
/// statement can run over most of a file).
inline std::string warning_echo(std::string_view a, std::string_view b)
{
    // The quote looks at no byte past g_warning_echo_max.
    std::string text(a.substr(0, g_warning_echo_max + 1));
    text.append(b.substr(0, g_warning_echo_max + 1 - text.size()));
    return warning_echo(text);
}

} // namespace Loader

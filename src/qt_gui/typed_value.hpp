#pragma once

#include <list>

/// The number typed during a keyboard transform: digits, one decimal point and a leading minus,
/// kept as the characters typed, and a flag that asks for its reciprocal.
namespace Typed_value {

/// The longest text digits and the decimal point are still appended to.
const int g_max_chars = 20;

/// Edits the text by c: '-' removes a leading minus or puts one in front, '/' toggles the
/// reciprocal, a digit or '.' (not a second one) is appended while the text holds fewer than
/// g_max_chars characters. Any other character changes nothing.
void edit(std::list<char>& chars, bool& invert, char c);

/// The value of the text, read in the classic locale whatever the process locale is: an empty
/// text is 0, or 1 while scaling; a text without a number ("-", ".", "-.") is 0. With invert, the
/// reciprocal; undefined is set when that has no finite value (the reciprocal of 0).
float value(const std::list<char>& chars, bool invert, bool scaling, bool& undefined);

} // namespace Typed_value

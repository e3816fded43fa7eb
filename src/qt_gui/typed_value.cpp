/*
 * Keeps the number as raw characters during editing and parses the whole text again whenever the
 * value is asked for. Sign and reciprocal are toggles, so a second press restores the earlier
 * state.
 */
#include "qt_gui/typed_value.hpp"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>
#include <string>

namespace Typed_value {

void edit(std::list<char>& chars, bool& invert, char c)
{
    if (c == '-') {
        if (!chars.empty() && chars.front() == '-')
            chars.pop_front();
        else
            chars.push_front('-');
        return;
    }
    if (c == '/') {
        invert = !invert;
        return;
    }
    // Tested after the sign, so a text of 20 digits can still gain a minus and reach 21
    // characters.
    if (int(chars.size()) >= g_max_chars) return;
    if (c >= '0' && c <= '9') chars.push_back(c);
    if (c == '.' && std::find(chars.begin(), chars.end(), '.') == chars.end()) chars.push_back(c);
}

float value(const std::list<char>& chars, bool invert, bool scaling, bool& undefined)
{
    undefined = false;
    float v = scaling ? 1.f : 0.f;
    if (!chars.empty()) {
        // Qt sets the process locale from the environment: a decimal comma must not creep in.
        std::istringstream in(std::string(chars.begin(), chars.end()));
        in.imbue(std::locale::classic());
        v = 0.f;
        if (!(in >> v)) v = 0.f;
    }
    if (invert) {
        // "4" gives 0.25; an empty text gives 1 while scaling and otherwise divides by 0, which
        // sets undefined.
        v = 1.f / v;
        undefined = !std::isfinite(v);
    }
    return v;
}

} // namespace Typed_value

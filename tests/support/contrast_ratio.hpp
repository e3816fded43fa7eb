#pragma once

// How well text of one colour reads over another: the contrast ratio of two sRGB colours as the
// web's accessibility guidelines define it, from 1 (the same) to 21 (black on white). Normal text
// needs at least 4.5.

#include <QColor>

#include <algorithm>
#include <cmath>

inline double relative_luminance(QRgb c)
{
    auto linear = [](int v) {
        const double s = v / 255.;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(c)) + 0.7152 * linear(qGreen(c)) + 0.0722 * linear(qBlue(c));
}

inline double contrast_ratio(QRgb a, QRgb b)
{
    const double la = relative_luminance(a), lb = relative_luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

constexpr double g_readable_contrast = 4.5;

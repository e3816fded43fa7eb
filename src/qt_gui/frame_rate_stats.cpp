#include "qt_gui/frame_rate_stats.hpp"

namespace {

QString rate_text(double v)
{
    return QString::number(v, 'g', 6);
}

} // namespace

std::optional<QString> Frame_rate_stats::end_pass(qint64 elapsed_ms, const QSize* res)
{
    _elapsed += elapsed_ms;
    _count += 1;
    if (_count <= 9) return std::nullopt;

    // In floating point: ten passes within one millisecond give an infinite rate, not a fault.
    const double rate = double(_count) / (double(_elapsed) / 1000.);
    if (rate < _min) _min = rate;
    if (rate > _max) _max = rate;
    _nb_rates += 1;
    _sum += rate;

    QString text = rate_text(rate) + " fps " + "min: " + rate_text(_min) + " " +
                   "max: " + rate_text(_max) + " " + "avg: " + rate_text(_sum / _nb_rates) + " ";
    if (res) text += " res:" + QString::number(res->width()) + "x" + QString::number(res->height());

    if (_nb_rates > 19) {
        _nb_rates = 0;
        _sum = 0.;
        _min = start_min;
        _max = 0.;
    }
    _count = 0;
    _elapsed = 0;
    return text;
}

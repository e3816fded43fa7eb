#include "qt_gui/frame_rate_stats.hpp"

namespace {

QString rate_text(double v)
{
    return QString::number(v, 'g', 6);
}

} // namespace

std::optional<QString> Frame_rate_stats::end_pass(qint64 elapsed_ns, const QSize* res)
{
    _elapsed += elapsed_ns;
    _count += 1;
    if (_count <= 9) return std::nullopt;

    const int count = _count;
    const qint64 elapsed = _elapsed;
    _count = 0;
    _elapsed = 0;
    // A clock that saw no time gives no rate; an infinite one would stay in the maximum and the
    // mean until the next restart.
    if (elapsed <= 0) return std::nullopt;
    const double rate = double(count) / (double(elapsed) * 1e-9);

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
    return text;
}

#pragma once

#include <QSize>
#include <QString>

#include <optional>

/// Frame-rate statistics over the container's redraw passes: every tenth pass gives the status
/// text with the rate of those ten passes (passes per second of drawing time, the time between
/// passes left out) and the minimum, maximum and mean of the rates since the last restart. The
/// statistics restart after twenty texts.
class Frame_rate_stats
{
public:
    /// The minimum a restart begins with: the first rate after it is always below.
    static constexpr double start_min = 100000.;

    /// Records one pass that drew for elapsed_ns nanoseconds. On every tenth pass, returns the
    /// status text; res is the container's size when it has a current viewport, or null. Ten
    /// passes that took no measurable time give no rate: they post nothing and leave the
    /// minimum, maximum and mean as they were.
    std::optional<QString> end_pass(qint64 elapsed_ns, const QSize* res);

    /// Passes since the last text.
    int pass_count() const { return _count; }

private:
    int _count = 0;
    qint64 _elapsed = 0; ///< nanoseconds
    double _min = start_min;
    double _max = 0.;
    double _sum = 0.;
    int _nb_rates = 0;
};

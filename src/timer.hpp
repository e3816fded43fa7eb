#pragma once

// Processor-time stopwatch (all threads of the process, not wall-clock time).

#include <ctime>

class Timer
{
public:
    Timer() : _start(std::clock()), _elapsed(0.) {}

    void start() { _start = std::clock(); }
    /// Seconds since the last start or reset; the start is kept, so a later stop
    /// measures from the same point.
    void stop() { _elapsed = (double)(std::clock() - _start) / CLOCKS_PER_SEC; }
    void reset()
    {
        _elapsed = 0.;
        _start = std::clock();
    }
    /// Seconds measured by the last stop (0 after a reset).
    double get_value() const { return _elapsed; }

private:
    std::clock_t _start;
    double _elapsed;
};

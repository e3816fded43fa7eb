#pragma once

// A read-only file mapping that another program cuts short (truncate) raises SIGBUS on the
// first read past the new end, and so does a page the device fails to read; by default that
// ends the process. While a range is watched, the signal handler of this file instead maps
// zero pages over the range from the faulting page to its end and lets the read go on: the
// reader sees zeros there, runs to its end as on any other text, and asks tripped() before it
// keeps anything. Nothing jumps out of the reader, so no destructor is skipped. Faults outside
// every watched range go to the handler that was there before (or end the process as usual).

#include <cstddef>

namespace Loader {

class Bus_error_watch
{
public:
    /// Watches [begin, begin + size), a read-only mapping of whole pages from 'begin' on.
    /// Inactive (watching nothing) when every slot is taken or the handler can't be installed:
    /// the caller must then not read the mapping.
    Bus_error_watch(const void* begin, std::size_t size);
    /// Stops watching; the range must not be read afterwards (the caller unmaps it).
    ~Bus_error_watch();
    Bus_error_watch(const Bus_error_watch&) = delete;
    Bus_error_watch& operator=(const Bus_error_watch&) = delete;

    bool active() const { return _slot >= 0; }
    /// A read in the range faulted: part of it reads as zeros, whatever the file holds.
    bool tripped() const;

    /// How many ranges can be watched at once.
    static const int k_nb_slots = 64;

private:
    int _slot = -1;
};

} // namespace Loader

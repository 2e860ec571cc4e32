// The program's waits on the emulated keypad's line, checked against the
// bounds the program sets rather than against the time a quiet machine
// takes. The link sets a deadline, then gives each read what is left of it,
// rounded up to a millisecond: a busy machine makes a read begin later and
// be given less, never wait past the deadline.
#pragma once

#include "fakehid.h"

#include <algorithm>
#include <cstddef>

namespace waits {

constexpr long long Ms = 1000 * 1000;

// Whether read `r` waited `ms` counted from a moment after `fromNs`: it was
// given no more than `ms`, and what it was given ran until `ms` after
// `fromNs` at least.
inline bool waitedFrom(const fakehid::Read &r, long long fromNs, int ms)
{
    return r.timeoutMs >= 0 && r.timeoutMs <= ms && r.beginNs + r.timeoutMs * Ms >= fromNs + ms * Ms;
}

// The latest moment that any read of the log from number `first` on may
// have waited until: its time-out counted from the end of the read before
// it, or from `fromNs` (a moment before read `first` began) for the first.
// The program computed each time-out after that moment, so a deadline it
// kept lies less than a millisecond before this.
inline long long latestWaitEnd(size_t first, long long fromNs)
{
    const std::vector<fakehid::Read> &reads = fakehid::reads();
    long long latest = fromNs, from = fromNs;
    for (size_t i = first; i < reads.size(); ++i) {
        latest = std::max(latest, from + std::max(reads[i].timeoutMs, 0) * Ms);
        from = reads[i].endNs;
    }
    return latest;
}

// Whether every read from number `first` on ended its wait by `boundNs`
// (give or take the rounding up of its time-out).
inline bool keptBound(size_t first, long long fromNs, long long boundNs)
{
    return latestWaitEnd(first, fromNs) < boundNs + Ms;
}

// How long the waits of the reads from number `first` on could span, in ms:
// from the beginning of the first that waited to the latest moment one may
// have lasted until (see latestWaitEnd); 0 when none waited. Waits that
// share one bound of B ms span B at most, whatever else the program did
// between them.
inline long long waitSpanMs(size_t first, long long fromNs)
{
    const std::vector<fakehid::Read> &reads = fakehid::reads();
    for (size_t i = first; i < reads.size(); ++i) {
        if (reads[i].timeoutMs > 0)
            return (latestWaitEnd(first, fromNs) - reads[i].beginNs) / Ms;
    }
    return 0;
}

} // namespace waits

// The program's waits on the emulated keypad's line, checked against the
// bounds the program sets rather than against the time a quiet machine
// takes. The link sets a deadline, then gives each read what is left of it,
// rounded up to a millisecond: a busy machine makes a read begin later and
// be given less, never wait past the deadline.
#pragma once

#include "fakehid.h"

#include <algorithm>
#include <cstddef>
#include <limits>

namespace waits {

constexpr long long Ms = 1000 * 1000;

// Whether read `r` waited `ms` counted from a moment after `fromNs`: it was
// given no more than `ms`, and what it was given ran until `ms` after
// `fromNs` at least.
inline bool waitedFrom(const fakehid::Read &r, long long fromNs, int ms)
{
    return r.timeoutMs >= 0 && r.timeoutMs <= ms && r.beginNs + r.timeoutMs * Ms >= fromNs + ms * Ms;
}

// The latest moment that any read of the log from number `first` on waited
// until: the end of the time-out it was given, counted from the end of the
// read before it (or from `fromNs`, a moment before read `first` began), or
// `fromNs` when none waited. The program gave each time-out after that
// moment, as what was left of its deadline rounded up to a millisecond, so
// a deadline it kept lies less than a millisecond before this, however
// long a busy host held it up between giving a time-out and the read's
// call. A read given no time is no wait, however late it began; a read
// without a bound never ends.
inline long long latestWaitEnd(size_t first, long long fromNs)
{
    const std::vector<fakehid::Read> &reads = fakehid::reads();
    long long latest = fromNs;
    for (size_t i = first; i < reads.size(); ++i) {
        if (reads[i].timeoutMs < 0)
            return std::numeric_limits<long long>::max();
        const long long given = i == first ? fromNs : reads[i - 1].endNs;
        if (reads[i].timeoutMs > 0)
            latest = std::max(latest, given + reads[i].timeoutMs * Ms);
    }
    return latest;
}

// Whether every read from number `first` on ended its wait by `boundNs`
// (give or take the rounding up of its time-out).
inline bool keptBound(size_t first, long long fromNs, long long boundNs)
{
    return latestWaitEnd(first, fromNs) < boundNs + Ms;
}

// How long the waits of the reads from number `first` on spanned, in ms:
// from the beginning of the first that waited to the latest end of one (see
// latestWaitEnd); 0 when none waited. Waits that share one bound of B ms
// span B at most, whatever else the program did between them.
inline long long waitSpanMs(size_t first, long long fromNs)
{
    const std::vector<fakehid::Read> &reads = fakehid::reads();
    for (size_t i = first; i < reads.size(); ++i) {
        if (reads[i].timeoutMs > 0)
            return (latestWaitEnd(first, fromNs) - reads[i].beginNs) / Ms;
    }
    return 0;
}

// Whether the keypad's reply number `n` (counted as for replyDelayMs) missed
// the read that waited for it: the first read of the log from number
// `first` on that began with it next on the line returned nothing, or no
// read got that far. A reply paused past its wait is still taken in time by
// a read that a busy host began late, so a test that pauses one decides
// from this whether the wait ran out.
inline bool missedItsWait(int n, size_t first = 0)
{
    const std::vector<fakehid::Read> &reads = fakehid::reads();
    for (size_t i = first; i < reads.size(); ++i) {
        if (reads[i].next == n)
            return reads[i].result == 0;
    }
    return true;
}

} // namespace waits

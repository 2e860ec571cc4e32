// The emulated keypad behind the hidapi C API (see fakehid.h).
#include "fakehid.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <list>
#include <memory>
#include <thread>

using Clock = std::chrono::steady_clock;

// An input report on its way to the host: readable once `arrives` is past.
struct Input_Report
{
    // Input report bytes exactly as the keypad sent them, of any length a reply rule chose;
    // readReply copies at most the caller's buffer length and drops the rest.
    std::vector<unsigned char> bytes;
    Clock::time_point arrives;
    int reply; // the keypad's number for it (see Read::next), -1: none
};

// The object behind every hid_device pointer: it ties a handle to one keypad and keeps that
// handle's own queue of input reports in the order transmit put them on the line.
struct hid_device_
{
    // Set to null by reset(), so alive() must test it before any dereference.
    fakehid::Keypad *keypad;
    // The keypad's incarnation when the handle was opened; unplug() bumps the keypad's count, so
    // this handle stays dead even after replug().
    int incarnation;
    bool closed;
    // FIFO of reports not read yet; each report's arrival time is no earlier than the one before
    // it, because transmit always starts from lastArrival.
    std::deque<Input_Report> replies;
    // Starts at the clock's epoch, so a handle's first report is timed from its request alone.
    Clock::time_point lastArrival; // of the last report queued
};

namespace fakehid {
namespace {

// Process-wide fake state; every C entry point and every test helper reaches it through state().
struct State
{
    // A std::list, so the reference plug() returns stays valid while more keypads are plugged.
    std::list<Keypad> keypads;
    // Never freed: a window may still hold a handle across reset(); it then
    // talks to no keypad instead of to freed memory.
    std::list<std::unique_ptr<hid_device_>> handles;
    std::vector<Report> writes;
    std::vector<Read> reads;
    // Asked by hid_write with the write's index and bytes; true makes that write fail.
    std::function<bool(int, const std::vector<unsigned char> &)> failRule;
    std::wstring errorText = L"Broken pipe: the keypad did not take the report";
    Calls calls;
    int nextId = 1;
    int writeCount = 0; // every hid_write since reset(), unlike writes
    // When false, reads that nothing will answer return 0 without sleeping.
    bool realTimeWaits = true;
    std::function<int()> readNote;
    // One-shot: hid_write sleeps this long once, then clears it.
    int stallAfterWriteMs = 0;
    std::function<void(const std::string &)> trace;
};

State &state()
{
    // A function-local static is built on first use, so the C functions work whenever the program
    // first calls them.
    static State s;
    return s;
}

void traceLine(const std::string &line)
{
    if (state().trace)
        state().trace(line);
}

// Linear search. nextId is never reset, so a path from before reset() finds no keypad here.
Keypad *keypadById(int id)
{
    for (Keypad &k : state().keypads)
        if (k.id == id)
            return &k;
    return nullptr;
}

// A handle can talk to its keypad only while the keypad is the same
// plugged-in incarnation it was opened on.
bool alive(const hid_device_ *dev)
{
    // The order matters: a null handle or a null keypad (after reset) is rejected before the
    // keypad is dereferenced.
    return dev && !dev->closed && dev->keypad && dev->keypad->isPlugged && dev->keypad->incarnation == dev->incarnation;
}

// Turns a nowNs() count back into a time point; this is valid because both use steady_clock's
// epoch.
Clock::time_point timeAt(long long ns) { return Clock::time_point(std::chrono::nanoseconds(ns)); }

// Lays the host's grid of polls as the first report is written to the
// keypad since it was plugged in.
void layGrid(Keypad &k)
{
    // Only one grid per plug-in: unplug() sets gridOriginNs to 0, and the next write lays a fresh
    // grid.
    if (k.gridOriginNs != 0)
        return;
    // A phase outside 1..intervalMs falls back to a whole interval. Example: intervalMs 8 with
    // gridPhaseMs -1 gives 8 ms, 3 gives 3 ms, and 12 gives 8 ms.
    const int phase = k.gridPhaseMs > 0 && k.gridPhaseMs <= k.intervalMs ? k.gridPhaseMs : k.intervalMs;
    k.gridOriginNs = nowNs() + phase * 1000000LL;
}

// Puts a report on the line: it arrives at the first poll after `from` and
// `pauseMs` more, and a whole interval after the report before it at the
// soonest.
void transmit(hid_device_ *dev, std::vector<unsigned char> bytes, Clock::time_point from, int pauseMs, int reply)
{
    const Keypad &k = *dev->keypad;
    const Clock::duration pause = std::chrono::milliseconds(pauseMs);
    Clock::time_point arrives;
    if (k.intervalMs == 0) {
        arrives = std::max(from, dev->lastArrival) + pause;
    } else {
        const Clock::duration interval = std::chrono::milliseconds(k.intervalMs);
        // The 1 ns less lets the next report take the poll exactly one interval after the last
        // one. nextPollNs returns the first poll strictly after its argument, so without it a
        // report arriving at poll P would skip to P+2 intervals instead of P+1.
        const Clock::time_point ready = std::max(from + pause, dev->lastArrival + interval + pause - Clock::duration(1));
        arrives = timeAt(k.nextPollNs(std::chrono::duration_cast<std::chrono::nanoseconds>(ready.time_since_epoch()).count()));
    }
    // Later reports queue behind this one, whatever their own `from` is.
    dev->lastArrival = arrives;
    dev->replies.push_back({std::move(bytes), arrives, reply});
}

// Sends a reply as the keypad does: after the reports it sends on its own
// before it, through its reply rule, paused, duplicated or dropped.
void sendReply(hid_device_ *dev, std::vector<unsigned char> reply)
{
    Keypad &k = *dev->keypad;
    // The number is taken before the reply is dropped or filtered, so dropped replies and
    // rule-swallowed ones still use up a number.
    const int number = k.repliesSent++;
    // Only the first report transmitted gets the pause (see the loop below). Each later report is
    // timed from lastArrival, so it is delayed along with it.
    int pause = k.replyDelayMs ? k.replyDelayMs(number) : 0;
    const Clock::time_point now = Clock::now();

    std::vector<std::vector<unsigned char>> out;
    // Stays at this value when the reply is dropped or the rule returns nothing, so no report on
    // the line carries this reply's number.
    size_t numbered = size_t(-1); // the one that carries the reply's number
    // The keypad's own reports due before this reply (or after an earlier one).
    auto ownReports = [&](bool after) {
        auto own = k.ownReports.begin();
        while (own != k.ownReports.end()) {
            // Reports pinned to an earlier number go out now whatever their afterReply flag, so
            // one whose reply was passed is never stranded. Those for this number go out in the
            // pass that matches their flag.
            if (own->reply < number || (own->reply == number && own->afterReply == after)) {
                out.push_back(std::move(own->bytes));
                // erase yields the next element, and the report is removed so it is sent only
                // once.
                own = k.ownReports.erase(own);
            } else {
                ++own;
            }
        }
    };
    ownReports(false);
    // A dropped reply sends neither the reply nor its duplicate, but the keypad's own reports
    // placed after it still go out.
    if (number != k.dropReply) {
        const size_t before = out.size();
        if (k.replyRule) {
            // The rule receives a copy of the reply; the original is kept here for a duplicate.
            for (std::vector<unsigned char> &r : k.replyRule(k, reply))
                out.push_back(std::move(r));
        } else {
            out.push_back(reply);
        }
        if (out.size() > before) // a rule's first report stands for the reply
            numbered = before;
        // Own reports placed after the reply fall between it and its copy.
        ownReports(true);
        // The copy is sent at a later index than the numbered one, so it is logged with -1.
        if (number == k.duplicateReply)
            out.push_back(std::move(reply));
    } else {
        ownReports(true);
    }
    for (size_t i = 0; i < out.size(); ++i) {
        // Every report uses the same `from`. The spacing between them comes from transmit chaining
        // on lastArrival.
        transmit(dev, std::move(out[i]), now, pause, i == numbered ? number : -1);
        pause = 0;
    }
}

std::vector<unsigned char> newReply(unsigned char command)
{
    // A 64-byte input report: report id 3, the command echoed, then zeros.
    std::vector<unsigned char> r(64, 0);
    r[0] = 0x03;
    r[1] = command;
    return r;
}

void queueRecordReply(hid_device_ *dev, const Keypad &k, int layer, int key)
{
    std::vector<unsigned char> r = newReply(0xFA);
    // Keys reach up to 15+3×knobs, which can pass 59. Such a key still gets a reply, but with a
    // zero payload.
    if (key < kRecords) {
        const int count = k.isNewer() ? 59 : 49; // record bytes 1..59 or 1..49
        // Record byte 1 onward lands at reply byte 2. 59 bytes fill reply bytes 2..60 of the 64.
        memcpy(&r[2], &k.records[layer][key][1], count);
    }
    sendReply(dev, r);
}

// A null or already closed handle: the real library would crash or worse.
bool misused(const hid_device_ *dev)
{
    // Counted so tests can see the misuse; callers then fail without touching the handle.
    if (dev && !dev->closed)
        return false;
    ++state().calls.badHandleUses;
    return true;
}

// Applies one output report (report id in byte 0) to the keypad.
void receive(hid_device_ *dev, const unsigned char *d, size_t n)
{
    Keypad &k = *dev->keypad;
    // Zero-filled: a short write reads as zeros past its end, and a longer one is cut to 65 bytes.
    // Byte 0, the report id, is never checked.
    unsigned char m[65] = {};
    memcpy(m, d, n < 65 ? n : 65);

    // The order of the branches matters. FA B0 must match before the general FA, and FD FE FF
    // before the general FD record write. FE B0 on a newer keypad must match before the
    // older-keypad fallback.
    if (m[1] == 0xFB && m[2] == 0xFB && m[3] == 0xFB) {
        if (k.answersModel) {
            std::vector<unsigned char> r = newReply(0xFB);
            r[2] = k.keyCount;
            r[3] = k.knobCount;
            r[4] = k.variant;
            sendReply(dev, r);
        }
    } else if (m[1] == 0xFA && m[2] == 0xB0) {
        // Here layers count from 0, unlike layer reads and record writes, which count from 1.
        const int layer = m[3];
        if (layer < kLayers) {
            std::vector<unsigned char> r = newReply(0xFA);
            r[2] = k.ledMode[layer];
            memcpy(&r[3], k.ledColors[layer], 48);
            sendReply(dev, r);
        }
    } else if (m[1] == 0xFA) {
        // m[4] = 0 gives -1 and is rejected.
        const int count = m[2], knobs = m[3], layer = m[4] - 1;
        if (layer >= 0 && layer < kLayers) {
            // Example: n 12, m 2 queues replies for keys 1..12 and then 16..21, 18 in all.
            for (int key = 1; key <= count; ++key)
                queueRecordReply(dev, k, layer, key);
            for (int key = 16; key <= 15 + 3 * knobs; ++key)
                queueRecordReply(dev, k, layer, key);
        }
    } else if (m[1] == 0xFD && m[2] == 0xFE && m[3] == 0xFF) {
        // A save is counted even when nothing is pending.
        ++k.saveCount;
        for (const Keypad::Record_Write &w : k.uncommitted)
            memcpy(k.records[w.layer][w.key], w.bytes.data(), kRecordBytes);
        k.uncommitted.clear();
    } else if (m[1] == 0xFE && m[2] == 0xB0 && k.isNewer()) {
        const int layer = m[3];
        if (layer < kLayers) {
            k.ledMode[layer] = m[4];
            memcpy(k.ledColors[layer], &m[5], 48);
        }
    } else if (m[1] == 0xFD || (m[1] == 0xFE && m[2] == 0xB0)) {
        // An older keypad's FE B0 becomes record 0. Bytes m[1..64] are stored, so its byte 0 is
        // FE.
        const int key = m[1] == 0xFD ? m[2] : 0;
        const int layer = m[3] - 1;
        if (layer >= 0 && layer < kLayers && key < kRecords) {
            if (k.commitsOnSave)
                k.uncommitted.push_back({layer, key, std::vector<unsigned char>(&m[1], &m[1] + kRecordBytes)});
            else
                memcpy(k.records[layer][key], &m[1], kRecordBytes);
        }
    } else if (m[1] == 0xEF && m[2] == 0xEF) {
        ++k.upgradeRequests;
    } else if (m[1] == 0xFC && m[2] == 0xFC) {
        k.setModel(m[3], m[4], m[5]);
    }
}

// Waits, as the read would, for a report to arrive within timeoutMs (-1: no
// bound); true when it did.
bool arrivesWithin(const Input_Report &report, int timeoutMs)
{
    const Clock::time_point now = Clock::now();
    // Already arrived: the read takes it without sleeping.
    if (report.arrives <= now)
        return true;
    if (timeoutMs == 0)
        return false;
    // The report arrives too late for this read: sleep the full time-out, leave the report queued,
    // and report nothing.
    if (timeoutMs > 0 && report.arrives > now + std::chrono::milliseconds(timeoutMs)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
        return false;
    }
    // Reached for a -1 (unbounded) time-out and for a report due within the time-out.
    std::this_thread::sleep_until(report.arrives);
    return true;
}

// A read that no report will answer: the real library waits it out.
void waitInVain(int timeoutMs)
{
    // Only positive time-outs sleep here. A blocking read (-1) with nothing queued returns 0 at
    // once.
    if (timeoutMs > 0 && state().realTimeWaits)
        std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
}

int readReply(hid_device_ *dev, unsigned char *data, size_t length, int timeoutMs)
{
    const long long begin = nowNs();
    const int note = state().readNote ? state().readNote() : 0;
    // Taken before any wait, so the log shows what the read was waiting for even when it times
    // out.
    const int next = alive(dev) && !dev->replies.empty() ? dev->replies.front().reply : -1;
    int result;
    if (misused(dev) || !alive(dev)) {
        result = -1;
    } else if (dev->replies.empty() || dev->keypad->repliesBeforeSilence == 0) {
        waitInVain(timeoutMs);
        result = 0; // nothing arrives within the time-out
    } else if (!arrivesWithin(dev->replies.front(), timeoutMs)) {
        result = 0;
    } else {
        std::vector<unsigned char> r = std::move(dev->replies.front().bytes);
        dev->replies.pop_front();
        if (dev->keypad->repliesBeforeSilence > 0)
            --dev->keypad->repliesBeforeSilence;
        // A buffer shorter than the report gets a truncated copy; the rest is gone, since the
        // report was already popped.
        const size_t count = length < r.size() ? length : r.size();
        if (count) // an empty reply has no bytes to copy
            memcpy(data, r.data(), count);
        result = int(count);
    }
    // Every read is logged, failed and empty ones included. The trace shows only reads with a
    // nonzero result, -1 among them.
    state().reads.push_back({timeoutMs, result, begin, nowNs(), note, next});
    if (result != 0)
        traceLine("read " + std::to_string(result));
    return result;
}

} // namespace

long long nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}

unsigned char Keypad::patternByte(unsigned char seed, int layer, int key, int i)
{
    // The cast wraps the sum mod 256, so tests can recompute expected bytes. Example: seed 7,
    // layer 0, key 1, i 3 gives 217+0+13+21+1 = 252.
    return static_cast<unsigned char>(seed * 31 + layer * 71 + key * 13 + i * 7 + 1);
}

void Keypad::fillPattern(unsigned char seed)
{
    for (int layer = 0; layer < kLayers; ++layer) {
        for (int key = 0; key < kRecords; ++key) {
            unsigned char *rec = records[layer][key];
            for (int i = 0; i < kRecordBytes; ++i)
                rec[i] = patternByte(seed, layer, key, i);
            // A header overwrites bytes 0..2, so each record reads as a record write for its own
            // key and layer.
            rec[0] = 0xFD;
            rec[1] = static_cast<unsigned char>(key);
            rec[2] = static_cast<unsigned char>(layer + 1);
        }
        // Modes cycle through 0..5.
        ledMode[layer] = static_cast<unsigned char>((seed + layer) % 6);
        for (int c = 0; c < 48; ++c)
            ledColors[layer][c] = static_cast<unsigned char>(seed * 17 + layer * 48 + c * 5);
    }
}

void Keypad::sendOwnReport(std::vector<unsigned char> report, int beforeReply, bool afterReply)
{
    // Held until sendReply reaches reply number beforeReply, or any later number.
    ownReports.push_back({beforeReply, afterReply, std::move(report)});
}

void Keypad::tapKey(int beforeReply, int taps, bool afterReply)
{
    for (int i = 0; i < taps; ++i) {
        // Press and release share a placement, so they go out in this order.
        sendOwnReport(keyboardReport(), beforeReply, afterReply);
        sendOwnReport(keyboardReport(true), beforeReply, afterReply);
    }
}

std::vector<unsigned char> keyboardReport(bool released)
{
    return {0x01, 0x00, 0x00, static_cast<unsigned char>(released ? 0x00 : 0x04), 0x00, 0x00, 0x00, 0x00, 0x00};
}
std::vector<unsigned char> consumerReport() { return {0x02, 0xE9, 0x00}; }

void Keypad::unplug(bool keepsPower)
{
    // Handles die through the incarnation bump. repliesSent and ownReports are kept.
    isPlugged = false;
    if (!keepsPower)
        uncommitted.clear();
    ++incarnation;
    gridOriginNs = 0;
}

long long Keypad::nextPollNs(long long ns) const
{
    // transmit calls this only when intervalMs is nonzero, after hid_write has laid the grid.
    if (gridOriginNs == 0 || intervalMs <= 0)
        return 0;
    const long long interval = intervalMs * 1000000LL;
    // Polls before the origin are a whole number of intervals before it too.
    const long long since = ns - gridOriginNs;
    // The first poll strictly after ns. Example: interval 8 ms, ns 9 ms before the origin: (9 ms −
    // 1 ns)/8 ms = 1, giving −1 polls, so the poll is 8 ms before the origin. At ns equal to the
    // origin, the result is origin + 8 ms.
    const long long polls = since >= 0 ? since / interval + 1 : -((-since - 1) / interval);
    return gridOriginNs + polls * interval;
}

// The incarnation is left as it is, so handles opened before the unplug stay dead.
void Keypad::replug() { isPlugged = true; }

std::string Keypad::pathOf(int interfaceNumber) const
{
    // hid_open_path parses this format back with sscanf.
    return "fakehid:" + std::to_string(id) + ":" + std::to_string(interfaceNumber);
}

void reset()
{
    State &s = state();
    // Handles are detached before the keypads are destroyed, so no handle points at a freed
    // Keypad. The handles stay allocated and then fail alive().
    for (auto &h : s.handles)
        h->keypad = nullptr;
    s.keypads.clear();
    s.writes.clear();
    s.reads.clear();
    s.failRule = nullptr;
    s.errorText = L"Broken pipe: the keypad did not take the report";
    s.calls = Calls();
    // Indices for failWrites count from 0 again. nextId is kept, so ids are never reused.
    s.writeCount = 0;
    s.realTimeWaits = true;
    s.readNote = nullptr;
    s.stallAfterWriteMs = 0;
    s.trace = nullptr;
}

Keypad &plug(unsigned short vendorId, unsigned short productId)
{
    State &s = state();
    s.keypads.emplace_back();
    Keypad &k = s.keypads.back();
    k.vendorId = vendorId;
    k.productId = productId;
    k.id = s.nextId++;
    return k;
}

const std::vector<Report> &writes() { return state().writes; }

std::vector<Report> sentReports()
{
    std::vector<Report> sent;
    for (const Report &r : state().writes)
        if (r.result >= 0)
            sent.push_back(r);
    return sent;
}

void clearWrites() { state().writes.clear(); }
const std::vector<Read> &reads() { return state().reads; }
void clearReads() { state().reads.clear(); }

void failWrites(std::function<bool(int, const std::vector<unsigned char> &)> which)
{
    state().failRule = std::move(which);
}

void failWritesAfter(int skip, int count)
{
    // skip counts from the write count at call time. Example: writeCount 5, skip 2, count 1 makes
    // index 7 fail.
    const int first = state().writeCount + skip;
    failWrites([first, count](int index, const std::vector<unsigned char> &) {
        return index >= first && index < first + count;
    });
}

void setErrorText(const std::wstring &text) { state().errorText = text; }
void setRealTimeWaits(bool on) { state().realTimeWaits = on; }
void setReadNote(std::function<int()> note) { state().readNote = std::move(note); }
void stallAfterNextWrite(int ms) { state().stallAfterWriteMs = ms; }
void setTrace(std::function<void(const std::string &)> trace) { state().trace = std::move(trace); }
const Calls &calls() { return state().calls; }

} // namespace fakehid

using fakehid::state;

extern "C" {

int hid_init(void) { return 0; }

int hid_exit(void)
{
    ++state().calls.exits;
    return 0;
}

struct hid_device_info *hid_enumerate(unsigned short vendor_id, unsigned short product_id)
{
    fakehid::State &s = state();
    ++s.calls.enumerate;
    fakehid::traceLine("enumerate");
    hid_device_info *head = nullptr;
    // Appending through the tail keeps the entries in keypad order, and within a keypad in
    // interface order.
    hid_device_info **tail = &head;
    for (const fakehid::Keypad &k : s.keypads) {
        // A zero vendor or product id matches any, so 0:0 lists every plugged keypad.
        if (!k.isPlugged || (vendor_id && k.vendorId != vendor_id) || (product_id && k.productId != product_id))
            continue;
        for (int iface : k.interfaces) {
            // calloc zeroes the fields left unset, including next and the strings.
            // hid_free_enumeration releases the entries with free.
            auto *info = static_cast<hid_device_info *>(calloc(1, sizeof(hid_device_info)));
            info->path = strdup(k.pathOf(iface).c_str());
            info->vendor_id = k.vendorId;
            info->product_id = k.productId;
            info->interface_number = iface;
            info->bus_type = HID_API_BUS_USB;
            *tail = info;
            tail = &info->next;
        }
    }
    // Only a non-empty list is counted, matching hid_free_enumeration, which decrements only for a
    // non-null list.
    if (head)
        ++s.calls.enumerationsLive;
    return head;
}

void hid_free_enumeration(struct hid_device_info *devs)
{
    if (devs)
        --state().calls.enumerationsLive;
    while (devs) {
        hid_device_info *next = devs->next;
        free(devs->path);
        free(devs);
        devs = next;
    }
}

// Opening by ids always fails; only path opens reach a keypad.
hid_device *hid_open(unsigned short, unsigned short, const wchar_t *) { return nullptr; }

hid_device *hid_open_path(const char *path)
{
    fakehid::State &s = state();
    int id = 0, iface = 0;
    fakehid::Keypad *k = nullptr;
    if (path && sscanf(path, "fakehid:%d:%d", &id, &iface) == 2)
        k = fakehid::keypadById(id);
    fakehid::traceLine(std::string("open ") + (path ? path : "(null)"));
    // A malformed path, an unknown id, an unplugged keypad and openFails all count as failed
    // opens.
    if (!k || !k->isPlugged || k->openFails) {
        ++s.calls.openFailures;
        return nullptr;
    }
    // The handle records the keypad's current incarnation and is owned by State until the process
    // ends.
    s.handles.push_back(std::unique_ptr<hid_device_>(new hid_device_{k, k->incarnation, false, {}, {}}));
    ++s.calls.opens;
    ++s.calls.openHandles;
    s.calls.lastOpenedPath = path;
    return s.handles.back().get();
}

int hid_write(hid_device *dev, const unsigned char *data, size_t length)
{
    fakehid::State &s = state();
    const long long at = fakehid::nowNs();
    // The index is consumed even by misused or failing writes, so failWrites indices count every
    // call.
    const int index = s.writeCount++;
    std::vector<unsigned char> bytes(data, data + length);
    // Counted before this write's own replies are queued.
    const int unread = dev && !dev->closed ? int(dev->replies.size()) : 0;
    int result;
    // Short-circuit: failRule is consulted only for live handles, though their index still
    // advances.
    if (fakehid::misused(dev) || !fakehid::alive(dev) || (s.failRule && s.failRule(index, bytes))) {
        result = -1;
    } else {
        // Laid before receive, so the replies to this very write land on the new grid.
        fakehid::layGrid(*dev->keypad);
        fakehid::receive(dev, data, length);
        result = int(length);
    }
    s.writes.push_back({bytes, result, dev && dev->keypad ? dev->keypad->id : -1, unread, at});
    if (s.trace) {
        static const char hex[] = "0123456789ABCDEF";
        std::string line = "write";
        for (unsigned char b : bytes) {
            line += ' ';
            line += hex[b >> 4];
            line += hex[b & 15];
        }
        s.trace(line);
    }
    // Runs after logging and tracing, so the write's logged time is before the stall.
    if (s.stallAfterWriteMs > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(s.stallAfterWriteMs));
        s.stallAfterWriteMs = 0;
    }
    return result;
}

int hid_read_timeout(hid_device *dev, unsigned char *data, size_t length, int milliseconds)
{
    return fakehid::readReply(dev, data, length, milliseconds);
}

int hid_read(hid_device *dev, unsigned char *data, size_t length)
{
    return fakehid::readReply(dev, data, length, -1);
}

int hid_set_nonblocking(hid_device *dev, int nonblock)
{
    if (fakehid::misused(dev))
        return -1;
    // Only counted; reads behave the same either way.
    if (nonblock)
        ++state().calls.nonblockingOn;
    return 0;
}

// Feature reports are always refused, on any handle.
int hid_send_feature_report(hid_device *, const unsigned char *, size_t) { return -1; }
int hid_get_feature_report(hid_device *, unsigned char *, size_t) { return -1; }

void hid_close(hid_device *dev)
{
    fakehid::State &s = state();
    if (fakehid::misused(dev))
        return;
    ++s.calls.closes;
    --s.calls.openHandles;
    fakehid::traceLine("close");
    dev->closed = true; // its memory stays, so late use is caught
}

// The same text for every handle, null included.
const wchar_t *hid_error(hid_device *) { return state().errorText.c_str(); }

} // extern "C"

// The emulated keypad that stands behind the hidapi C API in tests.
//
// The test build links this library in place of the system hidapi; the
// program under test calls hid_enumerate, hid_open_path, hid_write,
// hid_read_timeout ... as usual and talks to the keypads plugged in here.
//
// Typical use:
//
//     fakehid::reset();                          // no keypads, empty logs
//     fakehid::Keypad &kp = fakehid::plug();     // 0x1189:0x8840, interface 0
//     kp.setModel(12, 2, 10);                    // newer generation (variant >= 10)
//     kp.fillPattern(7);                         // recognisable stored records
//     ... drive the window ...
//     QCOMPARE(fakehid::writes().size(), 4);     // output reports on the wire
//     fakehid::writes()[0].bytes                 // 65 bytes, report id first
//
// What the keypad does with a 65-byte output report (byte 0 = report id 3):
//   03 FB FB FB          model query: one reply [2] keys [3] knobs [4] variant
//                        (no reply when answersModel is false)
//   03 FA n m L          layer read of layer L (1..3): one reply per record
//                        1..n, then one per record 16..15+3m; reply [2..]
//                        holds record bytes 1..59 (newer) or 1..49 (older)
//   03 FA B0 L           LED read of layer L (0..2): [2] mode, [3..50] colours
//   03 FD FE FF          save command (counted in saveCount)
//   03 FD k L ...        record write: bytes 1..64 kept as record k of layer L
//                        (at the next save command when commitsOnSave)
//   03 FE B0 ...         newer keypads: LED write of layer [3] (0..2), mode [4],
//                        48 colour bytes [5..52]; older keypads: an ordinary
//                        record write (record 0 of layer [3], 1..3)
//   03 EF EF             upgrade request (counted in upgradeRequests)
//   03 FC FC K N v       sets the model
// Every reply is a 64-byte input report: [0] = 3, [1] = the command byte,
// unless replyRule changes it. Several keypads may share their ids; each has
// paths of its own.
// Nothing else is answered. Reports arrive in real time and in order, as
// USB brings them: the host polls the keypad on a fixed grid of intervalMs
// (see gridPhaseMs), and a report the keypad has ready goes out at the next
// poll. So a request's first reply comes anywhere from a fraction of an
// interval to a whole one after the request, each report after it one
// interval after the one before, and a reply too many a frame after the
// last reply asked for. replyDelayMs pauses before a reply, which delays
// every report behind it too. A read with a time-out sleeps until
// the next report arrives or the time-out runs out; a 0-ms read does not
// see a report that has not arrived yet. A read that nothing will answer
// takes its whole time-out (see setRealTimeWaits).
#pragma once

#include <hidapi/hidapi.h>

#include <functional>
#include <string>
#include <vector>

namespace fakehid {

constexpr int kLayers = 3;
constexpr int kRecords = 60;
constexpr int kRecordBytes = 64; // record bytes 0..63 as they travel on the wire

struct Keypad
{
    // Identity. One enumeration entry per interface number, in this order.
    unsigned short vendorId = 0x1189;
    unsigned short productId = 0x8840;
    std::vector<int> interfaces{0};

    // Model reported to the model query; variant 10 or more = newer generation.
    unsigned char keyCount = 15, knobCount = 3, variant = 0;
    bool answersModel = true;

    // Stored configuration. records[L][k] holds record k of layer L (0..2),
    // bytes 0..63 exactly as the last record write carried them.
    unsigned char records[kLayers][kRecords][kRecordBytes] = {};
    unsigned char ledMode[kLayers] = {};
    unsigned char ledColors[kLayers][48] = {};

    // Behaviour switches.
    bool openFails = false;      // hid_open_path returns null for this keypad
    int repliesBeforeSilence = -1; // >= 0: this many more replies, then none
    // A hostile keypad: each reply the keypad would send passes through this
    // rule, which returns the replies actually sent in its place: none (a
    // missing reply), several (extra replies), of any length and content.
    // The rule may also unplug or replug the keypad.
    std::function<std::vector<std::vector<unsigned char>>(Keypad &, std::vector<unsigned char> reply)> replyRule;
    // The keypad's pace: the host polls it every this many ms, and every
    // report it sends takes a poll of its own, the first after the request
    // that asks for it and after the report before it. 0: every reply of a
    // request at once.
    int intervalMs = 1;
    // Where the polls fall. The grid is laid as the first report is written
    // to the keypad once plugged in: that request's first reply comes this
    // many ms after it (1..intervalMs), and every poll after it a whole
    // number of intervals later, so later requests meet the grid at whatever
    // phase the program's timing gives them. -1 (the default): a whole
    // interval, the latest a first reply can come.
    int gridPhaseMs = -1;
    // The first poll of the grid after `ns` (see nowNs); 0 while no grid is
    // laid or intervalMs is 0.
    long long nextPollNs(long long ns) const;
    // A pause of this many ms before reply n (counted from 0 since plugged,
    // in the order the keypad sends them); the reports behind it are delayed
    // with it. Null: none.
    std::function<int(int n)> replyDelayMs;
    // Reply number n (counted as for replyDelayMs) is sent twice, the copy in
    // a frame of its own right after it; -1: none.
    int duplicateReply = -1;
    // Reply number n is never sent; -1: none.
    int dropReply = -1;
    // Queues a report the keypad sends on its own (a key pressed or a knob
    // turned: see keyboardReport, consumerReport) in a frame of its own, just
    // before its reply number n; with afterReply, just after it instead
    // (between reply n and its copy when duplicateReply sends one).
    void sendOwnReport(std::vector<unsigned char> report, int beforeReply, bool afterReply = false);
    // A key tapped `taps` times: a press and a release for each, every
    // report in a frame of its own, placed as sendOwnReport places them.
    void tapKey(int beforeReply, int taps = 1, bool afterReply = false);

    // A keypad that keeps each record write pending until the next save
    // command stores it, and loses the writes still pending when it is
    // unplugged (it restarts). false: a record write is stored at once.
    bool commitsOnSave = false;
    struct Record_Write
    {
        int layer, key;
        std::vector<unsigned char> bytes; // record bytes 0..63
    };
    std::vector<Record_Write> uncommitted;

    // What the keypad has been asked to do.
    int saveCount = 0;
    int upgradeRequests = 0;

    bool isNewer() const { return variant >= 10; }
    void setModel(unsigned char keys, unsigned char knobs, unsigned char v)
    {
        keyCount = keys;
        knobCount = knobs;
        variant = v;
    }
    unsigned char *record(int layer, int key) { return records[layer][key]; }
    // Fills every record, LED mode and colour with bytes derived from seed,
    // layer, key and position, with a proper header (FD, key, layer + 1).
    void fillPattern(unsigned char seed);
    // Byte i of record (layer, key) as fillPattern(seed) writes it.
    static unsigned char patternByte(unsigned char seed, int layer, int key, int i);

    // Vanishes from enumeration; open handles fail from now on; uncommitted
    // writes are lost, unless the keypad keeps its power (a loose cable
    // that misses an enumeration, a host that gave up on a handle).
    void unplug(bool keepsPower = false);
    void replug(); // enumerates again; old handles stay dead; a new grid

    // Path of the enumeration entry of an interface.
    std::string pathOf(int interfaceNumber) const;

    int repliesSent = 0; // replies sent since plugged: the next reply's number
    struct Own_Report
    {
        int reply;       // sent before this reply, or after it
        bool afterReply;
        std::vector<unsigned char> bytes;
    };
    std::vector<Own_Report> ownReports;

    long long gridOriginNs = 0; // a poll of the grid; 0: none laid yet
    int id = 0;          // set by plug()
    int incarnation = 0; // grows with every unplug
    bool isPlugged = true;
};

// Input reports a keypad sends when it is used: a keyboard report of 9
// bytes with its report id (key A down; released: every key up), a consumer
// report of 3 (volume up, a knob turned).
std::vector<unsigned char> keyboardReport(bool released = false);
std::vector<unsigned char> consumerReport();

// The times in the logs below, in ns of the monotonic clock that the
// program's deadlines (QDeadlineTimer, QElapsedTimer) count on too.
long long nowNs();

// One output report as the program wrote it.
struct Report
{
    std::vector<unsigned char> bytes; // exactly as passed to hid_write
    int result;                       // what hid_write returned
    int keypadId;                     // -1 for a null or unknown handle
    int unread;                       // reports the keypad had sent that were not read yet
    long long atNs;                   // when hid_write was called
};

// One read call.
struct Read
{
    int timeoutMs; // -1: hid_read (blocking)
    int result;
    long long beginNs, endNs; // when the call began and when it returned
    int note;                 // what the read note gave as it began (see setReadNote)
    // The keypad's number (counted as for replyDelayMs) of the reply next
    // on the line as the read began, whether it had arrived or not: the
    // reply the read waited for. -1: none, or a report the keypad sent
    // besides its replies (its own, a copy, a rule's extra ones).
    int next;
};

// Removes every keypad, empties the logs, clears failure rules and counters.
void reset();

// Plugs a new keypad in (0x1189:0x8840 with interface 0 unless changed) and
// returns it; the reference stays valid until reset().
Keypad &plug(unsigned short vendorId = 0x1189, unsigned short productId = 0x8840);

// Every hid_write in order, failed ones included.
const std::vector<Report> &writes();
// Only the writes that went out (result >= 0).
std::vector<Report> sentReports();
void clearWrites();
// Every hid_read / hid_read_timeout call in order.
const std::vector<Read> &reads();
void clearReads();

// Makes the writes for which `which(index, bytes)` is true fail (return -1,
// the keypad sees nothing). `index` counts every hid_write since reset(),
// from 0. Pass nullptr to stop failing.
void failWrites(std::function<bool(int index, const std::vector<unsigned char> &bytes)> which);
// Convenience: the next `skip` writes succeed, the `count` after them fail.
void failWritesAfter(int skip, int count = 1);

// Whether a read that no report will answer sleeps its whole time-out, as
// the real library's does (the default), or returns 0 at once. A test that
// needs neither the time nor its measure may switch it off; reset() switches
// it on again.
void setRealTimeWaits(bool on);

// Called as every read begins, before it waits; what it returns is kept as
// the read's note. A test keeps there what the program meant the read to
// wait, such as the link's settle at that moment. Null (the default, and
// after reset()): 0.
void setReadNote(std::function<int()> note);

// The next hid_write returns `ms` late, as on a busy host whose thread is
// held up right after sending: the keypad's replies keep coming in their
// frames meanwhile and are there at once when the program reads.
void stallAfterNextWrite(int ms);

// Called with a line for each library call as it is made, for a test that
// watches the program from outside its process: "enumerate", "open <path>",
// "write" and the bytes in hex ("write 03 FB FB FB 00 ..."), "read <result>"
// for a read that returned anything, "close". Null (the default, and after
// reset()): none.
void setTrace(std::function<void(const std::string &line)> trace);

// Error text returned by hid_error (any handle).
void setErrorText(const std::wstring &text);

// Counters of library calls.
struct Calls
{
    int enumerate = 0;      // hid_enumerate calls
    int enumerationsLive = 0; // lists returned and not yet freed
    int opens = 0;          // successful hid_open_path calls
    int openFailures = 0;   // hid_open_path calls that returned null
    int closes = 0;         // hid_close calls on a handle
    int exits = 0;          // hid_exit calls
    int badHandleUses = 0;  // write/read/close/set_nonblocking on a null or closed handle
    int nonblockingOn = 0;  // hid_set_nonblocking(handle, 1) calls
    int openHandles = 0;    // handles opened and not closed
    std::string lastOpenedPath;
};
const Calls &calls();

} // namespace fakehid

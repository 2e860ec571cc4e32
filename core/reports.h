// Request reports to the keypad and the store side of its replies.
// Every request is one 65-byte output report, report id 3 in byte 0, built
// in a zeroed buffer; every reply is one 64-byte input report.
#pragma once

#include <QtGlobal>

#include <array>
#include <vector>

constexpr int REPORT_SIZE = 65;
constexpr int REPLY_SIZE = 64;
constexpr uchar REPORT_ID = 0x03;
constexpr int MODEL_REPLY_WAIT_MS = 10;
// Every other reply: long enough for a keypad busy with a layer, short
// enough that a keypad that has stopped answering does not freeze the window.
constexpr int REPLY_WAIT_MS = 1000;
// All replies of one operation together (a first connection with its model
// query and LED read, a View, an LED read): a keypad that answers each reply
// just inside its own bound must not freeze the window for a minute.
constexpr int TRANSFER_WAIT_MS = 2500;
// A keypad linked with something of it not read is read again this long
// after the read that missed it (longer than a failure banner shows, so
// that the user reads why), at most this many times in a row.
constexpr int READ_AGAIN_MS = 3000;
constexpr int READ_AGAIN_TIMES = 3;
// Replies still owed when a wait ran out are forgotten once no report has
// come for this long: never while they are still arriving.
constexpr int QUIET_MS = 3000;
// A read ends with a wait for a reply too many: this many of the keypad's
// report intervals as seen on the connection, and never less than the floor.
constexpr int SETTLE_INTERVALS = 4;
constexpr int SETTLE_FLOOR_MS = 10;
// The interval assumed until a request's later replies have shown the
// keypad's own: that of the slowest keypads.
constexpr int UNKNOWN_PACE_US = 10000;
// A full-speed USB frame: no keypad sends two reports closer together.
constexpr int FRAME_US = 1000;

using Report = std::array<uchar, REPORT_SIZE>;

Report Model_Query_Report();                                  // 03 FB FB FB
Report Layer_Read_Report(uchar keyNum, uchar knobNum, uchar layer); // 03 FA n m L, L 1..3
Report Key_Write_Report(const uchar *record, bool newer);     // 03 + record bytes 0..63 / 0..49
Report Save_Report();                                         // 03 FD FE FF
Report Led_Write_Report(uchar layer, uchar mode, const uchar *colors); // 03 FE B0 i M + 48 colours
Report Led_Read_Report(uchar layer);                          // 03 FA B0 L, L 0..2
Report Upgrade_Report();                                      // 03 EF EF
Report Set_Model_Report(uchar keys, uchar knobs, uchar variant); // 03 FC FC K N v

// Record numbers a layer read answers, in reply order: 1..n, then on older
// keypads the three actions of each knob, 16..15+3m.
std::vector<int> Layer_Read_Order(uchar keyNum, uchar knobNum, bool newer);

// Copies a layer-read reply into its record: reply [2..60] to record bytes
// 1..59 (newer) or reply [2..50] to bytes 1..49 (older).
void Store_Layer_Reply(uchar *record, const uchar *reply, bool newer);

// Copies an LED-read reply of a layer into the LED state: [2] the mode,
// [3..50] the 48 colour bytes.
void Store_Led_Reply(uchar layer, const uchar *reply, uchar *modes, uchar *colors);

/*
 * Builds the 65-byte output reports sent to the keypad and copies its replies into the store. Each
 * report is zero-filled, gets the report id in byte 0 and its message bytes from byte 1 on.
 * Layer_Read_Order gives the record number that each reply of a layer read belongs to.
 */
#include "reports.h"

#include <cstring>

static Report Request(std::initializer_list<uchar> message)
{
    Report r{};
    r[0] = REPORT_ID;
    // Message bytes start after the report id, so `{0xFB, 0xFB, 0xFB}` fills bytes 1..3 and the
    // rest stay zero.
    int i = 1;
    for (uchar b : message)
        r[i++] = b;
    return r;
}

Report Model_Query_Report() { return Request({0xFB, 0xFB, 0xFB}); }

Report Layer_Read_Report(uchar keyNum, uchar knobNum, uchar layer)
{
    return Request({0xFA, keyNum, knobNum, layer});
}

Report Key_Write_Report(const uchar *record, bool newer)
{
    Report r{};
    r[0] = REPORT_ID;
    memcpy(&r[1], record, newer ? 64 : 50);
    return r;
}

Report Save_Report() { return Request({0xFD, 0xFE, 0xFF}); }

Report Led_Write_Report(uchar layer, uchar mode, const uchar *colors)
{
    Report r = Request({0xFE, 0xB0, layer, mode});
    // The colours follow the four message bytes, so they fill bytes 5..52.
    memcpy(&r[5], colors, 48);
    return r;
}

Report Led_Read_Report(uchar layer) { return Request({0xFA, 0xB0, layer}); }

Report Upgrade_Report() { return Request({0xEF, 0xEF}); }

Report Set_Model_Report(uchar keys, uchar knobs, uchar variant)
{
    return Request({0xFC, 0xFC, keys, knobs, variant});
}

std::vector<int> Layer_Read_Order(uchar keyNum, uchar knobNum, bool newer)
{
    std::vector<int> order;
    for (int k = 1; k <= keyNum; ++k)
        order.push_back(k);
    if (!newer) {
        // For example, with 3 knobs this adds records 16..24, three per knob.
        for (int k = 16; k <= 15 + 3 * knobNum; ++k)
            order.push_back(k);
    }
    return order;
}

void Store_Layer_Reply(uchar *record, const uchar *reply, bool newer)
{
    // Record byte 0 is left unchanged.
    memcpy(record + 1, reply + 2, newer ? 59 : 49);
}

void Store_Led_Reply(uchar layer, const uchar *reply, uchar *modes, uchar *colors)
{
    modes[layer] = reply[2];
    // Each layer has its own 48 bytes, so layer 2 starts at offset 96.
    memcpy(colors + layer * 48, reply + 3, 48);
}

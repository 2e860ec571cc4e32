// Shared test fixture: a real window driven tick by tick against the
// emulated keypad of fakehid.h.
//
//     void init() { support::resetAll(); }           // every test starts afresh
//     auto w = support::makeWindow();                  // poll timer stopped
//     fakehid::Keypad &kp = support::connect(*w, 12, 2, 10);  // linked newer keypad
//     support::tick(*w);                               // one 100 ms poll
//
// The store is made of process-wide globals that outlive a window, so
// resetAll() puts them back to their values at program start (captured the
// first time it runs, which must be before any window is made) and unplugs
// every emulated keypad.
#pragma once

#include "core/platform.h"
#include "core/store.h"
#include "core/widget.h"
#include "editor/pages.h"
#include "fakehid.h"
#include "ui_widget.h"
#include "waits.h"

#include <QByteArray>
#include <QColor>
#include <QElapsedTimer>
#include <QList>
#include <QPushButton>
#include <QLoggingCategory>
#include <QStringList>
#include <QTabWidget>
#include <QTest>
#include <QtGlobal>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace support {

// Bytes of the store or of a keypad, for comparing.
inline QByteArray raw(const void *bytes, int size) { return QByteArray(static_cast<const char *>(bytes), size); }

// A push button of the window by its object name.
inline QPushButton *button(Widget &w, const QString &name) { return w.findChild<QPushButton *>(name); }

// Every global of the store that a test can change, as (address, size).
inline std::vector<std::pair<void *, size_t>> storeGlobals()
{
    return {{PHY_KEY_Value, sizeof PHY_KEY_Value}, {PHY2_KEY_Value, sizeof PHY2_KEY_Value},
            {KeyVale_ModifyFlag, sizeof KeyVale_ModifyFlag}, {Cur_KeyBoard_KeyNum, sizeof Cur_KeyBoard_KeyNum},
            {KeyBoard_KeyNum, sizeof KeyBoard_KeyNum}, {&Select_PHY_Key_Layer, 1}, {&Select_PHY_Key, 1},
            {&Select_PHY_Key_Mode, 1}, {KeyBoard_KeyLed, sizeof KeyBoard_KeyLed}, {RGB_LED_Md, sizeof RGB_LED_Md},
            {&RgbLED_Change_Flag, 1}, {&KeyBoard_Connect_Sta, 1}, {&Dev_Sta_Ds_Flag, 1},
            {&VID, sizeof VID}, {&PID, sizeof PID}};
}

// Store globals back to their start values, no keypads, empty wire log,
// no save wait.
inline void resetAll()
{
    static const std::vector<QByteArray> atStart = [] {
        std::vector<QByteArray> copies;
        for (const auto &g : storeGlobals())
            copies.emplace_back(static_cast<const char *>(g.first), int(g.second));
        return copies;
    }();
    const auto globals = storeGlobals();
    for (size_t i = 0; i < globals.size(); ++i)
        memcpy(globals[i].first, atStart[i].constData(), globals[i].second);
    hid_info = nullptr;
    Led_Layers_Forget();
    fakehid::reset();
    Save_Wait_Ms = 0;
}

// The real main window, constructed as the program does it, with its poll
// timer stopped so that the test decides when a tick runs.
// What must hold after any device test: every reply awaited with a bound,
// nothing sent to a null or closed handle, non-blocking mode never switched
// on, every enumeration list freed.
inline void verifyLinkInvariants()
{
    for (const fakehid::Read &r : fakehid::reads())
        QVERIFY2(r.timeoutMs >= 0, "a reply was awaited without a bound");
    QCOMPARE(fakehid::calls().badHandleUses, 0);
    QCOMPARE(fakehid::calls().nonblockingOn, 0);
    QCOMPARE(fakehid::calls().enumerationsLive, 0);
}

inline std::unique_ptr<Widget> makeWindow()
{
    Save_Wait_Ms = 0;
    auto w = std::make_unique<Widget>();
    w->Poll_Timer->stop();
    return w;
}

// Runs `count` polls, as the 100 ms timer would.
inline void tick(Widget &w, int count = 1)
{
    for (int i = 0; i < count; ++i)
        w.timeoutSlot();
}

// Runs the poll as the 100 ms timer would, with the event loop turning in
// between, until `done` holds or the pauses between polls have added up to
// `ms` (as QTRY counts: a busy machine that runs the polls late gives the
// keypad more time, never less). Returns -1 when `done` never held, else
// how long the waits of one poll spanned at most, in ms (see
// waits::waitSpanMs): what the bound of the poll's operation limits,
// however long a busy machine takes for the rest of the poll.
inline qint64 tickUntil(Widget &w, const std::function<bool()> &done, int ms = 6000)
{
    qint64 longest = 0;
    for (int paused = 0;; paused += 100) {
        const size_t first = fakehid::reads().size();
        const long long start = fakehid::nowNs();
        w.timeoutSlot();
        longest = qMax<qint64>(longest, waits::waitSpanMs(first, start));
        if (done())
            return longest;
        if (paused > ms)
            return -1;
        QTest::qWait(100);
    }
}

// Polls until the open keypad's first connection has run to its end.
inline qint64 tickUntilLinked(Widget &w, int ms = 6000)
{
    return tickUntil(w, [] { return KeyBoard_Connect_Sta == 1; }, ms);
}

// Plugs a keypad of the given model in and runs the two polls that open it
// and run its first connection. The wire log is kept (call
// fakehid::clearWrites() to look only at what follows).
inline fakehid::Keypad &connect(Widget &w, uchar keys, uchar knobs, uchar variant,
                                quint16 vendorId = 0x1189, quint16 productId = 0x8840)
{
    fakehid::Keypad &kp = fakehid::plug(vendorId, productId);
    kp.setModel(keys, knobs, variant);
    tick(w, 2);
    return kp;
}

// Opens editor page `index` as a click on its tab would, entering it again
// when it is open already.
inline void openTab(Widget &w, int index)
{
    if (w.ui->tabWidget->currentIndex() == index)
        w.ui->tabWidget->setCurrentIndex(0);
    w.ui->tabWidget->setCurrentIndex(index);
}

// The bytes of an output report, for QCOMPARE.
inline QByteArray bytesOf(const fakehid::Report &r)
{
    return QByteArray(reinterpret_cast<const char *>(r.bytes.data()), int(r.bytes.size()));
}

// A 65-byte request from its leading bytes in hex ("03 FA 0F 03 01"), the
// rest zero.
inline QByteArray request(const QByteArray &hex)
{
    QByteArray r = QByteArray::fromHex(hex);
    r.append(QByteArray(65 - r.size(), '\0'));
    return r;
}

// The output reports that went out (failed writes left out), as bytes.
inline QList<QByteArray> sentBytes()
{
    QList<QByteArray> out;
    for (const fakehid::Report &r : fakehid::sentReports())
        out << bytesOf(r);
    return out;
}

// The key-record writes that went out (save commands left out), as bytes.
inline QList<QByteArray> recordWrites()
{
    QList<QByteArray> out;
    for (const QByteArray &r : sentBytes()) {
        if (r.startsWith(QByteArray::fromHex("03FD")) && !r.startsWith(QByteArray::fromHex("03FDFEFF")))
            out << r;
    }
    return out;
}

// The reads that waited for a reply, in order: the program first reads off,
// without waiting, what an earlier operation left unread.
inline std::vector<fakehid::Read> awaitedReads()
{
    std::vector<fakehid::Read> awaited;
    for (const fakehid::Read &r : fakehid::reads())
        if (r.timeoutMs != 0)
            awaited.push_back(r);
    return awaited;
}

// Switches the program's log on while it lives (it is off by default).
struct ProgramLogOn
{
    ProgramLogOn() { QLoggingCategory::setFilterRules(QStringLiteral("quillbox=true")); }
    ~ProgramLogOn() { QLoggingCategory::setFilterRules(QString()); }
};

// Collects the program's log while it lives and keeps it off the console
// (the layer reads log a line per record byte).
class LogCapture
{
public:
    LogCapture()
    {
        slot() = this;
        previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(previous);
        slot() = nullptr;
    }
    int count(const QString &part) const
    {
        int n = 0;
        for (const QString &line : lines)
            n += line.contains(part) ? 1 : 0;
        return n;
    }
    QStringList lines;

private:
    static LogCapture *&slot()
    {
        static LogCapture *current = nullptr;
        return current;
    }
    static void handle(QtMsgType, const QMessageLogContext &, const QString &msg)
    {
        if (slot())
            slot()->lines << msg;
    }
    ProgramLogOn on;
    QtMessageHandler previous;
};

// A positive whole number from the environment, or `fallback`.
inline int envInt(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

// Rows "seed N" of a column "seed": `count` seeds from 1, or as many as
// <prefix>_SEEDS says from <prefix>_FIRST_SEED.
inline void seedRows(const char *prefix, int count)
{
    QTest::addColumn<int>("seed");
    const QByteArray name(prefix);
    const int first = envInt(name + "_FIRST_SEED", 1);
    const int n = envInt(name + "_SEEDS", count);
    for (int seed = first; seed < first + n; ++seed)
        QTest::addRow("seed %d", seed) << seed;
}

// Contrast ratio of two colours, (lighter + 0.05) / (darker + 0.05) of their
// relative luminances: 4.5 is the least that keeps text readable.
inline double contrast(const QColor &a, const QColor &b)
{
    const auto luminance = [](const QColor &c) {
        const auto linear = [](int v) {
            const double s = v / 255.0;
            return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
    };
    const double la = luminance(a), lb = luminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

} // namespace support

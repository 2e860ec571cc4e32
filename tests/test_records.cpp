// Record writers and assignment captions: the bytes a sequence of page-button
// captions leaves in a key record of either keypad generation, the room limits
// of both layouts, and the captions shown for records.
#include "core/store.h"
#include "core/widget.h"
#include "editor/captions.h"
#include "editor/records.h"
#include "ui_widget.h"

#include <QTextEdit>
#include <QtTest>

namespace {

// Every writer and room row targets key 5 on layer 1, and the expected headers spell this out:
// byte 1 is 05 and byte 2 is 02 (LAYER + 1).
constexpr uchar KEY = 5;
constexpr uchar LAYER = 1;

// "3=01 8=F1" -> bytes 3 and 8 of rec set to 0x01 and 0xF1 (hexadecimal values).
void Apply_Bytes(uchar *rec, const QString &bytes)
{
    // Items are split on spaces with empty ones skipped, so an empty string changes nothing; the
    // index is read as decimal and the value as hexadecimal, so "11=1E" sets rec[11] to 0x1E.
    for (const QString &item : bytes.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = item.split(QLatin1Char('='));
        rec[parts[0].toInt()] = uchar(parts[1].toUInt(nullptr, 16));
    }
}

// Concatenates the older table, the newer table and the modify flags in that order;
// First_Difference and Record_Offset both rely on this order.
QByteArray Store_Snapshot()
{
    QByteArray s(reinterpret_cast<const char *>(PHY_KEY_Value), TABLE_SIZE);
    s += QByteArray(reinterpret_cast<const char *>(PHY2_KEY_Value), TABLE_SIZE);
    s += QByteArray(reinterpret_cast<const char *>(KeyVale_ModifyFlag), sizeof KeyVale_ModifyFlag);
    return s;
}

// Where two store snapshots first differ, named by table, layer, record and byte.
QString First_Difference(const QByteArray &got, const QByteArray &want)
{
    // Returns an empty string when every byte matches, so a QCOMPARE against QString() passes only
    // for an identical store and otherwise names the first changed byte.
    for (int i = 0; i < want.size(); ++i) {
        if (got[i] == want[i])
            continue;
        const QString value = QStringLiteral(": got %1, want %2")
                                  .arg(uchar(got[i]), 2, 16, QLatin1Char('0'))
                                  .arg(uchar(want[i]), 2, 16, QLatin1Char('0'));
        // Positions past both tables fall in the flag array, reported by their index within it.
        if (i >= 2 * TABLE_SIZE)
            return QStringLiteral("flag %1").arg(i - 2 * TABLE_SIZE) + value;
        // t is 0 for the older table and 1 for the newer; the offset inside the table is split
        // into layer, record and byte by LAYER_STRIDE and RECORD_SIZE.
        const int t = i / TABLE_SIZE, o = i % TABLE_SIZE;
        return QStringLiteral("%1 layer %2 record %3 byte %4")
                   .arg(t ? "PHY2_KEY_Value" : "PHY_KEY_Value")
                   .arg(o / LAYER_STRIDE).arg(o % LAYER_STRIDE / RECORD_SIZE).arg(o % RECORD_SIZE) + value;
    }
    return QString();
}

// The newer keypad generation keeps its records in PHY2_KEY_Value, the older in PHY_KEY_Value.
uchar *Table(bool newer) { return newer ? PHY2_KEY_Value : PHY_KEY_Value; }
// Offset of the selected record inside Store_Snapshot: the newer table starts TABLE_SIZE bytes in.
// It must agree with Key_Record_At's addressing, or Store_With_Record would replace the wrong
// bytes.
int Record_Offset(bool newer) { return (newer ? TABLE_SIZE : 0) + LAYER * LAYER_STRIDE + KEY * RECORD_SIZE; }

// The store as it is now, with the selected record changed by `bytes` and
// its modify flag set.
QByteArray Store_With_Record(bool newer, const QString &bytes)
{
    // Copies the record as it stands now, preset bytes included, so it must be called before any
    // press; the expected bytes are then written over that copy.
    QByteArray s = Store_Snapshot();
    uchar record[RECORD_SIZE];
    memcpy(record, Key_Record_At(Table(newer), LAYER, KEY), RECORD_SIZE);
    Apply_Bytes(record, bytes);
    s.replace(Record_Offset(newer), RECORD_SIZE, QByteArray(reinterpret_cast<const char *>(record), RECORD_SIZE));
    // The flag array is indexed by layer and key only, so both generations set the same flag byte.
    s[2 * TABLE_SIZE + LAYER * RECORDS_PER_LAYER + KEY] = 1;
    return s;
}

} // namespace

// One Widget is shared by every test function, and the selection and mode live in globals, so each
// test sets them itself through Select and init.
class TestRecords : public QObject
{
    Q_OBJECT

    Widget *w = nullptr;

    // What the event filter does for a released page button, minus the
    // type-change clear: the page's action type, then the writer for the index.
    bool Press(const QString &caption)
    {
        // An unknown caption aborts the run instead of returning false, so a misspelled row cannot
        // pass as a refused press.
        const auto found = w->BasicKey_Index_Map.constFind(caption);
        if (found == w->BasicKey_Index_Map.constEnd())
            qFatal("not a caption: %s", qPrintable(caption));
        const int i = found.value();
        // Index ranges choose the writer: up to 40 the function keys, 41–81 multimedia, 96–111
        // mouse, and everything else basic keys. The mode set before each call matches the type
        // byte 3 seen in the expected headers: 1, 2 or 3.
        if (i <= 40) {
            Select_PHY_Key_Mode = 1;
            return w->SetFunKey(i);
        }
        if (i >= 41 && i <= 81) {
            Select_PHY_Key_Mode = 2;
            return w->SetMulKey(i);
        }
        if (i >= 96 && i <= 111) {
            Select_PHY_Key_Mode = 3;
            return w->SetMousePage(i);
        }
        Select_PHY_Key_Mode = 1;
        return w->SetBasicKey(i);
    }

    // The third keypad-count entry decides the generation: 10 selects the newer layout here, while
    // 0 (and 9 in windowTexts) select the older.
    void Select(bool newer)
    {
        Cur_KeyBoard_KeyNum[2] = newer ? 10 : 0;
        Select_PHY_Key_Layer = LAYER;
        Select_PHY_Key = KEY;
    }

    // Language 1 takes the English names; any other value takes the Chinese ones. Codes, ranges
    // and count are shared.
    Caption_Table Captions(int lang) const
    {
        return {w->BasicKey_Code, lang == 1 ? w->BasicKey_EN : w->BasicKey_CN, w->BasicKey_Range,
                w->BasicKey_Count};
    }

private slots:
    // InitBasic and InitBasicEn fill the caption tables and BasicKey_Index_Map that Press and
    // Captions read.
    void initTestCase()
    {
        w = new Widget;
        w->InitBasic();
        w->InitBasicEn();
        // Leave the delay boxes where a clear leaves them, so the clear that
        // the mouse writer runs stores no delays of its own.
        Select_PHY_Key = 0;
        w->on_CleanButton_clicked();
    }
    // Frees the single window created in initTestCase.
    void cleanupTestCase() { delete w; }

    // Runs before every test function and every data row, and captionsMatchRecords also calls it
    // by hand. It resets both tables to default records and clears all modify flags, so a row
    // never sees bytes left by another.
    void init()
    {
        Init_All_PHY_KEY_Value();
        w->Clean_Modify_KeyVale_flag();
        Select_PHY_Key_Mode = 1;
    }

    // preset: bytes of the selected record before the presses; expected: the
    // bytes that differ from a default record afterwards (header included);
    // accepted: one 1/0 per press for the writer's result (empty: all 1).
    void writers_data()
    {
        QTest::addColumn<bool>("newer");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QStringList>("presses");
        QTest::addColumn<QString>("accepted");
        QTest::addColumn<QString>("expected");

        // Headers as the writers leave them: 0xFD, key 5, layer byte 2, then the action type,
        // which is 1 for keys, 2 for multimedia and 3 for mouse. The trailing space lets further
        // items be appended.
        const QString h1 = "0=FD 1=05 2=02 3=01 ";
        const QString h2 = "0=FD 1=05 2=02 3=02 ";
        const QString h3 = "0=FD 1=05 2=02 3=03 ";

        // Newer layout: one entry per key or modifier, codes from byte 8.
        QTest::newRow("new Ctrl+ A") << true << "" << QStringList{"Ctrl+", "A"} << "" << h1 + "5=02 8=F1 11=04";
        // Newer entries are three bytes apart with the code last (8, 11, 14, …) and the count in
        // byte 5. Each modifier gets its own entry in caption order: Ctrl F1, Shift F2, Alt F3,
        // Win F4.
        QTest::newRow("new Ctrl+Shift+Alt+") << true << "" << QStringList{"Ctrl+Shift+Alt+"} << ""
                                             << h1 + "5=03 8=F1 11=F2 14=F3";
        QTest::newRow("new Ctrl+Alt+Shift+Win+") << true << "" << QStringList{"Ctrl+Alt+Shift+Win+"} << ""
                                                 << h1 + "5=04 8=F1 11=F3 14=F2 17=F4";
        QTest::newRow("new Alt+Shift+") << true << "" << QStringList{"Alt+Shift+"} << "" << h1 + "5=02 8=F3 11=F2";
        // Right Ctrl, Right Shift and Right Win take F5, F6 and F8. The combined caption adds two
        // entries, and each right modifier adds one more, giving count 5.
        QTest::newRow("new Shift+Win+, right modifiers")
            << true << "" << QStringList{"Shift+Win+", "Right Ctrl+", "Right Shift+", "Right Win+"} << ""
            << h1 + "5=05 8=F2 11=F4 14=F5 17=F6 20=F8";
        QTest::newRow("new macOS names") << true << "" << QStringList{"control", "option", "command", "Right option", "Right command"}
                                         << "" << h1 + "5=05 8=F1 11=F3 14=F4 17=F7 20=F8";
        // A shifted symbol takes two entries: Shift (F2) and then the usage of the key that types
        // it.
        QTest::newRow("new shifted !") << true << "" << QStringList{"!"} << "" << h1 + "5=02 8=F2 11=1E";
        // Usage 0x2D with Shift would type "_": "-" is the key alone.
        QTest::newRow("new - without Shift") << true << "" << QStringList{"-"} << "" << h1 + "5=01 8=2D";
        // "Enter" and "ENTER" are different captions with different usages (0x58 and 0x28), so
        // both are appended.
        QTest::newRow("new keys append") << true << "" << QStringList{"A", "Ctrl+Shift+", "B", "Enter", "ENTER"} << ""
                                         << h1 + "5=06 8=04 11=F1 14=F2 17=05 20=58 23=28";
        QTest::newRow("new fullwidth and line-break captions")
            << true << "" << QStringList{QString::fromUtf8("＆"), "PrtSc\nSysRq", QString::fromUtf8("7＆"), QString::fromUtf8("－")}
            << "" << h1 + "5=05 8=F2 11=24 14=46 17=24 20=56";
        // Multimedia records hold count 2, with the code's low byte at 8 and its high byte at 11.
        QTest::newRow("new Mute") << true << "" << QStringList{"Mute"} << "" << h2 + "5=02 8=E2 11=00";
        QTest::newRow("new 打开浏览器") << true << "" << QStringList{QString::fromUtf8("打开浏览器")} << ""
                                      << h2 + "5=02 8=23 11=02";
        // "10" means the first press is accepted and the second refused. The record keeps only
        // Mute because the second multimedia press is not written.
        QTest::newRow("new second multimedia refused") << true << "" << QStringList{"Mute", "Play/Pause"} << "10"
                                                       << h2 + "5=02 8=E2 11=00";
        // Newer mouse records use type 3, subtype 1 in byte 4 and count 4, with a modifier at byte
        // 8, a button at 11 and the wheel at 20 (FF down, 01 up).
        QTest::newRow("new Ctrl+Mouse Down") << true << "" << QStringList{"Ctrl+Mouse Down"} << ""
                                             << h3 + "4=01 5=04 8=F1 20=FF";
        QTest::newRow("new Mouse Right") << true << "" << QStringList{"Mouse Right"} << "" << h3 + "4=01 5=04 11=02";
        QTest::newRow("new 鼠标滚轮+") << true << "" << QStringList{QString::fromUtf8("鼠标滚轮+")} << ""
                                     << h3 + "4=01 5=04 20=01";
        // Gestures use subtype 4, with the gesture number at byte 8: Like is 05 and swipe left is
        // 01.
        QTest::newRow("new Like") << true << "" << QStringList{"Like"} << "" << h3 + "4=04 5=04 8=05";
        QTest::newRow("new Swipe left") << true << "" << QStringList{QString::fromUtf8("向左划屏")} << ""
                                        << h3 + "4=04 5=04 8=01";
        // The mouse writer rewrites the entry area itself, so the key codes of A and B at bytes 8
        // and 11 are gone and only the left button (11=01) remains.
        QTest::newRow("new mouse replaces keys") << true << "" << QStringList{"A", "B", "Mouse LeftKey"} << ""
                                                 << h3 + "4=01 5=04 11=01";
        // Stale bytes beyond the count are overwritten, never combined; the
        // delay bytes of the entries stay.
        QTest::newRow("new stale codes beyond count") << true << "6=01 7=02 8=0F 11=FF 14=33" << QStringList{"Ctrl+Shift+"} << ""
                                                      << h1 + "5=02 6=01 7=02 8=F1 11=F2 14=33";
        // A count of 1 keeps A at byte 8. "@" appends Shift and 0x1F as entries 1 and 2, replacing
        // the FF bytes and raising the count to 3.
        QTest::newRow("new stale shifted") << true << "5=01 8=04 11=FF 14=FF" << QStringList{"@"} << ""
                                           << h1 + "5=03 8=04 11=F2 14=1F";
        // A read in between left another key's header in the record.
        QTest::newRow("new header re-addressed") << true << "0=00 1=07 2=03" << QStringList{"A"} << "" << h1 + "5=01 8=04";

        // Older layout: entries of (modifier mask, usage) from byte 10.
        QTest::newRow("old Ctrl+ Shift+ A") << false << "" << QStringList{"Ctrl+", "Shift+", "A"} << ""
                                            << h1 + "9=01 10=03 11=04";
        // A modifier alone only sets the mask of the next entry, so the count stays 0.
        QTest::newRow("old Ctrl+ waits for its key") << false << "" << QStringList{"Ctrl+"} << "" << h1 + "10=01";
        // Masks are ORed: 01|04|08 from the first press and 40 from Right Alt give 4D.
        QTest::newRow("old combinations collect") << false << "" << QStringList{"Ctrl+Alt+Win+", "Right Alt+"} << ""
                                                  << h1 + "10=4D";
        QTest::newRow("old shifted !") << false << "" << QStringList{"!"} << "" << h1 + "9=01 10=02 11=1E";
        QTest::newRow("old - without Shift") << false << "" << QStringList{"-"} << "" << h1 + "9=01 11=2D";
        QTest::newRow("old Ctrl+ then -") << false << "" << QStringList{"Ctrl+", "-"} << "" << h1 + "9=01 10=01 11=2D";
        QTest::newRow("old Ctrl+ then shifted") << false << "" << QStringList{"Ctrl+", "!"} << "" << h1 + "9=01 10=03 11=1E";
        // Alt+ waits in entry 1's mask (byte 12) until B arrives at 13; Enter becomes entry 2, so
        // the count is 3.
        QTest::newRow("old keys append") << false << "" << QStringList{"A", "Alt+", "B", "Enter"} << ""
                                         << h1 + "9=03 11=04 12=04 13=05 15=58";
        QTest::newRow("old stale usage overwritten") << false << "11=1F 13=FF" << QStringList{"!", "A"} << ""
                                                     << h1 + "9=02 10=02 11=1E 13=04";
        // A mask already pending in byte 10 is combined with the Shift that "!" needs: 01|02 gives
        // 03.
        QTest::newRow("old pending mask combines") << false << "10=01" << QStringList{"!"} << "" << h1 + "9=01 10=03 11=1E";
        // Older multimedia records use count 2, with the code's low byte at 10 and high byte at
        // 11.
        QTest::newRow("old Mute") << false << "" << QStringList{"Mute"} << "" << h2 + "9=02 10=E2 11=00";
        QTest::newRow("old 音量+") << false << "" << QStringList{QString::fromUtf8("音量+")} << "" << h2 + "9=02 10=E9 11=00";
        QTest::newRow("old My Computer") << false << "" << QStringList{"My Computer"} << "" << h2 + "9=02 10=94 11=01";
        // Older mouse records use count 1, with the mask at 10, the button at 11 and the wheel at
        // 14.
        QTest::newRow("old Ctrl+Mouse Down") << false << "" << QStringList{"Ctrl+Mouse Down"} << ""
                                             << h3 + "9=01 10=01 14=FF";
        QTest::newRow("old Alt+Mouse Up") << false << "" << QStringList{"Alt+Mouse Up"} << "" << h3 + "9=01 10=04 14=01";
        QTest::newRow("old Mouse Middle") << false << "" << QStringList{QString::fromUtf8("鼠标中键")} << ""
                                          << h3 + "9=01 11=04";
        // A gesture has no older form, so only the header and a count of 1 are written.
        QTest::newRow("old gesture has no form") << false << "" << QStringList{"Like"} << "" << h3 + "9=01";
        // The writer rewrites the header here too; Z is usage 0x1D.
        QTest::newRow("old header re-addressed") << false << "1=09 2=03" << QStringList{"Z"} << "" << h1 + "9=01 11=1D";
    }

    void writers()
    {
        QFETCH(bool, newer);
        QFETCH(QString, preset);
        QFETCH(QStringList, presses);
        QFETCH(QString, accepted);
        QFETCH(QString, expected);

        // Selects the record first, so the preset goes into the same table and record the writers
        // will use.
        Select(newer);
        uchar *rec = Key_Record_At(Table(newer), LAYER, KEY);
        Apply_Bytes(rec, preset);

        // The whole store afterwards: the record as expected, its flag set,
        // every other byte as it was.
        const QByteArray want = Store_With_Record(newer, expected);

        // Each press result is checked against its character in accepted; an empty string expects
        // every press to be accepted.
        for (int p = 0; p < presses.size(); ++p)
            QCOMPARE(Press(presses[p]), accepted.isEmpty() || accepted[p] == QLatin1Char('1'));

        QCOMPARE(First_Difference(Store_Snapshot(), want), QString());
    }

    // A record holds 18 entries (newer) or 20 (older); a count byte from a
    // keypad can be anything up to 255. A press that does not fit changes
    // nothing at all; one that fits changes nothing beyond the entry room.
    // Each symbol button against the HID usage tables (keyboard page, US
    // layout): the usage whose key types the symbol, and whether that takes
    // Shift.
    void symbolsTypeWhatTheyShow()
    {
        // Each symbol is checked in both generations from a freshly reset store, so its entries
        // always start at entry 0.
        struct Symbol { const char *caption; uchar usage; bool shift; };
        static const Symbol symbols[] = {
            {"~", 0x35, true},  {"!", 0x1E, true},  {"@", 0x1F, true},  {"#", 0x20, true},
            {"$", 0x21, true},  {"%", 0x22, true},  {"^", 0x23, true},  {"\xef\xbc\x86", 0x24, true},
            {"*", 0x25, true},  {"(", 0x26, true},  {")", 0x27, true},  {"-", 0x2D, false},
            {"+", 0x2E, true},  {"{", 0x2F, true},  {"}", 0x30, true},  {"|", 0x31, true},
            {":", 0x33, true},  {"\"", 0x34, true}, {"<", 0x36, true},  {">", 0x37, true},
            {"?", 0x38, true},
        };
        for (const Symbol &sym : symbols) {
            const QString caption = QString::fromUtf8(sym.caption);
            Select(true);
            Init_All_PHY_KEY_Value();
            QVERIFY(Press(caption));
            const uchar *rec = Key_Record_At(PHY2_KEY_Value, LAYER, KEY);
            // Newer: a shifted symbol gives count 2 with F2 then the usage; an unshifted one gives
            // count 1 with the usage at byte 8 and byte 11 left 0.
            const QList<int> want = sym.shift ? QList<int>{2, 0xF2, sym.usage} : QList<int>{1, sym.usage, 0};
            QCOMPARE((QList<int>{rec[5], rec[8], rec[11]}), want);

            Select(false);
            Init_All_PHY_KEY_Value();
            QVERIFY(Press(caption));
            const uchar *old = Key_Record_At(PHY_KEY_Value, LAYER, KEY);
            // Older: one entry, whose mask is Shift (02) or 0, with the usage at byte 11.
            QCOMPARE((QList<int>{old[9], old[10], old[11]}), (QList<int>{1, sym.shift ? 2 : 0, sym.usage}));
        }
    }

    void room_data()
    {
        QTest::addColumn<bool>("newer");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("press");
        QTest::addColumn<QString>("written"); // record bytes after a press that fits; empty: refused

        // Entry 17, the last of 18, has its code at 8+3×17 = 59, and the count becomes 0x12 = 18.
        QTest::newRow("new 17 + key") << true << 17 << "A" << "5=12 59=04";
        QTest::newRow("new 18 + key") << true << 18 << "A" << "";
        // Shift and 0x1E need two entries, and 16 used leaves exactly two: bytes 56 and 59.
        QTest::newRow("new 16 + shifted") << true << 16 << "!" << "5=12 56=F2 59=1E";
        // With one entry left, a press needing two is refused whole; nothing is written partly.
        QTest::newRow("new 17 + shifted") << true << 17 << "!" << "";
        QTest::newRow("new 18 + modifier") << true << 18 << "Ctrl+" << "";
        QTest::newRow("new 16 + three modifiers") << true << 16 << "Ctrl+Shift+Alt+" << "";
        QTest::newRow("new 15 + four modifiers") << true << 15 << "Ctrl+Alt+Shift+Win+" << "";
        // 14 plus 4 fills all 18 entries exactly, so the press fits; one fewer free entry in the
        // row above refuses it.
        QTest::newRow("new 14 + four modifiers") << true << 14 << "Ctrl+Alt+Shift+Win+" << "5=12 50=F1 53=F3 56=F2 59=F4";
        // A count past the room, up to 255, is refused for every writer rather than wrapping or
        // writing past the entries.
        QTest::newRow("new 255 + key") << true << 255 << "A" << "";
        QTest::newRow("new 255 + modifier") << true << 255 << "Win+" << "";
        QTest::newRow("new 255 + shifted") << true << 255 << "?" << "";
        QTest::newRow("new 255 + multimedia") << true << 255 << "Mute" << "";
        // Older entry 19, the last of 20, has its usage at 11+2×19 = 49; the count becomes 0x14.
        QTest::newRow("old 19 + key") << false << 19 << "A" << "9=14 49=04";
        QTest::newRow("old 20 + key") << false << 20 << "A" << "";
        // With 19 used, the modifier waits in entry 19's mask byte (48), and the count does not
        // change.
        QTest::newRow("old 19 + modifier") << false << 19 << "Right Win+" << "48=80";
        // With all 20 entries used there is no entry to hold a mask, so even a modifier is
        // refused.
        QTest::newRow("old 20 + modifier") << false << 20 << "Ctrl+" << "";
        QTest::newRow("old 19 + shifted") << false << 19 << "!" << "9=14 48=02 49=1E";
        QTest::newRow("old 20 + shifted") << false << 20 << "!" << "";
        QTest::newRow("old 255 + key") << false << 255 << "Enter" << "";
        QTest::newRow("old 255 + modifier") << false << 255 << "Shift+" << "";
        QTest::newRow("old 255 + multimedia") << false << 255 << QString::fromUtf8("静音") << "";
    }

    // Checks the whole store, so a refused press must also leave the modify flag clear.
    void room()
    {
        QFETCH(bool, newer);
        QFETCH(int, count);
        QFETCH(QString, press);
        QFETCH(QString, written);

        Select(newer);
        uchar *rec = Key_Record_At(Table(newer), LAYER, KEY);
        rec[newer ? NEW_COUNT_BYTE : OLD_COUNT_BYTE] = uchar(count);
        // Only the entries up to the room are filled, even when the count says more. Past the
        // room, 60 is the first byte after newer entry 17's code and 50 the first after older
        // entry 19.
        for (int k = 0; k < qMin(count, newer ? NEW_ENTRY_ROOM : OLD_ENTRY_ROOM); ++k)
            rec[newer ? New_Code_Byte(k) : Old_Usage_Byte(k)] = 0x1D;
        // What lies past the room must survive any press.
        for (int i = newer ? 60 : 50; i < RECORD_SIZE; ++i)
            rec[i] = 0xA5;
        // Already of the pressed action's type, so nothing is cleared first.
        const int index = w->BasicKey_Index_Map.value(press);
        // Indices 41–81 are the ones Press routes to the multimedia writer, which uses type 2; the
        // others here use type 1.
        rec[3] = index >= 41 && index <= 81 ? 2 : 1;

        const bool fits = !written.isEmpty();
        // A press that fits re-addresses the header, so the expected bytes start with it. A
        // refused press must leave the store exactly as it was.
        const QByteArray want = fits ? Store_With_Record(newer, "0=FD 1=05 2=02 " + written) : Store_Snapshot();

        QCOMPARE(Press(press), fits);
        QCOMPARE(First_Difference(Store_Snapshot(), want), QString());
    }

    // Records against the slot caption and the selected key's text, in the
    // window's language (0 Chinese, 1 English).
    void captions_data()
    {
        QTest::addColumn<bool>("newer");
        QTest::addColumn<int>("lang");
        QTest::addColumn<QString>("bytes");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("selected");

        // Slot caption and selected text are checked for the same bytes; the record's header is
        // built in captions().
        auto row = [](const char *name, bool newer, int lang, const char *bytes, const QString &caption,
                      const QString &selected) {
            QTest::newRow(name) << newer << lang << QString(bytes) << caption << selected;
        };
        // A default key record has no entries: the slot reads "NULL" and the selected text is
        // empty.
        row("new default", true, 1, "", "NULL", "");
        row("old default", false, 1, "", "NULL", "");
        row("new Ctrl+A", true, 1, "5=02 8=F1 11=04", "Ctrl+A", "Ctrl+A");
        // The older selected text puts a space between the pending mask and the entry; the slot
        // caption has none.
        row("old Ctrl+A", false, 1, "9=01 10=01 11=04", "Ctrl+A", "Ctrl+ A");
        row("old two entries", false, 1, "9=02 10=01 11=04 13=05", "Ctrl+AB", "Ctrl+ A B");
        row("old pending mask, count 0", false, 1, "10=03", "Ctrl+Shift+", "Ctrl+Shift+");
        row("old every mask bit", false, 1, "10=FF 11=1D",
            "Ctrl+Shift+Alt+Win+Right Ctrl+Right Shift+Right Alt+Right Win+Z",
            "Ctrl+Shift+Alt+Win+Right Ctrl+Right Shift+Right Alt+Right Win+ Z");
        row("new right modifiers", true, 1, "5=03 8=F8 11=F5 14=2C", "Right Win+Right Ctrl+Space", "Right Win+Right Ctrl+Space");
        // Newer captions read entries even with count 0, as long as their codes are set.
        row("new entries past the count", true, 1, "8=04 11=05", "AB", "AB");
        // Empty entries before a key (NULL given first) do not hide it.
        row("new NULL, NULL, then B", true, 1, "5=03 14=05", "B", "B");
        row("new key only past byte 20", true, 1, "5=08 29=04", "A", "A");
        row("old NULL, then PrtSc", false, 1, "9=02 13=46", "PrtSc\nSysRq", " PrtSc\nSysRq");
        // Count 0x12: entry 17's usage at 11+2×17 = 45 is the last shown.
        row("old key only in the last entry shown", false, 1, "9=12 45=04", "A", " A");
        // Entry 18 (byte 47) is not shown even though the count 0x13 covers it, so the record
        // reads as empty.
        row("old entry 18 is not shown", false, 1, "9=13 47=04", "NULL", "");
        // A record of another type keeps its rule: its own bytes decide.
        row("new multimedia with no low byte", true, 1, "3=02 5=02 11=01", "", "");
        // F9 lies past the eight modifier codes F1–F8 and has no name.
        row("new code with no name", true, 1, "5=01 8=F9", "", "");
        row("old usage 28 is Enter", false, 1, "9=01 11=28", "Enter", " Enter");
        row("new usage 58 is Enter", true, 1, "5=01 8=58", "Enter", "Enter");
        row("new line-break caption", true, 0, "5=01 8=4B", "Page\nUp", "Page\nUp");
        row("new fullwidth", true, 0, "5=02 8=F2 11=24", QStringLiteral("Shift+7") + QChar(0xFF06),
            QStringLiteral("Shift+7") + QChar(0xFF06));
        row("new angle brackets", true, 1, "5=03 8=36 11=05 14=37", ",<B.>", ",<B.>");
        // Count 20: entries 0 and 17 are shown as B and A; entry 18's usage 06 at byte 47 is
        // dropped.
        row("old entry 17 shown, 18 not", false, 1, "9=14 11=05 45=04 47=06", "BA", " B A");
        row("old Mute", false, 1, "3=02 9=02 10=E2", "Mute", " Mute");
        row("old 静音", false, 0, "3=02 9=02 10=E2", QString::fromUtf8("静音"), QString::fromUtf8(" 静音"));
        row("new WWW home", true, 1, "3=02 5=02 8=23 11=02", "WWW home", "WWW home");
        row("new unknown multimedia", true, 1, "3=02 5=02 8=99 11=01", "", "");
        row("old Ctrl+Mouse Down", false, 1, "3=03 9=01 10=01 14=FF", "Ctrl+Mouse Down", " Ctrl+Mouse Down");
        row("old Ctrl+鼠标向下", false, 0, "3=03 9=01 10=01 14=FF", QString::fromUtf8("Ctrl+鼠标向下"),
            QString::fromUtf8(" Ctrl+鼠标向下"));
        row("new Shift+Mouse Up", true, 1, "3=03 4=01 5=04 8=F2 20=01", "Shift+Mouse Up", "Shift+Mouse Up");
        row("new Mouse Middle", true, 1, "3=03 4=01 5=04 11=04", "Mouse Middle", "Mouse Middle");
        // An older mouse record with both a button and a wheel set has no caption.
        row("old button and wheel together", false, 1, "3=03 9=01 11=01 14=01", "", "");
        // A gesture names the slot but leaves the selected text empty.
        row("new Like", true, 1, "3=03 4=04 5=04 8=05", "Like", "");
        row("new 向左划屏", true, 0, "3=03 4=04 5=04 8=01", QString::fromUtf8("向左划屏"), "");
        // Gesture numbers above 05, such as 06 here, have no name.
        row("new gesture out of range", true, 1, "3=03 4=04 5=04 8=06", "", "");
        // Type 5 and type 8 records give no caption, even with key bytes present.
        row("old delay record with keys", false, 1, "3=05 9=01 11=04", "", "");
        row("new LED type", true, 1, "3=08 8=04", "", "");
    }

    void captions()
    {
        QFETCH(bool, newer);
        QFETCH(int, lang);
        QFETCH(QString, bytes);
        QFETCH(QString, caption);
        QFETCH(QString, selected);

        // Header as the writers leave it: 0xFD, key, layer + 1, type 1. All other bytes are zero,
        // so an empty bytes string gives a default record.
        uchar rec[RECORD_SIZE] = {0xFD, KEY, LAYER + 1, 1};
        Apply_Bytes(rec, bytes);
        QCOMPARE(Key_Slot_Caption(Captions(lang), rec, newer), caption);
        QCOMPARE(Selected_Key_Text(Captions(lang), rec, newer), selected);
    }

    // What a press writes, the captions read back as the pressed caption
    // (usage 0x28 reads as "Enter", the first key carrying it).
    void captionsMatchRecords()
    {
        for (bool newer : {false, true}) {
            Select(newer);
            for (int lang : {0, 1}) {
                const QString *shown = lang ? w->BasicKey_EN : w->BasicKey_CN;
                // Indices below 112 are checked only when they are multimedia (even offsets from
                // 41, up to 81) or mouse (96–111 newer, 96–106 older); every index from 112 to 223
                // is a basic key.
                for (int i = 41; i < 224; ++i) {
                    const bool multimedia = i <= 81 && (i - 41) % 2 == 0;
                    const bool mouse = i >= 96 && i <= (newer ? 111 : 106);
                    if (!multimedia && !mouse && i < 112)
                        continue;
                    // Resets the store before each press, so every caption is read from a record
                    // holding only that press.
                    init();
                    QVERIFY(Press(shown[i]));
                    const uchar *rec = Key_Record_At(Table(newer), LAYER, KEY);
                    // Index 209 writes usage 0x28, which reads back as index 187's caption.
                    const QString want = i == 209 ? shown[187] : shown[i];
                    QCOMPARE(Key_Slot_Caption(Captions(lang), rec, newer), want);
                }
            }
        }
    }

    // The window draws the captions of the shown layer's slots and the
    // selected key's text in its language.
    void windowTexts()
    {
        // Fills slots on two layers of the newer table and one slot of the older table to show
        // which table and layer each call reads.
        Select(true);
        Apply_Bytes(Key_Record_At(PHY2_KEY_Value, LAYER, 1), "3=01 5=02 8=F1 11=04");
        Apply_Bytes(Key_Record_At(PHY2_KEY_Value, LAYER, 25), "3=02 5=02 8=E2");
        // Layer 0, key 2: this only appears once layer 0 is traversed.
        Apply_Bytes(Key_Record_At(PHY2_KEY_Value, 0, 2), "3=01 5=01 8=04");
        Apply_Bytes(Key_Record_At(PHY_KEY_Value, LAYER, 3), "3=01 9=01 11=05");
        auto slotText = [this](int n) { return w->KeyButton_Group->button(n)->text(); };

        // Language 0 uses the Chinese names, so the multimedia slot reads 静音 and switches to
        // "Mute" under language 1.
        w->Lang_Mode = 0;
        w->Traversal_Key_Txt(LAYER);
        QCOMPARE(slotText(1), QString("Ctrl+A"));
        QCOMPARE(slotText(25), QString::fromUtf8("静音"));
        QCOMPARE(slotText(2), QString("NULL"));
        QCOMPARE(slotText(3), QString("NULL")); // the older table is not the active one

        w->Lang_Mode = 1;
        w->Traversal_Key_Txt(LAYER);
        QCOMPARE(slotText(25), QString("Mute"));
        // Traversing layer 0 shows key 2's A, while key 1, set only on layer 1, reads "NULL".
        w->Traversal_Key_Txt(0);
        QCOMPARE(slotText(2), QString("A"));
        QCOMPARE(slotText(1), QString("NULL"));

        // The newer text for key 25 on the selected layer is written into lineEdit.
        Select_PHY_Key = 25;
        w->Dsp_Select_PHY2_KeValue();
        QCOMPARE(w->ui->lineEdit->toPlainText(), QString("Mute"));
        // The older text reads its own table, whatever the generation.
        Select_PHY_Key = 3;
        w->Dsp_Select_PHY_KeValue();
        QCOMPARE(w->ui->lineEdit->toPlainText(), QString(" B"));
        // With an older keypad the newer text leaves the box alone.
        Cur_KeyBoard_KeyNum[2] = 9;
        Select_PHY_Key = 25;
        w->Dsp_Select_PHY2_KeValue();
        QCOMPARE(w->ui->lineEdit->toPlainText(), QString(" B"));
        w->Traversal_Key_Txt(LAYER);
        QCOMPARE(slotText(3), QString("B"));
        // Captions with angle brackets stay plain text.
        Apply_Bytes(Key_Record_At(PHY_KEY_Value, LAYER, 4), "3=01 9=03 11=36 13=05 15=37");
        Select_PHY_Key = 4;
        w->Dsp_Select_PHY_KeValue();
        QCOMPARE(w->ui->lineEdit->toPlainText(), QString(" ,< B .>"));
    }
};

QTEST_MAIN(TestRecords)
#include "test_records.moc"

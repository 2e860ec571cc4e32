// The key table: its entries and groups, and the caption maps that resolve a
// page button's text in either language.
#include "core/store.h"
#include "core/widget.h"
#include "editor/records.h"
#include "ui_widget.h"

#include <QtTest>

// One Widget is shared by every test function. initTestCase builds it and cleanupTestCase deletes
// it, so the caption maps one test fills are still there in the next. captionMaps therefore clears
// them before it counts entries, and pageButtonsResolve fills them again itself.
class TestKeyTable : public QObject
{
    Q_OBJECT

    Widget *w = nullptr;

private slots:
    void initTestCase() { w = new Widget; }
    void cleanupTestCase() { delete w; }

    // Entries as the table gives them; non-ASCII signs by code point, so a
    // source saved in another encoding cannot pass.
    void entries_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("cn");
        QTest::addColumn<QString>("en");
        QTest::addColumn<int>("code");

        // Adds a row whose Chinese and English captions are the same string. The row tag is the
        // index, so a failing row names its table entry.
        auto both = [](int i, const QString &c, int code) {
            QTest::addRow("%d", i) << i << c << c << code;
        };
        both(0, "Ctrl+", 0x01);
        both(7, "Right Win+", 0x80);
        both(11, "Shift+Win+", 0x0A);
        both(14, "Ctrl+Alt+Shift+Win+", 0x0F);
        both(15, "control", 0x01);
        both(19, "Right option", 0x40);
        both(20, "~", 0x35);
        both(27, QString(QChar(0xFF06)), 0x24);
        both(31, "-", 0x2D);
        both(37, "\"", 0x34);
        both(40, "?", 0x38);
        // Entries whose two languages differ are written out in full. The index-42 form, the same
        // caption with "1" added and another code byte, is the second half of a multimedia pair
        // that groups() checks.
        QTest::addRow("41") << 41 << QString::fromUtf8("播放/暂停") << "Play/Pause" << 0xCD;
        QTest::addRow("42") << 42 << QString::fromUtf8("播放/暂停1") << "Play/Pause1" << 0x00;
        QTest::addRow("50") << 50 << QString::fromUtf8("我的电脑1") << "My Computer1" << 0x01;
        QTest::addRow("65") << 65 << QString::fromUtf8("打开浏览器") << "WWW home" << 0x23;
        QTest::addRow("66") << 66 << QString::fromUtf8("打开浏览器1") << "WWW home1" << 0x02;
        QTest::addRow("81") << 81 << QString::fromUtf8("网页后退") << "WWW Pageback" << 0x24;
        QTest::addRow("82") << 82 << QString::fromUtf8("网页后退1") << "WWW Pageback1" << 0x02;
        QTest::addRow("83") << 83 << QString::fromUtf8("红色") << "Red" << 0x10;
        QTest::addRow("89") << 89 << QString::fromUtf8("紫色") << "Purple" << 0x70;
        QTest::addRow("90") << 90 << QString::fromUtf8("LED模式0") << "LED Mode0" << 0x00;
        QTest::addRow("95") << 95 << QString::fromUtf8("LED模式5") << "LED Mode5" << 0x05;
        QTest::addRow("96") << 96 << QString::fromUtf8("鼠标左键") << "Mouse LeftKey" << 0x61;
        QTest::addRow("101") << 101 << QString::fromUtf8("Ctrl+鼠标向上") << "Ctrl+Mouse Up" << 0x66;
        QTest::addRow("107") << 107 << QString::fromUtf8("点赞") << "Like" << 0x70;
        QTest::addRow("108") << 108 << QString::fromUtf8("向左划屏") << "Swipe left" << 0x6C;
        QTest::addRow("111") << 111 << QString::fromUtf8("向下划屏") << "Swipe Down" << 0x6F;
        both(112, "F1", 0x3A);
        both(123, "F12", 0x45);
        both(124, "F13", 0x68);
        both(135, "F24", 0x73);
        both(136, QString(QChar(0x2190)), 0x50);
        both(137, "PrtSc\nSysRq", 0x46);
        both(144, "Page\nDown", 0x4E);
        both(149, QString(QChar(0x25A4)), 0x65);
        both(150, "Caps Lock", 0x39);
        both(151, "A", 0x04);
        both(176, "Z", 0x1D);
        // A digit followed by a code point, so this caption mixes an ASCII and a non-ASCII sign.
        both(183, QStringLiteral("7") + QChar(0xFF06), 0x24);
        both(186, "0)", 0x27);
        both(187, "Enter", 0x28);
        both(189, QString(QChar(0x2190)) + "Back\nspace", 0x2A);
        both(196, "\\|", 0x31);
        both(197, QStringLiteral("~") + QChar(0x3001), 0x35);
        both(199, "' \"", 0x34);
        both(200, "~`", 0x32);
        both(204, QString(QChar(0xFF0B)), 0x57);
        both(205, QString(QChar(0xFF0D)), 0x56);
        both(206, QString(QChar(0x00D7)), 0x55);
        both(207, QString(QChar(0x00F7)), 0x54);
        both(209, "ENTER", 0x28);
        both(210, "Enter", 0x58);
        both(211, "1", 0x59);
        both(220, "0", 0x62);
        both(221, QString(QChar(0x25AA)), 0x63);
        both(222, "><", 0x64);
        both(223, "NULL", 0x00);
    }

    // The three tables are parallel arrays read at the same index. A failure shows whether the
    // Chinese caption, the English caption or the code byte is the one that differs.
    void entries()
    {
        QFETCH(int, index);
        QFETCH(QString, cn);
        QFETCH(QString, en);
        QFETCH(int, code);
        QCOMPARE(w->BasicKey_CN[index], cn);
        QCOMPARE(w->BasicKey_EN[index], en);
        QCOMPARE(int(w->BasicKey_Code[index]), code);
    }

    void groups()
    {
        QCOMPARE(int(w->BasicKey_Count), 224);
        // The nine group bounds are compared as one byte array, so a failure prints both sequences
        // whole. Longest_Captions in test_layouts.cpp reads the pairs [2]..[3], [6]..[7] and [8]
        // as the multimedia, mouse and plain-key ranges.
        const uchar range[9] = {0, 40, 41, 81, 82, 95, 96, 111, 112};
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(w->BasicKey_Range), 9),
                 QByteArray(reinterpret_cast<const char *>(range), 9));
        for (int i = 0; i < 224; ++i) {
            // Each of the 224 entries needs a caption in both languages. The tag carries the
            // index, so an empty caption is located at once.
            QVERIFY2(!w->BasicKey_CN[i].isEmpty() && !w->BasicKey_EN[i].isEmpty(), qPrintable(QString::number(i)));
            // Outside multimedia, LED and mouse entries both languages share one caption.
            if (i < 41 || i > 111)
                QCOMPARE(w->BasicKey_EN[i], w->BasicKey_CN[i]);
        }
        // Every modifier combination has its newer-layout codes, one per set bit.
        for (int i = 0; i < 20; ++i) {
            // In the first 20 entries the code byte is a modifier mask. Modifier_Codes turns it
            // into one code per set bit, and the loop rebuilds the mask from each code's offset
            // from MOD_LEFT_CTRL. For example, entry 11 has 0x0A, so the codes at offsets 1 and 3
            // give 0x02 | 0x08 = 0x0A. A code that is missing, or one for a bit that is not set,
            // changes the rebuilt byte.
            const uchar mask = w->BasicKey_Code[i];
            uchar bits = 0;
            for (uchar c : Modifier_Codes(mask))
                bits |= uchar(1 << (c - MOD_LEFT_CTRL));
            QCOMPARE(bits, mask);
        }
        // Multimedia pairs: the high byte's entry repeats the caption with "1".
        const int usages[21] = {0x00CD, 0x00B7, 0x00B6, 0x00B5, 0x0194, 0x006F, 0x0070, 0x0183, 0x00E2, 0x00E9, 0x00EA,
                                0x0192, 0x0223, 0x018A, 0x0152, 0x0153, 0x0154, 0x0155, 0x0227, 0x0225, 0x0224};
        for (int p = 0; p < 21; ++p) {
            // The pairs start at 41, 43 and so on up to 81 when p = 20. The last pair therefore
            // reaches entry 82.
            const int lo = 41 + 2 * p;
            QCOMPARE(w->BasicKey_CN[lo + 1], w->BasicKey_CN[lo] + "1");
            QCOMPARE(w->BasicKey_EN[lo + 1], w->BasicKey_EN[lo] + "1");
            // << binds tighter than |, so the high entry's byte is shifted before the join. For p
            // = 20, 0x24 | 0x02 << 8 = 0x0224, which matches rows 81 and 82 of entries_data and
            // the last usage in the table.
            QCOMPARE(w->BasicKey_Code[lo] | w->BasicKey_Code[lo + 1] << 8, usages[p]);
        }
        // LED entries repeat the colour and mode names.
        for (int c = 0; c < 7; ++c) {
            QCOMPARE(w->BasicKey_CN[83 + c], w->Color_Name_CN[c]);
            QCOMPARE(w->BasicKey_EN[83 + c], w->Color_Name_EN[c]);
            // Colour c has code (c + 1) << 4. Red (c = 0) has 0x10 and purple (c = 6) has 0x70, as
            // in rows 83 and 89.
            QCOMPARE(int(w->BasicKey_Code[83 + c]), (c + 1) << 4);
        }
        for (int m = 0; m < 6; ++m) {
            QCOMPARE(w->BasicKey_CN[90 + m], w->Led_Mode_Name_CN[m]);
            QCOMPARE(w->BasicKey_EN[90 + m], w->Led_Mode_Name_EN[m]);
            // The six mode entries use their own mode number as the code, 0 to 5.
            QCOMPARE(int(w->BasicKey_Code[90 + m]), m);
        }
        // Mouse and gesture actions use each code of 0x61..0x70 once.
        QSet<int> actions;
        for (int i = 96; i <= 111; ++i)
            actions.insert(w->BasicKey_Code[i]);
        // Sixteen entries give sixteen distinct values, bounded by 0x61 and 0x70. That range holds
        // exactly sixteen values, so each code is used once.
        QCOMPARE(actions.size(), 16);
        QCOMPARE(*std::min_element(actions.begin(), actions.end()), 0x61);
        QCOMPARE(*std::max_element(actions.begin(), actions.end()), 0x70);
        // Plain keys: one entry per usage, except Enter's 0x28 (187 and 209).
        QMap<int, int> usage;
        for (int i = 112; i < 224; ++i)
            usage[w->BasicKey_Code[i]]++;
        // 112 entries and 111 distinct usages, with 0x28 counted twice. That leaves 110 other
        // usages for 110 entries, so every other usage, including NULL's 0x00, appears exactly
        // once.
        QCOMPARE(usage.size(), 111);
        QCOMPARE(usage.value(0x28), 2);
    }

    void controlNames()
    {
        // Spot checks of the caption tables. The first fifteen key names are the same in both
        // languages, and names from 15 on carry a language-specific suffix.
        QCOMPARE(w->KeyName_CN[0], QString("KEY1"));
        QCOMPARE(w->KeyName_EN[14], QString("KEY15"));
        QCOMPARE(w->KeyName_CN[15], QString::fromUtf8("K1_左"));
        QCOMPARE(w->KeyName_CN[19], QString::fromUtf8("K2_中"));
        QCOMPARE(w->KeyName_CN[26], QString::fromUtf8("K4_右"));
        QCOMPARE(w->KeyName_EN[16], QString("k1_middle"));
        QCOMPARE(w->KeyName_EN[26], QString("k4_right"));
        QCOMPARE(w->Color_Name_CN[4], QString::fromUtf8("青色"));
        QCOMPARE(w->Led_Mode_Name_EN[3], QString("LED Mode3"));
    }

    // The maps grow by language and are never cleared: both languages resolve
    // after both calls, and calling again changes nothing.
    void captionMaps()
    {
        // Earlier calls on the shared Widget may have filled the maps, and the counts below hold
        // only from empty maps.
        w->BasicKey_Index_Map.clear();
        w->BasicKey_Code_Map.clear();
        w->InitBasic();
        // 224 Chinese captions give 223 keys because "Enter" stands at both 187 and 210. "Mute" is
        // missing, which shows that InitBasic adds only the Chinese side.
        QCOMPARE(w->BasicKey_Index_Map.size(), 223);
        QVERIFY(!w->BasicKey_Index_Map.contains("Mute"));
        w->InitBasicEn();
        // Entries 41 to 111 are the 71 whose English caption differs from the Chinese one, and 223
        // + 71 = 294. Every English caption outside that range is already a key.
        QCOMPARE(w->BasicKey_Index_Map.size(), 294);
        QCOMPARE(w->BasicKey_Code_Map.size(), 294);

        for (int i = 0; i < 224; ++i) {
            for (const QString &caption : {w->BasicKey_CN[i], w->BasicKey_EN[i]}) {
                // -1 marks a missing caption, and found >= i fails for it, so a caption absent
                // from the map fails here.
                const int found = w->BasicKey_Index_Map.value(caption, -1);
                // A caption at two indexes keeps the later one.
                QVERIFY2(found >= i, qPrintable(caption));
                // The caption found must really be that entry's, in one language or the other. The
                // code map must agree with the code table at the same index, so the two maps
                // cannot drift apart.
                QCOMPARE(w->BasicKey_CN[found] == caption || w->BasicKey_EN[found] == caption, true);
                QCOMPARE(w->BasicKey_Code_Map.value(caption), w->BasicKey_Code[found]);
            }
        }
        // "Enter" at 187 and 210 resolves to the later index, so its code is 210's 0x58, not 187's
        // 0x28. The upper-case "ENTER" is a separate key that keeps 0x28, and the lookup is
        // case-sensitive ("enter" is absent).
        QCOMPARE(w->BasicKey_Index_Map.value("Enter"), 210);
        QCOMPARE(int(w->BasicKey_Code_Map.value("Enter")), 0x58);
        QCOMPARE(w->BasicKey_Index_Map.value("ENTER"), 209);
        QCOMPARE(int(w->BasicKey_Code_Map.value("ENTER")), 0x28);
        QCOMPARE(w->BasicKey_Index_Map.value("NULL"), 223);
        QCOMPARE(int(w->BasicKey_Code_Map.value("NULL")), 0);
        // The "1" half of a multimedia pair is a key of its own, not folded into entry 41.
        QCOMPARE(w->BasicKey_Index_Map.value("Play/Pause1"), 42);
        // Both captions of one entry lead to the same index.
        QCOMPARE(w->BasicKey_Index_Map.value(QString::fromUtf8("静音")), w->BasicKey_Index_Map.value("Mute"));
        QVERIFY(!w->BasicKey_Index_Map.contains("enter"));
        QVERIFY(!w->BasicKey_Index_Map.contains("clear"));

        // The maps are copied after both calls. Running the two calls again must leave both maps
        // equal to these copies.
        const auto indexes = w->BasicKey_Index_Map;
        const auto codes = w->BasicKey_Code_Map;
        w->InitBasic();
        w->InitBasicEn();
        QVERIFY(w->BasicKey_Index_Map == indexes);
        QVERIFY(w->BasicKey_Code_Map == codes);
    }

    // Page buttons act through their texts: every text a page button shows
    // must be a caption (swatches and the delay page's labels carry none).
    void pageButtonsResolve()
    {
        // Fills the maps here so this test does not depend on the order in which QtTest runs the
        // functions.
        w->InitBasic();
        w->InitBasicEn();
        int named = 0;
        // Editor_Buttons is the window's list of page buttons, and each one shown is looked up by
        // its current text.
        for (QPushButton *button : qAsConst(w->Editor_Buttons)) {
            const QString name = button->objectName();
            if (name.startsWith("LED_color_") || name.startsWith("pushButton_delay_"))
                continue;
            ++named;
            QVERIFY2(w->BasicKey_Index_Map.contains(button->text()),
                     qPrintable(name + ": " + button->text()));
        }
        // Guards against an empty list or skip rules that match everything, either of which would
        // let the loop pass without checking a button.
        QVERIFY(named > 0);
    }
};

QTEST_MAIN(TestKeyTable)
#include "test_keytable.moc"

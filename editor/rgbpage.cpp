// The RGB page: per-key colours and a per-layer LED mode on newer keypads
// (kept in the LED state and sent in LED reports), one colour and mode per
// layer in the layer's LED record on older keypads.
#include "core/store.h"
#include "core/logging.h"
#include "core/widget.h"
#include "editor/pages.h"
#include "ui_widget.h"

#include <QDebug>
#include <QPushButton>

void Widget::Set_Rgb_KeyColor()
{
    QList<QPushButton *> swatches;
    for (int n = 1; n <= 56; ++n) {
        const QString name = QStringLiteral("LED_color_%1").arg(n);
        if (QPushButton *swatch = findChild<QPushButton *>(name))
            swatches.append(swatch);
        else
            qCWarning(Quillbox_Log) << "Button not found:" << name;
    }

    for (QPushButton *swatch : qAsConst(swatches)) {
        auto LED_Color_Clicked = [this, swatch]() {
            qCDebug(Quillbox_Log) << "Button clicked-----:" << swatch->text();
            // The swatch's colour is the one its style sheet gives it; the
            // palette carries it only once the style sheet has been applied.
            QColor color = Swatch_Color(swatch->styleSheet());
            if (!color.isValid()) {
                swatch->ensurePolished();
                color = swatch->palette().color(QPalette::Button);
            }
            const int key = Select_PHY_Key;
            QPushButton *keyButton = key >= 1 && key <= 16 ? Key_Slot_Button(key) : nullptr;
            if (!keyButton) {
                qCWarning(Quillbox_Log) << "Invalid Select_PHY_Key:" << key;
                return;
            }
            keyButton->setStyleSheet(Led_Tint_Style(color));
            const int layer = Select_PHY_Key_Layer;
            uchar *rgb = KeyBoard_KeyLed + layer * 48 + (key - 1) * 3;
            rgb[0] = uchar(color.red());
            rgb[1] = uchar(color.green());
            rgb[2] = uchar(color.blue());
            RgbLED_Change_Flag = 1;
            // An older keypad keeps its LED settings in record 0 instead.
            if (Is_New_Generation()) {
                Note_Unsaved_Change();
                Led_Note_Colour(layer, key);
            }
            qCDebug(Quillbox_Log) << "KeyBoard_KeyLed updated:" << "R:" << int(rgb[0]) << "G:" << int(rgb[1]) << "B:" << int(rgb[2]);
        };
        connect(swatch, &QPushButton::clicked, this, LED_Color_Clicked);
    }

    for (int n = 0; n <= 5; ++n) {
        QPushButton *modeButton = findChild<QPushButton *>(QStringLiteral("LED_Mode_%1").arg(n));
        if (!modeButton)
            continue;
        auto LED_Mode_Clicked = [this, n]() {
            const int layer = Select_PHY_Key_Layer;
            RGB_LED_Md[layer] = uchar(n);
            RgbLED_Change_Flag = 1;
            if (Is_New_Generation()) {
                Note_Unsaved_Change();
                Led_Note_Mode(layer);
            }
            Show_Rgb_Mode();
            qCDebug(Quillbox_Log) << "Selected mode:" << int(RGB_LED_Md[layer]);
        };
        connect(modeButton, &QPushButton::clicked, modeButton, LED_Mode_Clicked, Qt::DirectConnection);
    }
    Show_Led_Mode(-1);
}

void Widget::SetRgb_Led_Key(int index)
{
    // Only an index of the key table names a colour or a mode.
    if (index < 0 || index >= BasicKey_Count)
        return;
    const uchar layer = Select_PHY_Key_Layer;
    uchar *led = Key_Record_At(PHY_KEY_Value, layer, 0);
    led[0] = 0xFE;
    led[1] = 0xB0;
    led[2] = uchar(layer + 1);
    led[3] = Select_PHY_Key_Mode;
    qCDebug(Quillbox_Log, "SetRgb_Led_Key(int index) %d", index);

    const uchar code = BasicKey_Code[index];
    led[11] = Merge_Led_Byte(led[11], code);
    led[9] = 1;
    // Only the LED record changes, whatever key may still be selected.
    Flag_KeyVale_Modify(layer, 0);

    // A colour given to a record that held no LED setting sets its mode too.
    Show_Rgb_Mode();
    ui->lineEdit->setPlainText(Older_Led_Text());
}

// The Procreate page of newer keypads: 31 shortcuts of the drawing
// application, built at run time as the last tab.
#include "core/store.h"
#include "core/logging.h"
#include "core/widget.h"
#include "editor/pages.h"
#include "editor/records.h"
#include "ui_widget.h"

#include <QDebug>
#include <QGridLayout>
#include <QTabWidget>

// The tab's text also marks that the page has already been built.
static const char PROCREATE_TAB_TEXT[] = "Procreate";

void Widget::Procreate_Page()
{
    // A repeated call finds the tab and returns before adding anything, so the page is built once.
    for (int i = 0; i < ui->tabWidget->count(); ++i) {
        if (ui->tabWidget->tabText(i) == QLatin1String(PROCREATE_TAB_TEXT))
            return;
    }

    // The page has no parent until addTab, which gives it to the tab widget.
    auto *page = new QWidget;
    ui->tabWidget->addTab(page, QString::fromLatin1(PROCREATE_TAB_TEXT));
    auto *grid = new QGridLayout(page);

    int row = 0, column = 0;
    for (const Procreate_Shortcut &shortcut : Procreate_Shortcuts) {
        auto *button = new QPushButton(page);
        button->setText(Lang_Mode != 0 ? QString::fromUtf8(shortcut.en) : QString::fromUtf8(shortcut.cn));
        // The codes travel with the button and are read back on each click.
        button->setProperty("data-value", Procreate_Value(shortcut));
        button->setStyleSheet(QString::fromLatin1(PROCREATE_BUTTON_STYLE));
        grid->addWidget(button, row, column);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

        // The selected key and layer are read when the button is clicked, not when it is built, so
        // one button serves whichever key is selected.
        auto Procreate_Key_Clicked = [this, button]() {
            const QVariant value = button->property("data-value");
            const int key = Select_PHY_Key;
            // Without a selected key nothing is written or captioned.
            if (key == 0) {
                qCWarning(Quillbox_Log) << "Invalid Select_PHY_Key:" << key;
                return;
            }
            const uchar layer = Select_PHY_Key_Layer;
            uchar *rec = Key_Record_At(PHY2_KEY_Value, layer, key);
            // A shortcut replaces an assignment of another action type (mouse,
            // gesture, multimedia) as the page buttons do, so no keyboard
            // record keeps that action's bytes.
            if (rec[3] != Select_PHY_Key_Mode)
                on_CleanButton_clicked();
            // If the value is rejected, the record and its modify flag stay as they were, but the
            // captions below are still set.
            if (Write_Procreate_Codes(rec, value, Select_PHY_Key_Mode)) {
                Record_Address_Active(layer, key);
                Flag_KeyVale_Modify(layer, uchar(key));
                static const char *const written[3] = {"PHY2_KEY_Value updated (single value):",
                                                       "PHY2_KEY_Value updated (two values):",
                                                       "PHY2_KEY_Value updated (three values):"};
                // The line is built only while debug output is on. The entry count (1..3 after a
                // write) picks the message.
                if (Quillbox_Log().isDebugEnabled()) {
                    QDebug line = QMessageLogger(__FILE__, __LINE__, Q_FUNC_INFO).debug(Quillbox_Log());
                    const int count = Record_Entry_Count(rec, true);
                    line << written[count - 1];
                    for (int i = 0; i < count; ++i)
                        line << QString::number(rec[New_Code_Byte(i)], 16);
                }
            }
            // Only keys 1..25 are looked up among the slot buttons. Any other key is only logged.
            QPushButton *keyButton = key <= 25 ? Key_Slot_Button(key) : nullptr;
            if (!keyButton) {
                qCWarning(Quillbox_Log) << "Invalid Select_PHY_Key:" << key;
                return;
            }
            keyButton->setText(button->text());
            ui->lineEdit->setPlainText(button->text());
        };
        connect(button, &QPushButton::clicked, this, Procreate_Key_Clicked);

        // Eight columns per row, so the 31 shortcuts fill rows 0..3 and the last row holds 7.
        if (column == 7) {
            column = 0;
            ++row;
        } else {
            ++column;
        }
    }

    // Equal stretch gives every row and column the same share of the page.
    for (int r = 0; r < grid->rowCount(); ++r)
        grid->setRowStretch(r, 1);
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->setColumnStretch(c, 1);
}

#include "core/store.h"
#include "core/widget.h"
#include "ui_widget.h"

#include <QApplication>
#include <QScreen>
#include <QtTest>

class TestWindow : public QObject
{
    Q_OBJECT
private slots:
    void constructsMaximised()
    {
        Widget w;
        QVERIFY(w.isVisible());
        QCOMPARE(w.geometry(), QGuiApplication::primaryScreen()->availableGeometry());
        QVERIFY(w.Poll_Timer->isActive());
        QCOMPARE(w.Poll_Timer->interval(), 100);
    }
};

QTEST_MAIN(TestWindow)
#include "test_window.moc"

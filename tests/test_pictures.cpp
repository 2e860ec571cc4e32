// Pictures are decoded once and their recent scalings kept; the chooser
// scales its pictures when it is shown.
#include "support.h"

#include "dialogs/dialog1.h"
#include "layouts/picture.h"
#include "ui_dialog1.h"

#include <QImage>
#include <QLabel>
#include <QResizeEvent>
#include <QtTest>

// What a picture looks like decoded and scaled afresh.
static QImage Fresh(const QString &path, int w, int h)
{
    return QPixmap::fromImage(QImage(path)).scaled(w, h, Qt::KeepAspectRatio, Qt::SmoothTransformation).toImage();
}

static void Resize_To(Widget &w, int width, int height)
{
    QResizeEvent ev(QSize(width, height), w.size());
    QCoreApplication::sendEvent(&w, &ev);
}

class TestPictures : public QObject
{
    Q_OBJECT

private slots:
    void init() { support::resetAll(); }

    // More sizes of one picture than are kept, in turn and again, and several
    // pictures between them: every answer is the fresh scaling.
    void cachedEqualsFresh()
    {
        const QString key = QStringLiteral(":/image/KEY1.png");
        const QString knob = QStringLiteral(":/image/KN_LEFT114x97.png");
        const QString model = QStringLiteral(":/image/KB_9ADD3.png");
        const struct { const QString &path; int w, h; } calls[] = {
            {key, 80, 80}, {key, 60, 60}, {knob, 60, 60}, {key, 81, 81}, {key, 100, 100},
            {key, 136, 136}, {key, 80, 80}, {knob, 81, 81}, {key, 60, 60}, {model, 480, 251},
            {key, 80, 80}, {key, 80, 60}, {key, 80, 80}, {model, 384, 150}, {model, 480, 251}, {knob, 60, 60},
        };
        for (const auto &c : calls) {
            const QImage got = Load_Scaled_Picture(c.path, c.w, c.h).toImage();
            const QImage want = Fresh(c.path, c.w, c.h);
            QVERIFY(!want.isNull());
            QCOMPARE(got.size(), want.size());
            QVERIFY2(got == want, qPrintable(QStringLiteral("%1 %2x%3").arg(c.path).arg(c.w).arg(c.h)));
        }
        // A picture that cannot be loaded and empty boxes, also once the
        // picture is known.
        QVERIFY(Load_Scaled_Picture(QStringLiteral(":/image/NO_SUCH.png"), 80, 80).isNull());
        QVERIFY(Load_Scaled_Picture(QStringLiteral(":/image/NO_SUCH.png"), 80, 80).isNull());
        QVERIFY(Load_Scaled_Picture(key, 0, 80).isNull());
        QVERIFY(Load_Scaled_Picture(key, 80, -1).isNull());
    }

    // Resized while hidden, the chooser shows pictures of the window's size
    // when it appears; while shown, it follows each resize at once.
    void chooserPicturesFollowTheWindow()
    {
        auto w = support::makeWindow();
        QCoreApplication::processEvents(); // the window system's own resizes first
        Dialog1 *d = w->Model_Dialog;
        QLabel *const pictures[6] = {d->ui->KB_12key_2VT, d->ui->KB_5key_Mute, d->ui->KB_3key_1VT_Mute,
                                     d->ui->KB_6key_2VT, d->ui->KB_6key_0VT, d->ui->KB_9key_3VT};
        auto Check = [&](int width, int height) {
            QCOMPARE(Window_W, width);
            QCOMPARE(Window_H, height);
            const Chooser_Rects r = Chooser_Layout(uint(width), uint(height));
            QCOMPARE(d->ui->pushButton->geometry(), To_QRect(r.caption));
            for (int id = 1; id <= 6; ++id) {
                const Kb_Rect &rect = r.model[id - 1];
                QCOMPARE(pictures[id - 1]->geometry(), To_QRect(rect));
                QCOMPARE(d->buttonGroup->button(id)->geometry(), To_QRect(rect));
                const QImage want = Fresh(QString::fromLatin1(Chooser_Model_Of(id)->picture), rect.w, rect.h);
                QVERIFY(pictures[id - 1]->pixmap(Qt::ReturnByValue).toImage() == want);
            }
        };

        Resize_To(*w, 1600, 900);
        Resize_To(*w, 1366, 768);
        QVERIFY(d->isHidden());
        d->show();
        Check(1366, 768);

        Resize_To(*w, 1500, 850);
        Check(1500, 850);

        d->hide();
        Resize_To(*w, 1700, 950);
        d->show();
        Check(1700, 950);
        d->hide();
    }
};

QTEST_MAIN(TestPictures)
#include "test_pictures.moc"

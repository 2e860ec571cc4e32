// Writes what a user or a test can observe of the started window, so that two
// builds can be compared byte for byte after a change to the start-up order:
//   window_dump <dir>
// runs the program's own main (emulated hidapi, no keypad) and, once the
// window has painted for the first time, writes into <dir>:
//   widgets.txt   every widget of the window and of its other top-level
//                 windows: class, name, parent, every property (palette,
//                 font, style sheet ...), attributes, focus chain, children
//   debug.txt     the debug lines of the whole run, in order
//   warnings.txt  the toolkit's warnings and complaints (the style engine's
//                 follow the number of style polishes, so they are kept apart)
//   window.png, page0.png .. page5.png   the window, then with each page shown
//   widgets-shown.txt  as widgets.txt, once every page has been shown (a page
//                 never shown keeps the size hint Qt measured at the first
//                 show, from the texts it had then)
// Compare two dumps with  cmp -s  or  diff -r.
#define main Quillbox_Main
#include "core/main.cpp"
#undef main

#include "ui_widget.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLoggingCategory>
#include <QMetaProperty>
#include <QPixmap>
#include <QRegularExpression>
#include <QStyle>
#include <QTimer>

#include <cstdio>

namespace {

QString Out_Dir;
QStringList Debug_Lines, Warnings;

void Capture(QtMsgType type, const QMessageLogContext &, const QString &msg)
{
    // The style engine's complaints about unknown properties come once per
    // style rule built: they follow the number of polishes, not the program.
    const bool program = (type == QtDebugMsg || type == QtInfoMsg) && !msg.startsWith(QLatin1String("Unknown property"));
    (program ? Debug_Lines : Warnings) << msg;
}

QString Image_Hash(const QImage &img)
{
    if (img.isNull())
        return QStringLiteral("null");
    const QByteArray bytes(reinterpret_cast<const char *>(img.constBits()), int(img.sizeInBytes()));
    return QStringLiteral("%1x%2 fmt %3 %4")
        .arg(img.width())
        .arg(img.height())
        .arg(int(img.format()))
        .arg(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()));
}

QString Value_Text(const QVariant &v)
{
    switch (int(v.userType())) {
    case QMetaType::QPixmap:
        return Image_Hash(v.value<QPixmap>().toImage());
    case QMetaType::QIcon: {
        const QIcon icon = v.value<QIcon>();
        return icon.isNull() ? QStringLiteral("null") : Image_Hash(icon.pixmap(32).toImage());
    }
    case QMetaType::QFont:
        return v.value<QFont>().toString() + QStringLiteral(" resolve=%1").arg(v.value<QFont>().resolve());
    case QMetaType::QPalette: {
        const QPalette pal = v.value<QPalette>();
        QString s = QStringLiteral("resolve %1").arg(pal.resolve());
        for (int g = 0; g < QPalette::NColorGroups; ++g) {
            for (int r = 0; r < QPalette::NColorRoles; ++r) {
                const QBrush &b = pal.brush(QPalette::ColorGroup(g), QPalette::ColorRole(r));
                s += QStringLiteral(" %1/%2:%3/%4").arg(g).arg(r).arg(b.color().name(QColor::HexArgb)).arg(int(b.style()));
                if (b.gradient())
                    s += QStringLiteral("/gradient");
            }
        }
        return s;
    }
    case QMetaType::QLocale:
        return v.toLocale().name();
    default:
        break;
    }
    QString s;
    QDebug(&s).nospace() << v;
    // Addresses differ from run to run.
    return s.replace(QRegularExpression(QStringLiteral("0x[0-9a-f]+")), QStringLiteral("0x."));
}

QString Name_Of(const QObject *o)
{
    return o ? QStringLiteral("%1(%2)").arg(QString::fromLatin1(o->metaObject()->className()), o->objectName())
             : QStringLiteral("-");
}

void Dump_Widget(QWidget *w, QTextStream &out)
{
    out << "== " << Name_Of(w) << " parent " << Name_Of(w->parent()) << "\n";
    const QMetaObject *mo = w->metaObject();
    for (int i = 0; i < mo->propertyCount(); ++i) {
        const QMetaProperty p = mo->property(i);
        out << "  " << p.name() << " = " << Value_Text(p.read(w)) << "\n";
    }
    out << "  style = " << w->style()->metaObject()->className() << "\n";
    out << "  attributes =";
    for (int a = 0; a < Qt::WA_AttributeCount; ++a) {
        if (w->testAttribute(Qt::WidgetAttribute(a)))
            out << " " << a;
    }
    out << "\n  flags = " << int(w->windowFlags()) << " state = " << int(w->windowState()) << "\n";
    out << "  next in focus chain = " << Name_Of(w->nextInFocusChain()) << "\n";
    out << "  children =";
    for (QObject *c : w->children())
        out << " " << Name_Of(c);
    out << "\n";
    for (const QByteArray &name : w->dynamicPropertyNames())
        out << "  dynamic " << name << " = " << Value_Text(w->property(name)) << "\n";
}

void Save(const QImage &img, const QString &name)
{
    img.save(Out_Dir + QLatin1Char('/') + name, "PNG");
}

void Dump_All()
{
    Widget *w = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *candidate = qobject_cast<Widget *>(top))
            w = candidate;
    }
    if (!w) {
        fprintf(stderr, "no window\n");
        QCoreApplication::exit(1);
        return;
    }
    auto Write_Widgets = [](const QString &name) {
        QFile file(Out_Dir + QLatin1Char('/') + name);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        QTextStream out(&file);
        out.setCodec("UTF-8");
        QList<QWidget *> tops = QApplication::topLevelWidgets();
        std::sort(tops.begin(), tops.end(), [](QWidget *a, QWidget *b) { return Name_Of(a) < Name_Of(b); });
        for (QWidget *top : tops) {
            Dump_Widget(top, out);
            for (QWidget *c : top->findChildren<QWidget *>())
                Dump_Widget(c, out);
        }
    };
    Write_Widgets(QStringLiteral("widgets.txt"));

    Save(w->grab().toImage(), QStringLiteral("window.png"));
    for (int i = 0; i < 6; ++i) {
        w->ui->tabWidget->setCurrentIndex(i);
        QCoreApplication::processEvents();
        Save(w->grab().toImage(), QStringLiteral("page%1.png").arg(i));
    }
    Write_Widgets(QStringLiteral("widgets-shown.txt"));

    auto Write_Lines = [](const QString &name, const QStringList &lines) {
        QFile f(Out_Dir + QLatin1Char('/') + name);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(lines.join(QLatin1Char('\n')).toUtf8() + "\n");
    };
    Write_Lines(QStringLiteral("debug.txt"), Debug_Lines);
    Write_Lines(QStringLiteral("warnings.txt"), Warnings);
    QCoreApplication::exit(0);
}

// After the window's first paint and the flush it posts.
class First_Paint : public QObject
{
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->isWindow()) {
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, qApp, Dump_All);
        }
        return false;
    }
};

void Install()
{
    qInstallMessageHandler(Capture);
    QLoggingCategory::setFilterRules(QStringLiteral("quillbox.debug=true"));
    qApp->installEventFilter(new First_Paint);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(Install)

int main(int argc, char **argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: window_dump <dir>\n");
        return 2;
    }
    Out_Dir = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(Out_Dir);
    int one = 1;
    return Quillbox_Main(one, argv);
}

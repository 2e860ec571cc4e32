// Draws every picture the program shows (key caps, knob parts, the keypad
// models of the model chooser, the customer edition's QR picture, the
// program's icon) and a .qrc that lists them. Run at build time:
// draw_pictures <output dir>.
// Everything is plain vector drawing on QImage, with digits from our own
// stroke table, so no font or platform plugin is involved and the output is
// the same on every machine.

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSaveFile>
#include <QStringList>
#include <QtMath>

#include <cstdio>

namespace {

// One look for everything. The window writes its captions in white over the
// key caps, the knob and the turn arrows, anywhere their buttons reach: every
// colour drawn there stays dark enough (luminance at most about 0.18) for
// white text on it to keep a contrast of 4.5:1.
const QColor Body_Fill(52, 52, 52);
const QColor Body_Border(131, 131, 131);
const QColor Cap_Skirt(88, 92, 100);
const QColor Cap_Rim(104, 109, 119);
const QColor Cap_Top_Hi(74, 78, 86);
const QColor Cap_Top_Lo(54, 57, 64);
const QColor Cap_Ink(108, 114, 126);        // the small number under a caption
const QColor Cap_Model_Ink(222, 224, 228);  // the large number of a model picture
const QColor Knob_Ring_Hi(100, 102, 108);
const QColor Knob_Ring_Lo(40, 41, 44);
const QColor Knob_Top_Hi(86, 90, 98);
const QColor Knob_Top_Lo(50, 53, 60);
const QColor Arrow_Ink(86, 116, 154);
const QColor Accent(20, 104, 196);

// Digits as strokes on a 4 x 6 grid, y downwards.
QPainterPath Digit_Path(int d)
{
    QPainterPath p;
    auto poly = [&p](std::initializer_list<QPointF> pts) {
        auto it = pts.begin();
        p.moveTo(*it);
        for (++it; it != pts.end(); ++it)
            p.lineTo(*it);
    };
    switch (d) {
    case 0:
        p.addRoundedRect(QRectF(0, 0, 4, 6), 1.6, 1.6);
        break;
    case 1:
        poly({{1.0, 1.2}, {2.4, 0}, {2.4, 6}});
        poly({{1.0, 6}, {3.6, 6}});
        break;
    case 2:
        p.moveTo(0.2, 1.4);
        p.cubicTo(0.4, -0.4, 3.8, -0.4, 3.8, 1.6);
        p.cubicTo(3.8, 3.0, 0.6, 4.2, 0.0, 6.0);
        p.lineTo(4.0, 6.0);
        break;
    case 3:
        p.moveTo(0.2, 0.8);
        p.cubicTo(1.2, -0.4, 4.0, -0.2, 3.8, 1.5);
        p.cubicTo(3.7, 2.6, 2.6, 2.9, 1.6, 2.9);
        p.moveTo(1.6, 2.9);
        p.cubicTo(2.9, 2.9, 4.0, 3.4, 4.0, 4.5);
        p.cubicTo(4.0, 6.4, 1.0, 6.5, 0.0, 5.2);
        break;
    case 4:
        poly({{3.0, 6}, {3.0, 0}, {0, 4.2}, {4.0, 4.2}});
        break;
    case 5:
        poly({{3.8, 0}, {0.5, 0}, {0.3, 2.7}});
        p.cubicTo(1.5, 2.0, 4.0, 2.2, 4.0, 4.2);
        p.cubicTo(4.0, 6.4, 0.8, 6.5, 0.0, 5.2);
        break;
    case 6:
        p.moveTo(3.4, 0.4);
        p.cubicTo(1.0, -0.8, 0.0, 1.8, 0.0, 3.8);
        p.addEllipse(QRectF(0, 2.4, 4, 3.6));
        break;
    case 7:
        poly({{0, 0}, {4, 0}, {1.4, 6}});
        break;
    case 8:
        p.addEllipse(QRectF(0.35, 0, 3.3, 2.8));
        p.addEllipse(QRectF(0, 2.8, 4, 3.2));
        break;
    case 9:
        p.addEllipse(QRectF(0, 0, 4, 3.6));
        p.moveTo(4.0, 1.8);
        p.cubicTo(4.0, 4.2, 3.0, 6.8, 0.6, 5.6);
        break;
    }
    return p;
}

// Width of a number drawn with glyph height `h`.
double Number_Width(int n, double h)
{
    const double s = h / 6.0;
    const double advance = 5.4 * s;
    return (QString::number(n).size() - 1) * advance + 4 * s;
}

// Draws a number centred on `centre`, glyph height `h`.
void Draw_Number(QPainter &g, int n, const QPointF &centre, double h, const QColor &ink)
{
    const QString digits = QString::number(n);
    const double s = h / 6.0;
    const double advance = 5.4 * s;
    const double width = Number_Width(n, h);
    g.save();
    QPen pen(ink, h * 0.15, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    g.setPen(pen);
    g.setBrush(Qt::NoBrush);
    for (int i = 0; i < digits.size(); ++i) {
        QTransform t;
        t.translate(centre.x() - width / 2 + i * advance, centre.y() - h / 2);
        t.scale(s, s);
        g.drawPath(t.map(Digit_Path(digits[i].digitValue())));
    }
    g.restore();
}

QImage New_Image(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

void Begin(QPainter &g, QImage &img)
{
    g.begin(&img);
    g.setRenderHint(QPainter::Antialiasing, true);
}

// A key cap seen from above: skirt, then a dished top with a faint rim, then
// its number: small in the corner where the window writes the key's caption
// over the cap, large in the middle on the model pictures.
void Draw_Cap(QPainter &g, const QRectF &r, int number, bool corner_number)
{
    const double u = qMin(r.width(), r.height());
    g.save();
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(0, 0, 0, 70));
    g.drawRoundedRect(r.adjusted(u * 0.03, u * 0.06, u * 0.01, u * 0.03), u * 0.16, u * 0.16);
    g.setBrush(Cap_Skirt);
    g.drawRoundedRect(r, u * 0.15, u * 0.15);
    const QRectF top = r.adjusted(u * 0.09, u * 0.06, -u * 0.09, -u * 0.16);
    QLinearGradient grad(top.topLeft(), top.bottomLeft());
    grad.setColorAt(0, Cap_Top_Hi);
    grad.setColorAt(1, Cap_Top_Lo);
    g.setPen(QPen(Cap_Rim, qMax(1.0, u * 0.012)));
    g.setBrush(grad);
    g.drawRoundedRect(top, u * 0.11, u * 0.11);
    g.restore();
    if (number <= 0)
        return;
    if (corner_number) {
        const double h = u * 0.15;
        const double w = Number_Width(number, h);
        Draw_Number(g, number, top.topLeft() + QPointF(u * 0.08 + w / 2, u * 0.07 + h / 2), h, Cap_Ink);
    } else {
        Draw_Number(g, number, top.center(), u * 0.34, Cap_Model_Ink);
    }
}

// A knob seen from above: knurled dark ring, light top, a pointer line.
void Draw_Knob(QPainter &g, const QPointF &c, double radius)
{
    g.save();
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(0, 0, 0, 80));
    g.drawEllipse(c + QPointF(radius * 0.03, radius * 0.06), radius, radius);
    QRadialGradient ring(c, radius, c - QPointF(radius * 0.3, radius * 0.4));
    ring.setColorAt(0, Knob_Ring_Hi);
    ring.setColorAt(1, Knob_Ring_Lo);
    g.setBrush(ring);
    g.drawEllipse(c, radius * 0.985, radius * 0.985);
    QPen tick(QColor(24, 24, 26), qMax(1.0, radius * 0.035), Qt::SolidLine, Qt::RoundCap);
    g.setPen(tick);
    for (int i = 0; i < 48; ++i) {
        const double a = i * 2 * M_PI / 48;
        const QPointF dir(qCos(a), qSin(a));
        g.drawLine(c + dir * radius * 0.84, c + dir * radius * 0.96);
    }
    g.setPen(QPen(QColor(30, 30, 32), radius * 0.02));
    QRadialGradient top(c, radius * 0.78, c - QPointF(radius * 0.25, radius * 0.35));
    top.setColorAt(0, Knob_Top_Hi);
    top.setColorAt(1, Knob_Top_Lo);
    g.setBrush(top);
    g.drawEllipse(c, radius * 0.78, radius * 0.78);
    g.setPen(QPen(Accent, radius * 0.09, Qt::SolidLine, Qt::RoundCap));
    g.drawLine(c - QPointF(0, radius * 0.28), c - QPointF(0, radius * 0.64));
    g.restore();
}

// A curved turn arrow in a w x h box; `left` turns counter-clockwise.
void Draw_Turn_Arrow(QPainter &g, int w, int h, bool left, bool block)
{
    g.save();
    if (left) {
        g.translate(w, 0);
        g.scale(-1, 1);
    }
    // A flat arc in the upper half, where a one-line caption across the
    // middle stays clear of it; longer captions run over it in white.
    const QPointF c(w / 2.0, h * 0.95);
    const double r = h * 0.80;
    const double pen = h * 0.11;
    QPainterPath arc;
    const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
    const double start = 128, span = -66; // clockwise over the top
    arc.arcMoveTo(box, start);
    arc.arcTo(box, start, span);
    g.setPen(QPen(Arrow_Ink, pen, Qt::SolidLine, Qt::RoundCap));
    g.setBrush(Qt::NoBrush);
    g.drawPath(arc);
    // Arrow head at the end of the arc, along its tangent.
    const double a = qDegreesToRadians(start + span);
    const QPointF tip = c + QPointF(qCos(a), -qSin(a)) * r;
    const QPointF tangent(qSin(a), qCos(a)); // direction of travel, clockwise
    const QPointF normal(-tangent.y(), tangent.x());
    const double head = h * 0.22;
    QPolygonF tri;
    tri << tip + tangent * head * 0.9 << tip + normal * head * 0.62 << tip - normal * head * 0.62;
    g.setPen(Qt::NoPen);
    g.setBrush(Arrow_Ink);
    g.drawPolygon(tri);
    if (block) {
        g.setBrush(Accent);
        const double s = h * 0.30;
        g.drawRoundedRect(QRectF(w / 2.0 - s / 2, h * 0.50 - s / 2, s, s), s * 0.2, s * 0.2);
    }
    g.restore();
}

void Draw_Body(QPainter &g, const QRectF &r, double radius, double border)
{
    g.save();
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(0, 0, 0, 60));
    g.drawRoundedRect(r.translated(border * 0.6, border), radius, radius);
    g.setPen(QPen(Body_Border, border));
    g.setBrush(Body_Fill);
    g.drawRoundedRect(r.adjusted(border / 2, border / 2, -border / 2, -border / 2), radius, radius);
    g.restore();
}

// A keypad model: body, key grid (cols x rows, numbered), knobs along the
// right or the top. Positions are fractions of the picture.
struct Model_Knob
{
    double x, y, r; // centre and radius as fractions of the picture height
};

QImage Draw_Model(int w, int h, double kx, double ky, int cols, int rows, double key,
                  std::initializer_list<Model_Knob> knobs)
{
    QImage img = New_Image(w, h);
    QPainter g;
    Begin(g, img);
    const double unit = h;
    Draw_Body(g, QRectF(0, 0, w, h).adjusted(unit * 0.02, unit * 0.02, -unit * 0.03, -unit * 0.04),
              unit * 0.07, unit * 0.012);
    const double pitch = key * 1.14;
    int n = 1;
    for (int row = 0; row < rows; ++row)
        for (int col = 0; col < cols; ++col)
            Draw_Cap(g, QRectF(kx * w + col * pitch * unit, ky * h + row * pitch * unit, key * unit, key * unit), n++, false);
    for (const Model_Knob &k : knobs)
        Draw_Knob(g, QPointF(k.x * w, k.y * h), k.r * unit);
    g.end();
    return img;
}

// A picture in the look of a printed QR code: finder squares in three
// corners and modules from a fixed pseudo-random sequence.
QImage Draw_Qr(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter g(&img);
    const int modules = 29;
    const double m = double(w) / (modules + 8);
    const QPointF o(4 * m, 4 * m);
    quint32 seed = 0x51B0C0DEu;
    auto next = [&seed]() {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };
    auto finder_at = [modules](int x, int y) {
        auto in = [](int a, int b) { return a >= b && a < b + 8; };
        return (in(x, 0) && in(y, 0)) || (in(x, modules - 8) && in(y, 0)) || (in(x, 0) && in(y, modules - 8));
    };
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(20, 20, 20));
    for (int y = 0; y < modules; ++y)
        for (int x = 0; x < modules; ++x) {
            const bool dark = next() % 100 < 47;
            if (!finder_at(x, y) && dark)
                g.drawRect(QRectF(o.x() + x * m, o.y() + y * m, m + 0.5, m + 0.5));
        }
    auto finder = [&](int x, int y) {
        g.setBrush(QColor(20, 20, 20));
        g.drawRect(QRectF(o.x() + x * m, o.y() + y * m, 7 * m, 7 * m));
        g.setBrush(Qt::white);
        g.drawRect(QRectF(o.x() + (x + 1) * m, o.y() + (y + 1) * m, 5 * m, 5 * m));
        g.setBrush(QColor(20, 20, 20));
        g.drawRect(QRectF(o.x() + (x + 2) * m, o.y() + (y + 2) * m, 3 * m, 3 * m));
    };
    finder(0, 0);
    finder(modules - 7, 0);
    finder(0, modules - 7);
    // A band under the code in the keypad's colours.
    g.setBrush(Body_Fill);
    g.drawRect(QRectF(0, w, w, h - w));
    g.setBrush(Accent);
    g.drawRect(QRectF(w * 0.3, w + (h - w) * 0.4, w * 0.4, (h - w) * 0.2));
    g.end();
    return img;
}

// The program's icon, in the desktop's menu and on its window: a small
// keypad, five keys and a knob.
QImage Draw_Icon(int size)
{
    QImage img = New_Image(size, size);
    QPainter g;
    Begin(g, img);
    const double s = size;
    Draw_Body(g, QRectF(s * 0.04, s * 0.14, s * 0.92, s * 0.74), s * 0.10, s * 0.025);
    const double key = s * 0.23, pitch = s * 0.27;
    const QPointF first(s * 0.11, s * 0.255);
    int n = 1;
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col) {
            const QRectF r(first + QPointF(col * pitch, row * pitch), QSizeF(key, key));
            if (row == 0 && col == 2)
                Draw_Knob(g, r.center(), key * 0.56);
            else
                Draw_Cap(g, r, n++, false);
        }
    g.end();
    return img;
}

struct Output
{
    QString dir;
    QStringList files;
    bool ok = true;

    void save(const QString &name, const QImage &img)
    {
        const QString path = dir + QStringLiteral("/image/") + name;
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Key and knob pictures are decoded at every start, so they are
        // stored without compression (quality 100), the quickest to decode
        // that Qt's writer makes. It still filters their rows, which takes
        // the decoder about as long again as the unfiltered pixels would.
        // The others are decoded only when a chooser or edition shows them.
        const bool atStart = name.startsWith(QLatin1String("KEY")) || name.startsWith(QLatin1String("KN_"));
        if (!img.save(path, "PNG", atStart ? 100 : -1)) {
            std::fprintf(stderr, "draw_pictures: cannot write %s\n", qPrintable(path));
            ok = false;
        }
        files << QStringLiteral("image/") + name;
    }
};

QImage Key_Cap(int w, int h, int number)
{
    QImage img = New_Image(w, h);
    QPainter g;
    Begin(g, img);
    const double m = qMin(w, h) * 0.04;
    Draw_Cap(g, QRectF(m, m, w - 2 * m, h - 2 * m), number, true);
    g.end();
    return img;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: draw_pictures <output dir>\n");
        return 2;
    }
    Output out;
    out.dir = QString::fromLocal8Bit(argv[1]);

    for (int n = 1; n <= 21; ++n)
        out.save(QStringLiteral("KEY%1.png").arg(n), Key_Cap(150, 150, n));
    out.save(QStringLiteral("KEY7_2.png"), Key_Cap(320, 150, 7));
    for (int n = 9; n <= 11; ++n)
        out.save(QStringLiteral("KEY%1_2.png").arg(n), Key_Cap(150, 113, n));

    {
        QImage img = New_Image(150, 150);
        QPainter g;
        Begin(g, img);
        Draw_Knob(g, QPointF(75, 74), 70);
        g.end();
        out.save(QStringLiteral("KN_IN150x150.png"), img);
    }
    for (int variant = 0; variant < 2; ++variant) {
        for (int left = 0; left < 2; ++left) {
            QImage img = New_Image(114, 97);
            QPainter g;
            Begin(g, img);
            Draw_Turn_Arrow(g, 114, 97, left, variant == 1);
            g.end();
            out.save(QStringLiteral("KN_") + (left ? QStringLiteral("LEFT") : QStringLiteral("RIGHT"))
                         + QStringLiteral("114x97") + (variant ? QStringLiteral("_2") : QString())
                         + QStringLiteral(".png"),
                     img);
        }
    }

    // The chooser's keypad models at their native sizes.
    out.save(QStringLiteral("KB_12ADD2.png"),
             Draw_Model(1190, 560, 0.07, 0.10, 4, 3, 0.24, {{0.80, 0.30, 0.15}, {0.80, 0.70, 0.15}}));
    out.save(QStringLiteral("KB_5KEY_MUTE.png"), Draw_Model(1491, 491, 0.065, 0.25, 5, 1, 0.44, {}));
    out.save(QStringLiteral("KB_3ADD1.png"), Draw_Model(1128, 442, 0.07, 0.24, 3, 1, 0.46, {{0.80, 0.47, 0.25}}));
    out.save(QStringLiteral("KB_6ADD2.png"),
             Draw_Model(596, 646, 0.11, 0.42, 3, 2, 0.22, {{0.30, 0.19, 0.12}, {0.70, 0.19, 0.12}}));
    {
        // In the chooser the 6+2 model's box overlaps this one's left edge:
        // keep the keypad clear of it.
        QImage img = New_Image(596, 446);
        QPainter g(&img);
        g.drawImage(90, 0, Draw_Model(506, 446, 0.066, 0.18, 3, 2, 0.30, {}));
        g.end();
        out.save(QStringLiteral("KB_6KEY.png"), img);
    }
    out.save(QStringLiteral("KB_9ADD3.png"),
             Draw_Model(821, 725, 0.07, 0.14, 3, 3, 0.22,
                        {{0.81, 0.19, 0.085}, {0.81, 0.45, 0.085}, {0.81, 0.75, 0.12}}));

    out.save(QStringLiteral("VESK_KD/KH_QR_CODE_EN.png"), Draw_Qr(1151, 1234));
    // Installed into the icon theme too, and in the resources for a window
    // started where it is not installed.
    out.save(QStringLiteral("quillbox.png"), Draw_Icon(256));

    QByteArray qrc = "<RCC>\n    <qresource prefix=\"/\">\n";
    for (const QString &f : qAsConst(out.files))
        qrc += "        <file>" + f.toUtf8() + "</file>\n";
    qrc += "    </qresource>\n</RCC>\n";
    QSaveFile file(out.dir + QStringLiteral("/pictures.qrc"));
    if (!file.open(QIODevice::WriteOnly) || file.write(qrc) != qrc.size() || !file.commit()) {
        std::fprintf(stderr, "draw_pictures: cannot write pictures.qrc\n");
        return 1;
    }
    return out.ok ? 0 : 1;
}

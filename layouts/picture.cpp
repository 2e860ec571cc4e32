#include "layouts/picture.h"

#include <QHash>
#include <QImage>
#include <QVector>

namespace {

// Each picture is decoded once and kept. Its last few scalings are kept too:
// a layout asks for the same picture at up to four sizes (its knobs), and
// drawing the same layout again at the same height then costs nothing, while
// a live resize only scales.
struct Picture_Entry
{
    QPixmap source; // null when the picture cannot be loaded
    struct Scaled
    {
        int w, h;
        QPixmap pixmap;
    };
    QVector<Scaled> recent; // most recently used first
};

constexpr int Kept_Scalings = 4;

Picture_Entry &Picture(const QString &path)
{
    static QHash<QString, Picture_Entry> pictures;
    auto it = pictures.find(path);
    if (it == pictures.end()) {
        Picture_Entry entry;
        const QImage image(path);
        if (!image.isNull())
            entry.source = QPixmap::fromImage(image);
        it = pictures.insert(path, entry);
    }
    return *it;
}

} // namespace

QPixmap Load_Scaled_Picture(const QString &path, int w, int h)
{
    if (w <= 0 || h <= 0)
        return QPixmap();
    Picture_Entry &entry = Picture(path);
    if (entry.source.isNull())
        return QPixmap();
    for (int i = 0; i < entry.recent.size(); ++i) {
        if (entry.recent[i].w == w && entry.recent[i].h == h) {
            entry.recent.move(i, 0);
            return entry.recent.first().pixmap;
        }
    }
    const QPixmap scaled = entry.source.scaled(w, h, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    entry.recent.prepend({w, h, scaled});
    if (entry.recent.size() > Kept_Scalings)
        entry.recent.removeLast();
    return scaled;
}

// Loads a compiled-in picture and scales it into a box, keeping its aspect
// ratio. A picture that cannot be loaded, or an empty box, gives no pixmap.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

inline QPixmap Load_Scaled_Picture(const QString &path, int w, int h)
{
    const QImage image(path);
    if (image.isNull() || w <= 0 || h <= 0)
        return QPixmap();
    return QPixmap::fromImage(image).scaled(w, h, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

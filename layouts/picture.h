// Loads a compiled-in picture and scales it into a box, keeping its aspect
// ratio. A picture that cannot be loaded, or an empty box, gives no pixmap.
#pragma once

#include <QPixmap>
#include <QString>

QPixmap Load_Scaled_Picture(const QString &path, int w, int h);

// The trace that the program built against the emulated keypad
// (onewindow_program.cpp) writes when QUILLBOX_TRACE names a file: its
// calls to the keypad library, its window's changes and, before the window
// first shows, its own log lines ("log ...").
#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

namespace traces {

// Every line of the trace at `path`; none while there is no file.
inline QStringList read(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

inline int count(const QStringList &trace, const QString &start)
{
    int n = 0;
    for (const QString &line : trace)
        n += line.startsWith(start) ? 1 : 0;
    return n;
}

// The window has read its keypad: the model query, the three layer reads
// of a newer keypad and their 76 replies.
inline bool linked(const QStringList &trace)
{
    return count(trace, QStringLiteral("write 03 FB FB FB")) >= 1 && count(trace, QStringLiteral("write 03 FA 19 00 03")) >= 1
           && count(trace, QStringLiteral("read 64")) >= 76;
}

// The trace without the program's own log lines: what the process did
// with the keypad and its window.
inline QStringList untraced(const QStringList &trace)
{
    QStringList calls;
    for (const QString &line : trace) {
        if (!line.startsWith(QLatin1String("log ")))
            calls.append(line);
    }
    return calls;
}

} // namespace traces

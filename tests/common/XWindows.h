#pragma once
// The X server's own view of a window, read with the X utilities (x11-utils):
// where it lies on the screen and whether it is viewable now. A display test
// that clicks or photographs another program's window, or one of ours that
// the window manager places, asks the server rather than the toolkit.

#include <QProcess>
#include <QWindow>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace pictova::testing {

// What `program` printed, or nothing when it did not finish.
inline QString outputOf(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000)) return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

struct XWindow {
    QRect rect;             // on the screen, its client area; empty when unknown
    bool viewable = false;  // mapped, and every window above it in the tree too
};

// The window with X id `id` (decimal or 0x hex).
inline XWindow xWindow(const QString& id) {
    const QString info = outputOf(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    const auto value = [&info](const char* label) {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(label))).match(info);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    XWindow w;
    const int width = value("Width"), height = value("Height");
    if (width > 0 && height > 0)
        w.rect = QRect(value("Absolute upper-left X"), value("Absolute upper-left Y"), width, height);
    w.viewable = info.contains(QLatin1String("Map State: IsViewable"));
    return w;
}

inline XWindow xWindow(WId id) { return xWindow(QString::number(id)); }

}  // namespace pictova::testing

// Screens of real programs for the recognition benchmark: windows of xterm
// (its default bitmap font and a TrueType face, with and without its scroll
// bar) and of Tk (a form, a list, a text editor with a line-number gutter, a
// table), each run on the benchmark's X server with its own fonts and
// hinting, its window manager's frame around it, and captured from the
// server. The benchmark writes the text they show, so it knows where each
// line is and what it says: xterm lays its text on a grid of cells, and the
// Tk programs print the box of every character they show.
#pragma once

#include "support/OcrScreens.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <QElapsedTimer>

#include <cstdio>
#include <memory>
#include <vector>

namespace pictova::bench::programs {

// One line of text a program shows: what it says, the box of its ink and
// the left edge of each of its characters and the right edge of the last one
// (text.size() + 1 values), all in picture pixels.
struct Line {
    QString text;
    QRect rect;
    std::vector<int> edges;
};

struct Screen {
    QImage picture;
    QString name;      // kind, face, theme and scale: "xterm-sb-fixed-light-x1-p3"
    QString kind;      // "xterm", "xterm-sb", "tk-form", ...
    int scale = 1;
    bool tuning = true;  // in the tuning half
    QRect client;        // the program's own window inside its frame
    std::vector<Line> lines;
};

// Runs a command and answers its standard output ("" when it fails).
inline QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(10000) || p.exitCode() != 0) return {};
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// A window's place on the screen: xwininfo's absolute upper-left corner and size.
inline QRect windowRect(const QString& id) {
    const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    auto value = [&](const char* label) {
        const QRegularExpression re(QStringLiteral("%1:\\s+(-?\\d+)").arg(QLatin1String(label)));
        const QRegularExpressionMatch m = re.match(info);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    return QRect(value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height"));
}

// The top-level window with this title, or "".
inline QString windowNamed(const QString& title) {
    const QString info = run(QStringLiteral("xwininfo"), {QStringLiteral("-name"), title});
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Window id: (0x[0-9a-f]+)")).match(info);
    return m.hasMatch() ? m.captured(1) : QString();
}

// The frame the window manager draws around a top-level window: left, right, top, bottom.
inline QMargins frameOf(const QString& id) {
    const QString info = run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_FRAME_EXTENTS")});
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)")).match(info);
    if (!m.hasMatch()) return {};
    return QMargins(m.captured(1).toInt(), m.captured(3).toInt(), m.captured(2).toInt(), m.captured(4).toInt());
}

inline QImage grab(const QRect& r) {
    return QGuiApplication::primaryScreen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage()
        .convertToFormat(QImage::Format_RGB32);
}

// Handles events for a moment while waiting on another program.
inline void pause(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
        QThread::msleep(10);
    }
}

// Grabs rect once the program has drawn it: two grabs a moment apart that
// are the same and show something of `probe` (a point of the last line).
inline QImage settledGrab(const QRect& rect) {
    QImage last;
    for (int i = 0; i < 100; ++i) {
        const QImage now = grab(rect);
        if (!last.isNull() && now == last) return now;
        last = now;
        pause(150);
    }
    return last;
}

// A program on the screen until this is destroyed.
class Running {
public:
    Running() = default;
    Running(const Running&) = delete;
    ~Running() {
        if (!process_) return;
        process_->terminate();
        if (!process_->waitForFinished(3000)) {
            process_->kill();
            process_->waitForFinished(2000);
        }
    }
    QProcess* start(const QString& program, const QStringList& args) {
        process_ = std::make_unique<QProcess>();
        process_->setProcessChannelMode(QProcess::SeparateChannels);
        process_->start(program, args);
        return process_.get();
    }
    // The top-level window titled title, once the window manager framed it.
    QString waitForWindow(const QString& title) {
        for (int i = 0; i < 200; ++i) {
            const QString id = windowNamed(title);
            if (!id.isEmpty() && !frameOf(id).isNull()) return id;
            pause(50);
        }
        return {};
    }

private:
    std::unique_ptr<QProcess> process_;
};

// How many windows were made so far: each one's title is its own.
inline int& windowsMade() {
    static int n = 0;
    return n;
}

// The faces the terminal is run with.
enum class TermFace { fixed, dejavu };

// One xterm screen: the lines, in a window rows high (one row more than the
// lines, hidden cursor), with or without the scroll bar. cellWidth: the
// width of a cell in this face at this scale, learnt from a window without
// scroll bar (0 to learn it here: the window must then have no scroll bar).
inline Screen xterm(const QStringList& text, TermFace face, bool scrollBar, bool dark, int scale, const QString& name,
                    QTemporaryDir& dir, int* cellWidth) {
    Screen screen;
    screen.scale = scale;
    screen.name = name;
    const QString file = dir.filePath(name + QStringLiteral(".txt"));
    const QString idFile = dir.filePath(name + QStringLiteral(".id"));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly)) return screen;
        f.write(text.join(QLatin1Char('\n')).toUtf8());
    }
    int columns = 20;
    for (const QString& t : text) columns = std::max(columns, int(t.size()) + 2);
    const int rows = int(text.size()) + 1;
    // A title as a shell sets it, told from the other windows' by a number.
    const QString title = QStringLiteral("deploy@build: ~/orders (%1)").arg(++windowsMade());
    QStringList args = {QStringLiteral("-title"), title, QStringLiteral("-geometry"),
                        QStringLiteral("%1x%2+0+0").arg(columns).arg(rows)};
    if (scrollBar) args << QStringLiteral("-sb");
    if (face == TermFace::fixed) {
        if (scale == 2) args << QStringLiteral("-fn") << QStringLiteral("12x24");
    } else {
        args << QStringLiteral("-fa") << QStringLiteral("DejaVu Sans Mono") << QStringLiteral("-fs")
             << QString::number(9 * scale);
    }
    if (dark) args << QStringLiteral("-bg") << QStringLiteral("#1e1e22") << QStringLiteral("-fg") << QStringLiteral("#e8e8ec");
    args << QStringLiteral("-e") << QStringLiteral("sh") << QStringLiteral("-c")
         << QStringLiteral("printf '\\033[?25l'; echo $WINDOWID > '%1'; cat '%2'; exec sleep 600").arg(idFile, file);
    Running term;
    term.start(QStringLiteral("xterm"), args);
    const QString top = term.waitForWindow(title);
    if (top.isEmpty()) return screen;
    QString vt;
    for (int i = 0; i < 200 && vt.isEmpty(); ++i) {
        QFile f(idFile);
        if (f.open(QIODevice::ReadOnly)) vt = QString::fromLatin1(f.readAll()).trimmed();
        if (vt.isEmpty()) pause(50);
    }
    if (vt.isEmpty()) return screen;
    bool ok = false;
    vt = QStringLiteral("0x%1").arg(vt.toULongLong(&ok), 0, 16);
    const QRect client = windowRect(top);
    const QRect area = windowRect(vt);
    const QMargins frame = frameOf(top);
    const QRect framed = client.marginsAdded(frame);
    screen.picture = settledGrab(framed);
    screen.client = client.translated(-framed.topLeft());
    // The text grid: two pixels of border inside the text window, the
    // scroll bar (when shown) on its left.
    const int border = 2;
    const int cellHeight = (area.height() - 2 * border) / rows;
    if (*cellWidth == 0) *cellWidth = (area.width() - 2 * border) / columns;
    const int right = area.right() + 1 - border - framed.left();
    const int left = right - columns * *cellWidth;
    const int top0 = area.top() + border - framed.top();
    for (int i = 0; i < text.size(); ++i) {
        Line line;
        line.text = text[i];
        for (int c = 0; c <= text[i].size(); ++c) line.edges.push_back(left + c * *cellWidth);
        line.rect = QRect(left, top0 + i * cellHeight, int(text[i].size()) * *cellWidth, cellHeight);
        screen.lines.push_back(line);
    }
    return screen;
}

// The title of the n-th window made, when it is a Tk one.
inline QString tkTitle(int n) { return QStringLiteral("Customer records (%1)").arg(n); }

// A Tk program (a Tcl script run by wish) that prints, once drawn, one line
// per text it shows: "ITEM<tab>x<tab>y<tab>height<tab>edges<tab>text", x and y
// on the screen, edges the left edge of each character and the right edge of
// the last, from x; then "READY".
inline Screen tk(const QString& script, const QString& name, int scale, QTemporaryDir& dir) {
    Screen screen;
    screen.scale = scale;
    screen.name = name;
    const QString file = dir.filePath(name + QStringLiteral(".tcl"));
    {
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly)) return screen;
        f.write(script.toUtf8());
    }
    Running wish;
    QProcess* p = wish.start(QStringLiteral("wish"), {file});
    QString out;
    for (int i = 0; i < 400 && !out.contains(QLatin1String("READY")); ++i) {
        p->waitForReadyRead(50);
        out += QString::fromUtf8(p->readAllStandardOutput());
    }
    if (!out.contains(QLatin1String("READY"))) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(name), p->readAllStandardError().constData());
        return screen;
    }
    const QString top = wish.waitForWindow(tkTitle(windowsMade()));
    if (top.isEmpty()) return screen;
    const QRect client = windowRect(top);
    const QRect framed = client.marginsAdded(frameOf(top));
    screen.picture = settledGrab(framed);
    screen.client = client.translated(-framed.topLeft());
    for (const QString& row : out.split(QLatin1Char('\n'))) {
        const QStringList f = row.split(QLatin1Char('\t'));
        if (f.size() < 6 || f[0] != QLatin1String("ITEM")) continue;
        Line line;
        line.text = f.mid(5).join(QLatin1Char('\t'));
        if (line.text.trimmed().isEmpty()) continue;
        const int x = f[1].toInt() - framed.left(), y = f[2].toInt() - framed.top(), h = f[3].toInt();
        for (const QString& e : f[4].split(QLatin1Char(','), Qt::SkipEmptyParts)) line.edges.push_back(x + e.toInt());
        if (int(line.edges.size()) != line.text.size() + 1) continue;
        line.rect = QRect(line.edges.front(), y, line.edges.back() - line.edges.front(), h);
        screen.lines.push_back(line);
    }
    return screen;
}

// Tcl that every Tk screen starts with: its scale, theme and title, and the
// procedures that print where its texts are.
inline QString tkPrologue(const QString& name, int scale, bool dark) {
    QString s = QStringLiteral(
        "# %4\n"
        "tk scaling %1\n"
        "wm title . {%2}\n"
        "wm geometry . +0+0\n"
        "set dark %3\n"
        "if {$dark} {\n"
        "  tk_setPalette background #2a2a30 foreground #e8e8ec selectBackground #44464e insertBackground #e8e8ec\n"
        "}\n"
        "proc edges {font text} {\n"
        "  set out {}\n"
        "  for {set i 0} {$i <= [string length $text]} {incr i} {\n"
        "    lappend out [font measure $font [string range $text 0 [expr {$i - 1}]]]\n"
        "  }\n"
        "  return [join $out ,]\n"
        "}\n"
        // A label anchored west: its text starts after its border and padding
        // and sits in the middle of its height.
        "proc label_item {w} {\n"
        "  set font [$w cget -font]\n"
        "  set text [$w cget -text]\n"
        "  set inset [expr {[$w cget -borderwidth] + [$w cget -highlightthickness] + [winfo pixels $w [$w cget -padx]]}]\n"
        "  set lh [font metrics $font -linespace]\n"
        "  set y [expr {[winfo rooty $w] + ([winfo height $w] - $lh) / 2}]\n"
        "  puts \"ITEM\\t[expr {[winfo rootx $w] + $inset}]\\t$y\\t$lh\\t[edges $font $text]\\t$text\"\n"
        "}\n"
        // An entry: the box of each of its characters.
        "proc entry_item {w} {\n"
        "  set text [$w get]\n"
        "  set n [string length $text]\n"
        "  set b0 [$w bbox 0]\n"
        "  set x0 [lindex $b0 0]\n"
        "  set out {}\n"
        "  for {set i 0} {$i < $n} {incr i} { lappend out [expr {[lindex [$w bbox $i] 0] - $x0}] }\n"
        "  set last [$w bbox [expr {$n - 1}]]\n"
        "  lappend out [expr {[lindex $last 0] + [lindex $last 2] - $x0}]\n"
        "  puts \"ITEM\\t[expr {[winfo rootx $w] + $x0}]\\t[expr {[winfo rooty $w] + [lindex $b0 1]}]\\t[lindex $b0 3]\\t[join $out ,]\\t$text\"\n"
        "}\n"
        // A text widget: each line, by the box of each character.
        "proc text_items {w} {\n"
        "  set last [lindex [split [$w index end-1c] .] 0]\n"
        "  for {set l 1} {$l <= $last} {incr l} {\n"
        "    set text [$w get $l.0 \"$l.0 lineend\"]\n"
        "    set n [string length $text]\n"
        "    if {$n == 0} continue\n"
        "    set b0 [$w bbox $l.0]\n"
        "    if {$b0 eq {}} continue\n"
        "    set x0 [lindex $b0 0]\n"
        "    set out {}\n"
        "    for {set i 0} {$i < $n} {incr i} { lappend out [expr {[lindex [$w bbox $l.$i] 0] - $x0}] }\n"
        "    set b [$w bbox $l.[expr {$n - 1}]]\n"
        "    lappend out [expr {[lindex $b 0] + [lindex $b 2] - $x0}]\n"
        "    set d [$w dlineinfo $l.0]\n"
        "    puts \"ITEM\\t[expr {[winfo rootx $w] + $x0}]\\t[expr {[winfo rooty $w] + [lindex $d 1]}]\\t[lindex $d 3]\\t[join $out ,]\\t$text\"\n"
        "  }\n"
        "}\n"
        // A listbox: each row from its box, its characters by the font.
        "proc list_items {w} {\n"
        "  set font [$w cget -font]\n"
        "  for {set i 0} {$i < [$w size]} {incr i} {\n"
        "    set b [$w bbox $i]\n"
        "    set text [$w get $i]\n"
        "    puts \"ITEM\\t[expr {[winfo rootx $w] + [lindex $b 0]}]\\t[expr {[winfo rooty $w] + [lindex $b 1]}]\\t[lindex $b 3]\\t[edges $font $text]\\t$text\"\n"
        "  }\n"
        "}\n")
                    .arg(scale * 96.0 / 72.0, 0, 'f', 4)
                    .arg(tkTitle(++windowsMade()))
                    .arg(dark ? 1 : 0)
                    .arg(name);
    return s;
}

inline QString tclQuote(const QString& s) {
    QString out = s;
    for (const char* c : {"\\", "[", "]", "$", "\"", "{", "}"}) out.replace(QLatin1String(c), QLatin1String("\\") + QLatin1String(c));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

// The epilogue: draw, print the items, wait to be closed.
inline QString tkEpilogue(const QString& items) {
    return QStringLiteral("update idletasks\nupdate\nafter 300 {\n%1\nputs READY\nflush stdout\n}\n").arg(items);
}

}  // namespace pictova::bench::programs

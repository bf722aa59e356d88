// Needs Xvfb, openbox, xdotool, xprop, xwininfo and dbus-daemon. Starts X
// displays of its own: a 1366 x 768 laptop screen, and a 2560 x 1440 screen
// at scale 2 (1280 x 720 logical). On each, the built program runs as a new
// user would start it (a home of its own, no tray, so the library window
// opens), and a full-screen capture opens in the editor: the editor lies
// wholly on the screen and every tool and button of its bars can be clicked,
// also the style bar's More panel when the bar is as full as it gets. On the
// laptop screen, with the settings window open, the first Escape cancels the
// selection overlay, not the settings. Where a control lies is read from the
// desktop's accessibility service, as a screen reader would.
// PICTOVA_TEST_SHOTS=<folder> keeps screenshots of each screen.

#include "core/Tool.h"
#include "editor/bars/StatusBar.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTest>

#include <optional>

#include "support/ScreenReader.h"
#include "common/SessionBus.h"
#include "support/X11Drive.h"

using namespace pictova;

namespace {

// One X display of the test's own, with openbox managing it.
class OwnDisplay {
public:
    // Stops the window manager and the X server on every way out of a test, since a failed QVERIFY
    // returns early. A Program on this display has to be gone by then, so tests declare it after
    // the display.
    ~OwnDisplay() { stop(); }

    // Brings up Xvfb, then openbox, and returns true once openbox manages the root window. False
    // can leave a process running; the destructor ends it.
    bool start(QSize size) {
        // With -displayfd 1 the server picks a free display number itself and writes it to its
        // standard output, so no number is fixed here that another server might hold.
        xvfb_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                             QStringLiteral("0"),
                                             QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
                                             QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        // The number may arrive in pieces, so reading goes on until the newline that ends it or
        // until 10 seconds pass with no output. "99\n" becomes the display name ":99".
        QByteArray number;
        if (!xvfb_.waitForStarted(5000)) return false;
        while (!number.contains('\n') && xvfb_.waitForReadyRead(10000)) number += xvfb_.readAllStandardOutput();
        number = number.trimmed();
        if (number.isEmpty()) return false;
        // The name has to be set before environment() is called for openbox, or openbox would get
        // a DISPLAY without a number.
        name_ = QStringLiteral(":") + QString::fromLatin1(number);
        size_ = size;
        wm_.setProcessEnvironment(environment());
        wm_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (!wm_.waitForStarted(5000)) return false;
        // A started openbox is not yet a ready one. It counts as ready when the root window
        // carries _NET_SUPPORTING_WM_CHECK, which xprop prints with "window id"; before that, new
        // windows would get neither frame nor placement.
        return QTest::qWaitFor(
            [this] { return output(QStringLiteral("xprop"), {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id"); }, pictova::testing::kStateWaitMs);
    }

    // Ends openbox before the server it is connected to. Each process gets 3 seconds to leave
    // after terminate, then is killed, and the last wait collects it. Calling this twice is
    // harmless, as processes that are not running are skipped.
    void stop() {
        for (QProcess* p : {&wm_, &xvfb_}) {
            if (p->state() == QProcess::NotRunning) continue;
            p->terminate();
            if (!p->waitForFinished(3000)) p->kill();
            p->waitForFinished(1000);
        }
    }

    // The whole display in device pixels, with no scale applied; frame() and the xdotool calls use
    // the same units.
    QRect screen() const { return QRect(QPoint(0, 0), size_); }

    // This process's environment with DISPLAY pointed here. It is read at the time of the call, so
    // it carries the session bus address that main() set up, and the program ends up on the same
    // bus as the test.
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), name_);
        return env;
    }

    // What a program prints on this display; empty when it fails.
    QString output(const QString& program, const QStringList& args) const {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(program, args);
        if (!p.waitForFinished(10000) || p.exitCode() != 0) return QString();
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    }

    // True when xdotool ran and exited with 0. The helpers below ignore the result; a key or click
    // that failed shows up when the test's next wait runs out.
    bool xdotool(const QStringList& args) const {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(QStringLiteral("xdotool"), args);
        return p.waitForFinished(10000) && p.exitCode() == 0;
    }

    // Takes one xdotool key description such as "ctrl+shift+a", pressed as a chord. No window is
    // named, so the keys go to whatever has the focus on this display.
    void key(const QString& keys) const { xdotool({QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("80"), keys}); }

    // Clicks the left button at a point in device pixels. The pause gives the program, a separate
    // process, time to handle the pointer's arrival before the press.
    void click(QPoint at) const {
        xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        x11drive::spin(120);
        xdotool({QStringLiteral("click"), QStringLiteral("1")});
    }

    void drag(QPoint from, QPoint to) const {
        xdotool({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y())});
        x11drive::spin(100);
        xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
        // The stop halfway makes the program see movement with the button held before the pointer
        // reaches the end. A drag from (100,100) to (300,200) passes through (200,150).
        const QPoint mid = (from + to) / 2;
        xdotool({QStringLiteral("mousemove"), QString::number(mid.x()), QString::number(mid.y())});
        xdotool({QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y())});
        x11drive::spin(100);
        xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    }

    // The visible windows of a process, by name when one is given.
    QList<quint64> windows(qint64 pid, const QString& name = QString()) const {
        // With --all a window must meet all the conditions, not just one of them. xdotool fails
        // when nothing matches, output() then returns an empty string, and the result is an empty
        // list.
        QStringList args{QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                         QStringLiteral("--pid"), QString::number(pid)};
        // The name is a regular expression that may match anywhere in the title, so callers anchor
        // it: "^Pictova$" leaves out "Pictova Library", which a bare "Pictova" would match too.
        if (!name.isEmpty()) args += {QStringLiteral("--name"), name};
        QList<quint64> out;
        for (const QString& line : output(QStringLiteral("xdotool"), args).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            out.append(line.toULongLong());
        return out;
    }

    QString windowName(quint64 w) const {
        return output(QStringLiteral("xdotool"), {QStringLiteral("getwindowname"), QString::number(w)}).trimmed();
    }

    // The window's client area and the frame the window manager put round it.
    std::optional<QRect> frame(quint64 w) const {
        // xwininfo prints lines like "Width: 800". The part after the first colon is read as a
        // number, and lines with other labels are ignored.
        const QString info = output(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(w)});
        int x = 0, y = 0, width = -1, height = -1;
        for (const QString& raw : info.split(QLatin1Char('\n'))) {
            const QString line = raw.trimmed();
            const int value = line.section(QLatin1Char(':'), 1).trimmed().toInt();
            if (line.startsWith(QLatin1String("Absolute upper-left X"))) x = value;
            else if (line.startsWith(QLatin1String("Absolute upper-left Y"))) y = value;
            else if (line.startsWith(QLatin1String("Width"))) width = value;
            else if (line.startsWith(QLatin1String("Height"))) height = value;
        }
        // The sizes start at -1, so they stay negative when xwininfo fails, for example because
        // the window has gone.
        if (width < 0 || height < 0) return std::nullopt;
        QRect r(x, y, width, height);
        // _NET_FRAME_EXTENTS(CARDINAL) = left, right, top, bottom
        const QString extents = output(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(w),
                                                                 QStringLiteral("_NET_FRAME_EXTENTS")});
        const QStringList n = extents.section(QLatin1Char('='), 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
        // The property lists left, right, top, bottom, while adjust() wants left, top, right,
        // bottom, hence the order 0, 2, 1, 3. A client area at 10,40 of 800x600 with extents 1, 1,
        // 20, 5 becomes 9,20 of 802x625. Without the property there are no four numbers, and the
        // client area is returned as it is.
        if (n.size() == 4) r.adjust(-n[0].trimmed().toInt(), -n[2].trimmed().toInt(), n[1].trimmed().toInt(), n[3].trimmed().toInt());
        return r;
    }

    // Saves this display as a picture when a folder is asked for. The test's own application is
    // connected to a different display, so the test binary is run again with --shot on this one,
    // and takeShot() does the work. A failure is ignored.
    void shot(const QString& name) const {
        const QString folder = qEnvironmentVariable("PICTOVA_TEST_SHOTS");
        if (folder.isEmpty()) return;
        QDir().mkpath(folder);
        QProcess p;
        QProcessEnvironment env = environment();
        // The path travels in a variable, which takeShot() reads.
        env.insert(QStringLiteral("PICTOVA_SHOT"), folder + QLatin1Char('/') + name + QStringLiteral(".png"));
        // An inherited scale factor would make Qt treat the screen as scaled; the picture is meant
        // to show the display's own pixels.
        env.remove(QStringLiteral("QT_SCALE_FACTOR"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        p.setProcessEnvironment(env);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--shot")});
        p.waitForFinished(10000);
    }

private:
    QProcess xvfb_, wm_;
    // ":" and the server's number; empty until start() has read it.
    QString name_;
    QSize size_;
};

// The built program on a display, with a home of its own.
class Program {
public:
    // Ends the program and removes its home however the test function returns.
    ~Program() { stop(); }

    // Starts the program with an empty home, so settings or captures of an earlier run cannot
    // change what it shows. True means that the process started, not that a window is up; callers
    // wait for the library window themselves.
    bool start(const OwnDisplay& display, double scale) {
        home_ = x11drive::makeHome("pictova-laptop");
        if (home_.isEmpty()) return false;
        QProcessEnvironment env = display.environment();
        for (const auto& [name, value] : x11drive::homeVariables(home_)) {
            // An empty value stands for a variable to be unset, so the user's own setting must be
            // taken out and not passed on as an empty string.
            if (value.isEmpty()) env.remove(QString::fromLatin1(name));
            else env.insert(QString::fromLatin1(name), QString::fromLocal8Bit(value));
        }
        // Without this Qt may leave its accessibility bridge off when no screen reader is running,
        // and the test would find no controls.
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // At scale 1 the variable is removed, so a factor set on the machine running the test
        // can't leak into the laptop case.
        if (scale != 1) env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
        else env.remove(QStringLiteral("QT_SCALE_FACTOR"));
        app_.setProcessEnvironment(env);
        // What the program prints goes straight into the test's own output, next to the failure it
        // may explain.
        app_.setProcessChannelMode(QProcess::ForwardedChannels);
        app_.start(QStringLiteral(PICTOVA_BINARY_DIR "/pictova"), {});
        return app_.waitForStarted(5000);
    }

    // The program must have ended before its home is removed, or it could write files there again
    // while the folder is being emptied.
    void stop() {
        if (app_.state() != QProcess::NotRunning) {
            app_.terminate();
            if (!app_.waitForFinished(5000)) app_.kill();
            app_.waitForFinished(1000);
        }
        // The check matters: QDir takes an empty path to mean the working directory, and
        // removeRecursively() would delete that. Clearing home_ afterwards makes a second call do
        // nothing.
        if (!home_.isEmpty()) QDir(QString::fromLocal8Bit(home_)).removeRecursively();
        home_.clear();
    }

    qint64 pid() const { return app_.processId(); }

private:
    QProcess app_;
    QByteArray home_;
};

// Tells what a user can operate from labels, windows and containers. Hints in the status bar are
// labels, so they are neither counted nor checked as controls.
bool isControl(const screenreader::Control& c) {
    static const QStringList roles{QStringLiteral("push button"), QStringLiteral("toggle button"),
                                   QStringLiteral("check box"), QStringLiteral("combo box"), QStringLiteral("slider")};
    return roles.contains(c.role);
}

}  // namespace

// Each test function starts a display and a program of its own, so nothing carries over from one
// to the next. Positions come from two sources: xwininfo in device pixels and the accessibility
// service in logical ones.
class LaptopScreenTest : public QObject {
    Q_OBJECT

    // The controls in the window with this name, as the service lists them now.
    static QList<screenreader::Control> controlsOf(qint64 pid, const QString& window) {
        // This walks the program's whole tree each time, and the result is a snapshot: read it
        // again after anything that may have moved or added controls.
        QList<screenreader::Control> out;
        for (const screenreader::Control& c : screenreader::controls(pid))
            if (c.window == window) out.append(c);
        return out;
    }

    // The first control with exactly this name, in the order of the tree. Entries with an empty
    // rectangle are passed over, since there is no place to click them.
    static std::optional<screenreader::Control> find(const QList<screenreader::Control>& all, const QString& name) {
        for (const screenreader::Control& c : all)
            if (isControl(c) && c.name == name && !c.rect.isEmpty()) return c;
        return std::nullopt;
    }

    // The program's windows that showed up since `before`.
    static QList<quint64> newWindows(const OwnDisplay& d, qint64 pid, const QList<quint64>& before) {
        // Compares window ids, so it serves both ways: not empty means that something opened, and
        // empty again means that all of it has closed.
        QList<quint64> out;
        for (quint64 w : d.windows(pid))
            if (!before.contains(w)) out.append(w);
        return out;
    }

private Q_SLOTS:
    // A failure here keeps Qt Test from running the test functions. The address is also unset when
    // main() could not connect to the accessibility service, so the first check covers that case
    // too.
    void initTestCase() {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"), "dbus-daemon is needed for this test");
        QVERIFY2(QFile::exists(QStringLiteral(PICTOVA_BINARY_DIR "/pictova")), "build the program first");
    }

    // With the settings window open, the selection overlay takes the keys:
    // the first Escape cancels it and the settings stay; Escape in the
    // settings then closes them.
    void escapeCancelsTheOverlayBeforeTheSettings() {
        // The display is declared before the program, so it is destroyed after it, and the program
        // never loses its X server while it shuts down.
        OwnDisplay d;
        QVERIFY2(d.start(QSize(1366, 768)), "Xvfb and openbox are needed for this test");
        Program app;
        QVERIFY(app.start(d, 1));
        QVERIFY2(QTest::qWaitFor([&] { return !d.windows(app.pid(), QStringLiteral("^Pictova Library$")).isEmpty(); }, pictova::testing::kStateWaitMs),
                 "the library window did not open");
        x11drive::spin(500);
        const quint64 library = d.windows(app.pid(), QStringLiteral("^Pictova Library$")).first();
        // Shortcuts go to the focused window, so the library is activated first rather than
        // trusting that it took the focus when it opened.
        d.xdotool({QStringLiteral("windowactivate"), QString::number(library)});
        x11drive::spin(300);
        d.key(QStringLiteral("ctrl+comma"));
        QVERIFY2(QTest::qWaitFor([&] { return !d.windows(app.pid(), QStringLiteral("^Pictova Settings$")).isEmpty(); }, pictova::testing::kStateWaitMs),
                 "the settings window did not open");
        x11drive::spin(500);

        // The overlay is recognised by its exact title and by covering the display to the pixel:
        // here a frame at 0,0 of 1366x768. The library and settings windows have longer titles and
        // are not considered.
        auto overlayShown = [&] {
            for (quint64 w : d.windows(app.pid(), QStringLiteral("^Pictova$"))) {
                const auto r = d.frame(w);
                if (r && *r == d.screen()) return true;
            }
            return false;
        };
        d.key(QStringLiteral("ctrl+shift+a"));
        QVERIFY2(QTest::qWaitFor(overlayShown, pictova::testing::kStateWaitMs), "the selection overlay did not show");
        x11drive::spin(400);
        d.shot(QStringLiteral("laptop-overlay-over-settings"));
        d.key(QStringLiteral("Escape"));
        QVERIFY2(QTest::qWaitFor([&] { return !overlayShown(); }, pictova::testing::kStateWaitMs), "Escape did not cancel the overlay");
        // Leaves time for a late effect of the same Escape. Checked at once, settings that were
        // just about to close would still count as open.
        x11drive::spin(500);
        QVERIFY2(!d.windows(app.pid(), QStringLiteral("^Pictova Settings$")).isEmpty(),
                 "Escape closed the settings instead of only the overlay");

        // In the settings window, Escape is the settings' own again.
        const quint64 settings = d.windows(app.pid(), QStringLiteral("^Pictova Settings$")).first();
        // The focus may have gone elsewhere when the overlay closed, so the settings get it back
        // before the second Escape.
        d.xdotool({QStringLiteral("windowactivate"), QString::number(settings)});
        x11drive::spin(400);
        d.key(QStringLiteral("Escape"));
        QVERIFY2(QTest::qWaitFor([&] { return d.windows(app.pid(), QStringLiteral("^Pictova Settings$")).isEmpty(); }, pictova::testing::kStateWaitMs),
                 "Escape in the settings window did not close it");
    }

    // The two screens differ in scale as well as in size, so the second row also exercises the
    // conversion from logical to device pixels, which changes nothing at scale 1.
    void editorFitsTheScreen_data() {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<double>("scale");
        QTest::newRow("1366 x 768") << QSize(1366, 768) << 1.0;
        QTest::newRow("2560 x 1440 at scale 2") << QSize(2560, 1440) << 2.0;
    }

    // A full-screen capture's editor lies wholly on the screen, every tool and
    // button is on it, each tool answers a click, and so do the buttons that
    // open panels, the More panel of a full style bar among them.
    void editorFitsTheScreen() {
        QFETCH(QSize, screen);
        QFETCH(double, scale);
        OwnDisplay d;
        QVERIFY2(d.start(screen), "Xvfb and openbox are needed for this test");
        Program app;
        QVERIFY(app.start(d, scale));
        QVERIFY2(QTest::qWaitFor([&] { return !d.windows(app.pid(), QStringLiteral("^Pictova Library$")).isEmpty(); }, pictova::testing::kStateWaitMs),
                 "the library window did not open");
        x11drive::spin(500);
        // Taken just before the shortcut, so the library counts as old and what the capture opens
        // counts as new.
        const QList<quint64> before = d.windows(app.pid());
        d.key(QStringLiteral("ctrl+shift+f"));
        quint64 editor = 0;
        QString title;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         // Windows without a name, or named plainly "Pictova" like the selection
                         // overlay, are not taken for the editor. The title found is kept, because
                         // the accessibility tree is searched by window name from here on.
                         for (quint64 w : newWindows(d, app.pid(), before)) {
                             const QString name = d.windowName(w);
                             if (!name.isEmpty() && name != QLatin1String("Pictova")) {
                                 editor = w;
                                 title = name;
                             }
                         }
                         return editor != 0;
                     }, pictova::testing::kStateWaitMs),
                 "the capture did not open in the editor");
        x11drive::spin(1000);
        const QString label = QString::number(screen.width()) + QLatin1Char('x') + QString::number(screen.height());
        d.shot(QStringLiteral("editor-") + label);

        // The whole window, frame and all, lies on the screen.
        const std::optional<QRect> frame = d.frame(editor);
        // Empty when the window vanished in the meantime; the lines below use the value without
        // asking again.
        QVERIFY(frame);
        QVERIFY2(d.screen().contains(*frame), qPrintable(QStringLiteral("the editor lies at %1,%2 %3x%4")
                                                             .arg(frame->x()).arg(frame->y())
                                                             .arg(frame->width()).arg(frame->height())));

        // Where the accessibility service places controls, in the display's pixels.
        QList<screenreader::Control> all;
        // The tree may lag behind the window, so it is read again until the select tool's button
        // turns up. The last reading stays in `all` for the checks that follow.
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         all = controlsOf(app.pid(), title);
                         return find(all, Tools::name(Tool::select)).has_value();
                     }, pictova::testing::kStateWaitMs),
                 "the editor's controls are not in the accessibility tree");
        // The service gives the program's own (logical) coordinates.
        const double ratio = scale;
        // Converts a rectangle from the service to the display's pixels. At scale 2 a button at
        // 100,50 of 30x30 becomes 200,100 of 60x60, and its centre is where xdotool has to click.
        auto onScreen = [&](const QRect& r) {
            return QRect(QPointF(r.topLeft()).toPoint() * ratio, r.size() * ratio);
        };
        int controls = 0;
        for (const screenreader::Control& c : all) {
            if (!isControl(c) || c.rect.isEmpty()) continue;
            ++controls;
            const QRect at = onScreen(c.rect);
            QVERIFY2(frame->contains(at) && d.screen().contains(at),
                     qPrintable(c.role + QStringLiteral(" ") + c.name + QStringLiteral(" is off the window")));
        }
        // Guards the loop above, which would pass without checking anything if the tree held no
        // controls.
        QVERIFY(controls >= 30);
        for (const QString& name : {QStringLiteral("Ask Pictova"), QStringLiteral("Simplify"), QStringLiteral("Remove Background"),
                                    QStringLiteral("Grab Text"), QStringLiteral("Copy"), QStringLiteral("Export"),
                                    QStringLiteral("Rotate"), QStringLiteral("Effects"), QStringLiteral("Fit"),
                                    QStringLiteral("100%")})
            QVERIFY2(find(all, name), qPrintable(name + QStringLiteral(" is not on the screen")));

        // Each tool answers a click: the status bar shows its hint.
        auto hintShown = [&](Tool tool) {
            // The hint's wording depends on two flags besides the tool, and the test doesn't know
            // their state, so any of the four combinations is accepted. The labels are read anew
            // on each call, as the hint changes after a click.
            QStringList hints;
            for (bool vertical : {false, true})
                for (bool read : {false, true}) hints << StatusBar::hint(tool, vertical, read);
            for (const screenreader::Control& c : controlsOf(app.pid(), title))
                if (c.role == QLatin1String("label") && hints.contains(c.name)) return true;
            return false;
        };
        QList<Tool> tools;
        for (Tool t : Tools::allCases())
            if (t != Tool::select) tools.append(t);
        tools.append(Tool::select);  // last, from another tool's hint
        for (Tool tool : tools) {
            // The place comes from the list read before the first click, so this relies on the
            // tool buttons staying put while tools change.
            const std::optional<screenreader::Control> button = find(all, Tools::name(tool));
            QVERIFY2(button, qPrintable(Tools::name(tool) + QStringLiteral(" is not on the screen")));
            d.click(onScreen(button->rect).center());
            QVERIFY2(QTest::qWaitFor([&] { return hintShown(tool); }, pictova::testing::kStateWaitMs),
                     qPrintable(Tools::name(tool) + QStringLiteral(" did not answer a click")));
        }

        // The buttons that open a panel, a menu or a dialog open it on the screen.
        auto opens = [&](const QString& name) {
            // Read afresh, because the bars may have changed since `all` was filled. A failed
            // check in this lambda leaves the lambda, not the test function.
            const std::optional<screenreader::Control> button = find(controlsOf(app.pid(), title), name);
            QVERIFY2(button, qPrintable(name + QStringLiteral(" is not on the screen")));
            const QList<quint64> shown = d.windows(app.pid());
            d.click(onScreen(button->rect).center());
            QList<quint64> opened;
            // The assignment inside the condition keeps the windows of the last look for the
            // position checks below.
            QVERIFY2(QTest::qWaitFor([&] { return !(opened = newWindows(d, app.pid(), shown)).isEmpty(); }, pictova::testing::kStateWaitMs),
                     qPrintable(name + QStringLiteral(" opened nothing")));
            x11drive::spin(300);
            for (quint64 w : opened) {
                const std::optional<QRect> r = d.frame(w);
                QVERIFY(r);
                QVERIFY2(d.screen().contains(*r), qPrintable(name + QStringLiteral(" opened off the screen")));
            }
            d.shot(QStringLiteral("editor-") + label + QLatin1Char('-') + name);
            d.key(QStringLiteral("Escape"));
            // Measured against the same list as the opening, so the next button starts with no
            // panel left over that could be mistaken for its own.
            QVERIFY2(QTest::qWaitFor([&] { return newWindows(d, app.pid(), shown).isEmpty(); }, pictova::testing::kStateWaitMs),
                     qPrintable(name + QStringLiteral(" did not close with Escape")));
            x11drive::spin(200);
        };
        for (const QString& name : {QStringLiteral("Export"), QStringLiteral("Rotate"), QStringLiteral("Effects"),
                                    QStringLiteral("Simplify")}) {
            opens(name);
            // The checks inside opens() return from the lambda alone; without this the loop would
            // carry on with a panel possibly still open.
            if (QTest::currentTestFailed()) return;
        }

        // The style bar as full as it gets: a crop, a selected rectangle and
        // the cut-out tool. What doesn't fit waits in the More panel.
        const QRect client = *frame;
        // Lies a tenth of the height below the centre. This is already in device pixels, since it
        // comes from frame(), so it must not go through onScreen().
        const QPoint middle = client.center() + QPoint(0, client.height() / 10);
        auto clickTool = [&](Tool tool) {
            // Looks the button up again on each use, unlike the loop over the tools, as the layout
            // may have changed by then.
            const std::optional<screenreader::Control> b = find(controlsOf(app.pid(), title), Tools::name(tool));
            QVERIFY(b);
            d.click(onScreen(b->rect).center());
            QVERIFY(QTest::qWaitFor([&] { return hintShown(tool); }, pictova::testing::kStateWaitMs));
        };
        clickTool(Tool::crop);
        // The crop spans half the frame's width and two fifths of its height: for a frame of
        // 1000x700, 500x280 pixels around the middle point.
        d.drag(middle - QPoint(client.width() / 4, client.height() / 5), middle + QPoint(client.width() / 4, client.height() / 5));
        // The Reset Crop button is the sign that the program accepted the drag as a crop; going on
        // without it would leave the style bar less full than the case needs.
        QVERIFY2(QTest::qWaitFor([&] { return find(controlsOf(app.pid(), title), QStringLiteral("Reset Crop")).has_value(); }, pictova::testing::kStateWaitMs),
                 "the crop did not take");
        clickTool(Tool::rect);
        // 120x80 pixels around the same middle point as the crop, so the rectangle is drawn inside
        // what the crop keeps.
        d.drag(middle - QPoint(60, 40), middle + QPoint(60, 40));
        clickTool(Tool::cutout);
        x11drive::spin(500);
        d.shot(QStringLiteral("editor-") + label + QStringLiteral("-full-style-bar"));
        // The earlier list predates the crop, the rectangle and the change of tool, so it says
        // nothing about this fuller bar.
        all = controlsOf(app.pid(), title);
        QVERIFY2(find(all, QStringLiteral("More")), "a full style bar has no More button on this screen");
        for (const screenreader::Control& c : all) {
            if (!isControl(c) || c.rect.isEmpty()) continue;
            QVERIFY2(frame->contains(onScreen(c.rect)), qPrintable(c.name + QStringLiteral(" is off the window")));
        }
        opens(QStringLiteral("More"));
    }
};

namespace {

// --shot: a picture of the whole display this process runs on.
int takeShot(int argc, char** argv) {
    // The application connects to the display named by DISPLAY, which OwnDisplay::shot() has set
    // for this process. The exit status is 0 only when a path was given and the picture was
    // written there.
    QApplication app(argc, argv);
    const QString path = qEnvironmentVariable("PICTOVA_SHOT");
    return !path.isEmpty() && QGuiApplication::primaryScreen()->grabWindow(0).save(path) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Comes first, so the helper process starts neither a bus nor the tests.
    if (argc > 1 && qstrcmp(argv[1], "--shot") == 0) return takeShot(argc, argv);
    // Has to exist before the application and the accessibility connection, since both take the
    // bus address from the environment. The inner scope below makes the application go before the
    // bus does.
    SessionBus bus;
    int rc = 0;
    {
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("LaptopScreen"));
        // Without the service there are no controls to read. Unsetting the address lets
        // initTestCase() report it as one clear failure instead of many waits running out.
        if (bus.running() && !screenreader::start()) qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        LaptopScreenTest test;
        rc = QTest::qExec(&test, argc, argv);
    }
    return rc;
}

#include "x11_LaptopScreenTest.moc"

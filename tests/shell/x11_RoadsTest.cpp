// Needs an X server with a window manager (Xvfb and openbox), the trayer tray
// host and dbus-daemon. Starts the built program as a new user would (a home
// of its own, nothing set up beforehand) and takes every road a user takes
// through it with xdotool alone: hot keys, the selection overlay, the tray
// menu, the library, the editor's popovers and the settings. It checks what
// the user gets: pictures and records in the library folder, windows, the
// clipboard, the picture's size and pixels. Where a control lies is read from
// the desktop's accessibility service, as a screen reader would; menus and
// popovers, which that service does not list, are driven with keys.
// PICTOVA_TEST_SHOTS=<folder> keeps screenshots of every road.

#include "model/Stamps.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "support/LibraryFolder.h"
#include "support/ScreenReader.h"
#include "common/SessionBus.h"
#include "support/X11Drive.h"

using libraryfiles::colorOf;
using libraryfiles::displayName;
using libraryfiles::LibraryFolder;
using libraryfiles::sizeOf;
using libraryfiles::tagsOf;
using x11drive::clickAt;
using x11drive::shot;
using x11drive::spin;
using x11drive::xdotool;

namespace {

const QColor kOrange(0xf0, 0x8c, 0x28);
const QString kWords = QStringLiteral("Maple Harbor Seven");
const QString kEmail = QStringLiteral("jane.doe@example.com");
constexpr int kRows = 200;

void key(const QString& keys) {
    QStringList args{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("60")};
    args += keys.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    xdotool(args);
}

// A pattern for xdotool's window search that matches exactly this name.
// The search reads a window's legacy name, which a program started without
// a locale writes in another encoding than UTF-8: what lies outside ASCII
// ("How to …") is matched by any run of characters, the rest as it stands.
QString exactly(const QString& name) {
    QString out = QStringLiteral("^");
    bool wild = false;
    for (QChar c : name) {
        if (c.unicode() > 0x7e || c.unicode() < 0x20) {
            if (!wild) out += QStringLiteral(".+");
            wild = true;
            continue;
        }
        wild = false;
        if (QStringLiteral(".[]{}()\\*+?^$|").contains(c)) out += QLatin1Char('\\');
        out += c;
    }
    return out + QLatin1Char('$');
}

enum class Gesture { drag, clickWindow, none, countdown };

}  // namespace

Q_DECLARE_METATYPE(Gesture)

class RoadsX11Test : public QObject {
    Q_OBJECT

    QProcess tray_;
    QProcess app_;
    QByteArray home_;
    LibraryFolder library_;
    QProcess windows_;
    // Where the other program's windows lie: the client area and the frame
    // the window manager put round it.
    struct Shown {
        QRect client, frame;
    };
    Shown orange_, signs_, list_;
    int rowHeight_ = 0;

    qint64 pid() const { return app_.processId(); }

    QList<quint64> visibleWindows(const QString& name = QString()) const {
        QStringList options{QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), QString::number(pid())};
        if (!name.isEmpty()) options += {QStringLiteral("--name"), name};
        return x11drive::windows(options);
    }

    // The program's window with this name, once it shows; 0 when none shows in time.
    quint64 waitForWindow(const QString& name, int ms = 10000) const {
        quint64 found = 0;
        (void)QTest::qWaitFor(
            [&] {
                const QList<quint64> w = visibleWindows(exactly(name));
                found = w.isEmpty() ? 0 : w.last();
                return found != 0;
            },
            ms);
        return found;
    }

    // A window of the program that was not showing before (a menu, a popover, a panel).
    std::optional<QRect> waitForNewWindow(const QList<quint64>& before, int ms = 5000) const {
        std::optional<QRect> found;
        (void)QTest::qWaitFor(
            [&] {
                for (quint64 w : visibleWindows())
                    if (!before.contains(w)) found = x11drive::geometry(w);
                return found.has_value();
            },
            ms);
        return found;
    }

    // The full-screen selection overlay, shown.
    bool overlayShown() const {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        for (quint64 w : visibleWindows(exactly(QStringLiteral("Pictova"))))
            if (x11drive::geometry(w) == screen) return true;
        return false;
    }

    // The program's transient message panel, shown.
    bool messageShown() const {
        for (quint64 w : visibleWindows(exactly(QStringLiteral("Pictova")))) {
            const auto r = x11drive::geometry(w);
            if (r && r->width() > 100 && r->height() < 100) return true;
        }
        return false;
    }

    // The other program's windows show on the screen as they are: a window
    // of the program that closed over them leaves its picture there until
    // they have redrawn, and a capture taken before then would hold that
    // picture. Their plain parts are probed: the orange window, the margins
    // round the words, the list right of its short rows.
    bool windowsDrawn() const {
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        const auto plain = [&](const QRect& r, const QColor& c) {
            for (int i = 0; i <= 4; ++i)
                for (int j = 0; j <= 4; ++j)
                    if (screen.pixelColor(r.left() + r.width() * i / 4, r.top() + r.height() * j / 4) != c) return false;
            return true;
        };
        const QRect o = orange_.client.adjusted(2, 2, -3, -3), s = signs_.client, l = list_.client;
        return plain(o, kOrange) && plain(QRect(s.left() + 5, s.top() + 5, s.width() - 10, 20), Qt::white) &&
               plain(QRect(s.left() + 5, s.bottom() - 25, s.width() - 10, 20), Qt::white) &&
               plain(QRect(l.left() + l.width() / 2, l.top() + 10, l.width() / 3, l.height() - 20), Qt::white);
    }

    // Before a capture: the records so far are old, the other program's
    // windows are drawn, and the pointer is out of the way.
    void beginCapture() {
        library_.markSeen();
        xdotool({QStringLiteral("mousemove"), QStringLiteral("1200"), QStringLiteral("1000")});
        QVERIFY2(QTest::qWaitFor([this] { return windowsDrawn(); }, pictova::testing::kStateWaitMs),
                 "the other program's windows are not drawn on the screen");
    }

    // How many pictures of the orange window the step capture's panel along
    // the top of the screen shows, one per step; -1 without the panel.
    int stepThumbnails() const {
        for (quint64 w : visibleWindows(exactly(QStringLiteral("Pictova")))) {
            const auto r = x11drive::geometry(w);
            if (!r || r->top() > 100 || r->width() < 300) continue;
            const QImage panel = QGuiApplication::primaryScreen()->grabWindow(0, r->x(), r->y(), r->width(), r->height()).toImage();
            int runs = 0, run = 0;
            for (int x = 0; x <= panel.width(); ++x) {
                const QColor c = x < panel.width() ? panel.pixelColor(x, panel.height() / 2) : QColor();
                const bool orange = c.isValid() && qAbs(c.red() - kOrange.red()) < 16 &&
                                    qAbs(c.green() - kOrange.green()) < 16 && qAbs(c.blue() - kOrange.blue()) < 16;
                if (orange) ++run;
                else {
                    if (run >= 8) ++runs;
                    run = 0;
                }
            }
            return runs;
        }
        return -1;
    }

    // The program's icon in the tray along the top of the screen.
    std::optional<QRect> trayIcon() const {
        for (quint64 w : visibleWindows()) {
            const auto r = x11drive::geometry(w);
            if (r && r->top() < 40 && r->width() >= 8 && r->width() <= 64 && r->height() >= 8 && r->height() <= 64)
                return r;
        }
        return std::nullopt;
    }

    // Opens the tray menu with a click on the icon, walks it with `keys` to
    // an entry and chooses that with Return.
    void trayMenu(const QString& keys) {
        const auto icon = trayIcon();
        QVERIFY2(icon, "the program's icon is not in the tray");
        const QList<quint64> before = visibleWindows();
        clickAt(icon->center());
        QVERIFY2(waitForNewWindow(before), "the tray menu did not open");
        spin(200);
        for (const QString& k : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QList<quint64> shown = visibleWindows();
            key(k);
            if (k == QLatin1String("Right")) QVERIFY2(waitForNewWindow(shown), "the submenu did not open");
        }
        spin(200);
        shot(QStringLiteral("menu-") + QString::fromLatin1(QTest::currentTestFunction()));
        key(QStringLiteral("Return"));
    }

    bool startApp() {
        QProcessEnvironment env = x11drive::homeEnvironment(home_);
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS"));
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        app_.setProcessEnvironment(env);
        app_.setProcessChannelMode(QProcess::ForwardedChannels);
        app_.start(QStringLiteral(PICTOVA_BINARY_DIR "/pictova"), {});
        if (!app_.waitForStarted(5000)) return false;
        // Launching ends with the hot keys registered and the icon handed to the tray.
        return QTest::qWaitFor([this] { return trayIcon().has_value(); }, pictova::testing::kStateWaitMs);
    }

    // Closes one of the program's windows as a person would: brings it to the
    // front and presses Ctrl+W.
    void closeWindow(const QString& name) {
        const quint64 w = waitForWindow(name, 2000);
        if (w) closeWindow(w, name);
    }
    void closeWindow(quint64 w, const QString& name) {
        xdotool({QStringLiteral("windowactivate"), QString::number(w)});
        spin(300);
        key(QStringLiteral("ctrl+w"));
        QVERIFY2(QTest::qWaitFor([&] { return !visibleWindows().contains(w); }, pictova::testing::kStateWaitMs),
                 qPrintable(name + QStringLiteral(" did not close")));
    }

    // A new capture opens in the editor (as the settings come); the editor is
    // closed again, so that it covers nothing the next road needs.
    void seeInEditor(const QJsonObject& record, const QString& name) {
        QVERIFY2(waitForWindow(displayName(record)), "the capture did not open in the editor");
        spin(500);
        shot(name);
        closeWindow(displayName(record));
    }

    // Closes the editors a failed road left open (every window of the program
    // with a name of its own: not the library, the settings or a panel).
    // They are closed by window, not looked up again by name.
    void closeEditors() {
        for (quint64 w : visibleWindows()) {
            const QString name = x11drive::xdotoolOutput({QStringLiteral("getwindowname"), QString::number(w)}).trimmed();
            if (!name.isEmpty() && name != QLatin1String("Pictova") && name != QLatin1String("Pictova Library") &&
                name != QLatin1String("Pictova Settings"))
                closeWindow(w, name);
        }
    }

    // Waits for the overlay of a capture and lets it settle under the pointer.
    void waitForOverlay() {
        QVERIFY2(QTest::qWaitFor([this] { return overlayShown(); }, pictova::testing::kStateWaitMs), "the selection overlay did not show");
        spin(300);
    }

    std::optional<screenreader::Control> control(const QString& window, const QString& role, const QString& name,
                                                  int ms = 10000) const {
        std::optional<screenreader::Control> found;
        (void)QTest::qWaitFor(
            [&] {
                const QList<screenreader::Control> c = screenreader::find(pid(), window, role, name);
                if (!c.isEmpty()) found = c.first();
                return found.has_value();
            },
            ms);
        return found;
    }

    // Opens a document of the library in the editor: the library window, then
    // a double click on the document's cell.
    void openFromLibrary(const QString& name) {
        key(QStringLiteral("ctrl+shift+l"));
        QVERIFY2(waitForWindow(QStringLiteral("Pictova Library")), "the library window did not open");
        const auto cell = control(QStringLiteral("Pictova Library"), QStringLiteral("list item"), name);
        QVERIFY2(cell, qPrintable(QStringLiteral("the library shows no ") + name));
        clickAt(cell->rect.center(), 2);
        QVERIFY2(waitForWindow(name), qPrintable(QStringLiteral("no editor opened for ") + name));
        spin(500);
    }

    // The editor of the "Road signs" capture, opened from the library unless it is open.
    std::optional<QJsonObject> signsInEditor() {
        const auto signs = library_.titled(QStringLiteral("Road signs"));
        if (!signs) return std::nullopt;
        if (visibleWindows(exactly(QStringLiteral("Road signs"))).isEmpty()) {
            openFromLibrary(QStringLiteral("Road signs"));
            if (QTest::currentTestFailed()) return std::nullopt;
        }
        xdotool({QStringLiteral("windowactivate"), QString::number(waitForWindow(QStringLiteral("Road signs")))});
        spin(300);
        return signs;
    }

    // Whether a popover at `frame` shows on the screen as drawn: its body
    // (inside the rounded edge and below the arrow) is mostly the light panel
    // colour with dark text on it, not a black or empty shape. Read from the
    // screen itself, as the user sees it, not from the popover's window.
    static bool popoverDrawn(const QRect& frame) {
        const QRect body = frame.adjusted(12, 20, -12, -12);
        if (body.width() < 20 || body.height() < 20) return false;
        const QImage screen =
            QGuiApplication::primaryScreen()->grabWindow(0, body.x(), body.y(), body.width(), body.height()).toImage();
        if (screen.size() != body.size()) return false;
        QHash<QRgb, int> counts;
        int dark = 0, black = 0;
        for (int y = 0; y < screen.height(); ++y)
            for (int x = 0; x < screen.width(); ++x) {
                const QColor c = screen.pixelColor(x, y);
                ++counts[c.rgb()];
                if (c.lightness() < 110) ++dark;
                if (c.lightness() < 16) ++black;
            }
        QRgb panel = 0;
        int most = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > most) {
                most = it.value();
                panel = it.key();
            }
        const int all = screen.width() * screen.height();
        return QColor(panel).lightness() > 180 && most * 10 > all * 4 && dark >= 20 && black * 4 < all;
    }

    // Whether the record of the open document shows what a popover did.
    bool recordShows(const QString& id, const QString& what, int marksBefore) const {
        const auto r = library_.record(id);
        if (!r) return false;
        const QJsonArray marks = r->value(QStringLiteral("annotations")).toArray();
        const QString kind = what.section(QLatin1Char(':'), 0, 0), arg = what.section(QLatin1Char(':'), 1);
        if (kind == QLatin1String("border"))
            return r->value(QStringLiteral("effects")).toObject().value(QStringLiteral("border")).toBool();
        if (kind == QLatin1String("mask")) return r->contains(QStringLiteral("maskID"));
        for (qsizetype i = marksBefore; i < marks.size(); ++i) {
            const QJsonObject m = marks.at(i).toObject();
            if (kind == QLatin1String("mark") && m.value(QStringLiteral("kind")).toString() == arg) return true;
            if (kind == QLatin1String("tag") && m.value(QStringLiteral("tag")).toString() == arg) return true;
            if (kind == QLatin1String("stamp") && m.value(QStringLiteral("kind")).toString() == QLatin1String("stamp"))
                return m.value(QStringLiteral("text")).toString() == arg;
        }
        return false;
    }

    // How tall the scrolling capture's picture is so far, as its panel shows
    // it ("700 × 1234 px"); 0 before the first frame.
    int scrollingHeight() const {
        for (const screenreader::Control& c : screenreader::controls(pid())) {
            if (c.role != QLatin1String("label") || !c.name.endsWith(QLatin1String(" px"))) continue;
            return c.name.section(QStringLiteral(" × "), 1).chopped(3).toInt();
        }
        return 0;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"), "dbus-daemon is needed for this test");
        QVERIFY2(QFile::exists(QStringLiteral(PICTOVA_BINARY_DIR "/pictova")), "build the program first");
        x11drive::startTray(tray_);
        QVERIFY2(tray_.waitForStarted(5000), "trayer is needed for this test");

        // Another program's windows to capture.
        windows_.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--windows")});
        QByteArray out;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         out += windows_.readAllStandardOutput();
                         return out.contains("ready");
                     }, pictova::testing::kStateWaitMs),
                 "the other program's windows did not show");
        for (const QByteArray& line : out.split('\n')) {
            const QList<QByteArray> f = line.split(' ');
            if (f.size() == 2 && f[0] == "rows") rowHeight_ = f[1].toInt();
            if (f.size() != 9) continue;
            const Shown shown{QRect(f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt()),
                              QRect(f[5].toInt(), f[6].toInt(), f[7].toInt(), f[8].toInt())};
            if (f[0] == "orange") orange_ = shown;
            else if (f[0] == "signs") signs_ = shown;
            else if (f[0] == "list") list_ = shown;
        }
        QVERIFY(!orange_.frame.isEmpty() && !signs_.frame.isEmpty() && !list_.frame.isEmpty() && rowHeight_ > 0);

        home_ = x11drive::makeHome("pictova-roads");
        QVERIFY(!home_.isEmpty());
        library_.setPath(QString::fromLocal8Bit(home_) + QStringLiteral("/Pictures/Pictova"));
        QVERIFY2(startApp(), "the program did not start, or its icon never reached the tray");
        spin(500);
        shot(QStringLiteral("0-started"));
    }

    void cleanup() {
        // A road that failed half-way may leave the overlay, a menu or a popover open.
        if (QTest::currentTestFailed()) {
            key(QStringLiteral("Escape"));
            key(QStringLiteral("Escape"));
            // A scrolling capture waits for its Cancel.
            if (const auto cancel = control(QString(), QStringLiteral("push button"), QStringLiteral("Cancel"), 0))
                clickAt(cancel->rect.center());
            spin(300);
            closeEditors();
        }
    }

    void cleanupTestCase() {
        if (app_.state() != QProcess::NotRunning) {
            app_.kill();
            app_.waitForFinished(5000);
        }
        tray_.kill();
        tray_.waitForFinished(3000);
        windows_.kill();
        windows_.waitForFinished(3000);
        if (!home_.isEmpty()) QDir(QString::fromLocal8Bit(home_)).removeRecursively();
    }

    // Area, window, full screen and delayed: each lands in the library as a
    // picture of what was on the screen, and opens in the editor.
    void aCaptureLandsInTheLibrary_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<Gesture>("gesture");
        QTest::addColumn<QRect>("target");  // the dragged area, or a point (its top left) to click
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("probe");  // a pixel of the picture, and its colour
        QTest::addColumn<QColor>("colour");

        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QRect orange = orange_.client;
        const QRect area(orange.left() + 40, orange.top() + 30, 240, 160);
        QTest::newRow("area") << "ctrl+shift+a" << Gesture::drag << area << "Area" << area.size() << QPoint(120, 80)
                              << kOrange;
        const QPoint inside = signs_.client.topLeft() + QPoint(10, 10) - signs_.frame.topLeft();
        QTest::newRow("window") << "ctrl+shift+a" << Gesture::clickWindow << QRect(signs_.client.center(), QSize(1, 1))
                                << "Window" << signs_.frame.size() << inside << QColor(Qt::white);
        QTest::newRow("full screen") << "ctrl+shift+f" << Gesture::none << QRect() << "Screen" << screen.size()
                                     << orange.center() << kOrange;
        QTest::newRow("delayed") << "ctrl+shift+d" << Gesture::countdown << QRect() << "Screen" << screen.size()
                                 << orange.center() << kOrange;
    }
    void aCaptureLandsInTheLibrary() {
        QFETCH(QString, keys);
        QFETCH(Gesture, gesture);
        QFETCH(QRect, target);
        QFETCH(QString, kind);
        QFETCH(QSize, size);
        QFETCH(QPoint, probe);
        QFETCH(QColor, colour);
        const QString road = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));

        beginCapture();
        key(keys);
        if (gesture == Gesture::countdown) {
            // The countdown runs first, and only then is the screen taken.
            QVERIFY2(QTest::qWaitFor([this] { return messageShown(); }, pictova::testing::kStateWaitMs), "no countdown message showed");
            QVERIFY2(!overlayShown(), "the overlay showed before the countdown ended");
            shot(road + QStringLiteral("-countdown"));
        }
        if (gesture != Gesture::none) {
            QVERIFY2(QTest::qWaitFor([this] { return overlayShown(); }, gesture == Gesture::countdown ? 20000 : 10000),
                     "the selection overlay did not show");
            spin(300);
        }
        if (gesture == Gesture::drag) {
            x11drive::drag(target.topLeft(), target.bottomRight() + QPoint(1, 1));
        } else if (gesture == Gesture::clickWindow) {
            xdotool({QStringLiteral("mousemove"), QString::number(target.x()), QString::number(target.y())});
            spin(300);
            shot(road + QStringLiteral("-overlay"));
            xdotool({QStringLiteral("click"), QStringLiteral("1")});
        } else if (gesture == Gesture::countdown) {
            shot(road + QStringLiteral("-overlay"));
            key(QStringLiteral("space"));
        }

        const QList<QJsonObject> landed = library_.waitForNew(1, pictova::testing::kStateWaitMs);
        QVERIFY2(landed.size() == 1, "no capture landed in the library");
        const QJsonObject record = landed.first();
        seeInEditor(record, road);
        QCOMPARE(record.value(QStringLiteral("kind")).toString(), kind);
        QCOMPARE(sizeOf(record), size);
        const QImage picture = library_.picture(record);
        QCOMPARE(picture.size(), size);
        QCOMPARE(picture.pixelColor(probe), colour);
    }

    // A scrolling capture of a window that scrolls by itself under
    // auto-scroll: one picture, as tall as the whole list.
    void aScrollingCaptureStitchesTheWholeList() {
        beginCapture();
        key(QStringLiteral("ctrl+shift+s"));
        waitForOverlay();
        clickAt(list_.client.center());
        const auto autoScroll = control(QString(), QStringLiteral("push button"), QStringLiteral("Auto-scroll"));
        QVERIFY2(autoScroll, "the scrolling capture's panel did not show");
        shot(QStringLiteral("scrolling-panel"));
        clickAt(autoScroll->rect.center());
        spin(1500);
        shot(QStringLiteral("scrolling-running"));

        const QList<QJsonObject> landed = library_.waitForNew(1, 90000);
        QVERIFY2(landed.size() == 1, "the scrolling capture gave no picture");
        const QJsonObject record = landed.first();
        seeInEditor(record, QStringLiteral("scrolling"));
        QCOMPARE(record.value(QStringLiteral("kind")).toString(), QStringLiteral("Scrolling"));
        const QImage picture = library_.picture(record);
        QCOMPARE(picture.size(), sizeOf(record));
        QCOMPARE(picture.width(), list_.frame.width());
        // Every row is in it, so it is far taller than the window.
        QVERIFY2(picture.height() >= kRows * rowHeight_,
                 qPrintable(QStringLiteral("only %1 rows high").arg(picture.height())));
        // Between the window's top and bottom edges there is nothing but rows:
        // right of their short names the list is blank all the way down.
        const int top = list_.client.top() - list_.frame.top() + 4;
        const int bottom = picture.height() - (list_.frame.bottom() - list_.client.bottom()) - 4;
        QStringList marked;
        for (int y = top; y < bottom; ++y)
            if (picture.pixelColor(picture.width() * 2 / 3, y) != QColor(Qt::white)) marked.append(QString::number(y));
        // The window's bottom edge (its frame line, a few rows) shows once,
        // at the end, not after every scroll step.
        QVERIFY2(marked.isEmpty(), qPrintable(QStringLiteral("%1 rows of the picture are marked across the list, from %2 on")
                                                  .arg(marked.size())
                                                  .arg(marked.mid(0, 8).join(QLatin1Char(' ')))));
    }

    // Three clicks in another program between two presses of the step
    // capture's hot key: a document per click, and a guide made of them that
    // opens in the editor.
    void aStepCaptureMakesAGuide() {
        beginCapture();
        key(QStringLiteral("ctrl+shift+r"));
        QVERIFY2(QTest::qWaitFor([this] { return stepThumbnails() == 0; }, pictova::testing::kStateWaitMs),
                 "the step capture's panel did not show");
        const QRect orange = orange_.client;
        const QList<QPoint> clicks{orange.topLeft() + QPoint(80, 90), orange.center(),
                                   orange.bottomRight() - QPoint(90, 70)};
        for (int i = 0; i < clicks.size(); ++i) {
            clickAt(clicks.at(i));
            QVERIFY2(QTest::qWaitFor([&] { return stepThumbnails() == i + 1; }, pictova::testing::kStateWaitMs),
                     qPrintable(QStringLiteral("the panel never showed step %1").arg(i + 1)));
        }
        shot(QStringLiteral("steps-recording"));
        key(QStringLiteral("ctrl+shift+r"));

        const QList<QJsonObject> steps = library_.waitForNew(3, 15000);
        QCOMPARE(steps.size(), 3);
        for (const QJsonObject& step : steps) {
            QCOMPARE(step.value(QStringLiteral("kind")).toString(), QStringLiteral("Step"));
            QCOMPARE(sizeOf(step), orange_.frame.size());
            // Tagged once stored, so the record is written twice.
            const QString id = step.value(QStringLiteral("id")).toString();
            QTRY_COMPARE(tagsOf(library_.record(id).value_or(QJsonObject())), QStringList{QStringLiteral("Step Capture")});
        }
        const QList<QJsonObject> guides = library_.waitForNew(1, 15000);
        shot(QStringLiteral("steps"));
        QVERIFY2(guides.size() == 1, "the steps landed, but no guide was made of them");
        const QJsonObject guide = guides.first();
        seeInEditor(guide, QStringLiteral("steps-guide"));
        QTRY_VERIFY(tagsOf(library_.record(guide.value(QStringLiteral("id")).toString()).value_or(QJsonObject()))
                        .contains(QStringLiteral("Step Capture")));
        QVERIFY2(guide.value(QStringLiteral("title")).toString().startsWith(QStringLiteral("How to")),
                 qPrintable(guide.value(QStringLiteral("title")).toString()));
        QVERIFY2(sizeOf(guide).height() > 3 * orange_.frame.height() / 2, "the guide is not the steps stacked");
    }

    // Grab Text over a window with words: their text on the clipboard, and no capture.
    void aTextGrabCopiesTheWords() {
        beginCapture();
        QGuiApplication::clipboard()->clear();
        key(QStringLiteral("ctrl+shift+t"));
        waitForOverlay();
        const QRect words = signs_.client;
        x11drive::drag(words.topLeft() + QPoint(10, 10), words.bottomRight() - QPoint(10, 10));
        QVERIFY2(QTest::qWaitFor(
                     [] {
                         const QString text = QGuiApplication::clipboard()->text();
                         return text.contains(kWords) && text.contains(kEmail);
                     }, pictova::testing::kStateWaitMs),
                 qPrintable(QStringLiteral("the clipboard holds: ") + QGuiApplication::clipboard()->text()));
        QVERIFY(library_.waitForNew(1, 0).isEmpty());
        spin(300);
        shot(QStringLiteral("text-grab"));
    }

    // The first preset of a new user, "Window for docs", from the tray menu:
    // a window capture with a shadow, tagged with the preset's name, copied,
    // and shown as a thumbnail instead of in the editor.
    void aPresetRunsFromTheTrayMenu() {
        beginCapture();
        QGuiApplication::clipboard()->clear();
        trayMenu(QStringLiteral("Down Down Down Down Down Down Down Right"));
        waitForOverlay();
        clickAt(orange_.client.center());

        const QList<QJsonObject> landed = library_.waitForNew(1, 20000);
        QVERIFY2(landed.size() == 1, "the preset's capture did not land");
        const QJsonObject record = landed.first();
        QCOMPARE(record.value(QStringLiteral("kind")).toString(), QStringLiteral("Window"));
        QCOMPARE(record.value(QStringLiteral("title")).toString(), QStringLiteral("Orange"));
        // Tagged and given its shadow once stored, so the record is written twice.
        const auto stored = [&] { return library_.record(record.value(QStringLiteral("id")).toString()).value_or(QJsonObject()); };
        QTRY_COMPARE(tagsOf(stored()), QStringList{QStringLiteral("Window for docs")});
        QVERIFY(stored().value(QStringLiteral("effects")).toObject().value(QStringLiteral("shadow")).toBool());
        const QSize window = orange_.frame.size();
        QCOMPARE(sizeOf(record), window);
        // The copy is the finished picture: the window with its shadow round it.
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         const QImage copied = QGuiApplication::clipboard()->image();
                         return copied.width() > window.width() && copied.height() > window.height();
                     }, pictova::testing::kStateWaitMs),
                 "the finished picture was not copied");
        spin(800);
        shot(QStringLiteral("preset"));
        QVERIFY(visibleWindows(exactly(QStringLiteral("Orange"))).isEmpty());  // no editor
    }

    // The library lists the captures; a double click opens one in the editor.
    void theLibraryOpensACapture() {
        QVERIFY(library_.titled(QStringLiteral("Road signs")));
        openFromLibrary(QStringLiteral("Road signs"));
        shot(QStringLiteral("library"));
    }

    // Each popover of the editor, opened from its button and its main control
    // used once; the record of the document shows what it did.
    void anEditorPopoverDoesItsWork_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("expect");
        // Smart Redact first: once a mark covers the address there is nothing left to find.
        QTest::newRow("Smart Redact") << QStringList{"button:Smart Redact", "retry:Return"} << "mark:blur";
        QTest::newRow("Ask Pictova") << QStringList{"button:Ask Pictova", "type:highlight Harbor", "key:Return"}
                                     << "mark:highlight";
        QTest::newRow("Remove Background") << QStringList{"button:Remove Background", "retry:Return"} << "mask";
        QTest::newRow("Simplify") << QStringList{"button:Simplify", "key:Return"} << "tag:simplify";
        QTest::newRow("Effects") << QStringList{"button:Effects", "key:Tab", "key:space"} << "border";
        QTest::newRow("Stamp picker") << QStringList{"button:Stamp", "lowest:Stamp", "cell:1", "canvas"}
                                      << QStringLiteral("stamp:") + pictova::Stamps::builtIn().first().refs.at(1);
    }
    void anEditorPopoverDoesItsWork() {
        QFETCH(QStringList, steps);
        QFETCH(QString, expect);
        const auto signs = signsInEditor();
        QVERIFY2(signs, "no editor of the Road signs capture");
        const QString id = signs->value(QStringLiteral("id")).toString();
        const QString window = QStringLiteral("Road signs");
        const int marksBefore = int(library_.record(id)->value(QStringLiteral("annotations")).toArray().size());
        const QString road = QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));

        std::optional<QRect> popover;
        for (const QString& step : steps) {
            const QString what = step.section(QLatin1Char(':'), 0, 0), arg = step.section(QLatin1Char(':'), 1);
            if (what == QLatin1String("button") || what == QLatin1String("lowest")) {
                QList<screenreader::Control> buttons;
                // The screen reader's tree can lag behind a busy machine.
                (void)QTest::qWaitFor(
                    [&] {
                        buttons = screenreader::find(pid(), window, QStringLiteral("push button"), arg);
                        return !buttons.isEmpty();
                    }, pictova::testing::kStateWaitMs);
                QVERIFY2(!buttons.isEmpty(), qPrintable(QStringLiteral("the editor shows no button ") + arg));
                const auto lowest = std::max_element(buttons.cbegin(), buttons.cend(), [](const auto& a, const auto& b) {
                    return a.rect.top() < b.rect.top();
                });
                const QList<quint64> before = visibleWindows();
                clickAt(what == QLatin1String("button") ? buttons.first().rect.center() : lowest->rect.center());
                popover = waitForNewWindow(before, 2000);
                spin(400);
                // The popover is drawn on the screen: title and text on its
                // panel colour, also while its work changes its size.
                if (popover && popover->width() >= 120 && popover->height() >= 80)
                    QVERIFY2(QTest::qWaitFor([&] { return popoverDrawn(*popover); }, pictova::testing::kStateWaitMs),
                             qPrintable(road + QStringLiteral(" opened a popover that does not show drawn on the screen")));
            } else if (what == QLatin1String("key")) {
                key(arg);
            } else if (what == QLatin1String("type")) {
                xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), arg});
            } else if (what == QLatin1String("cell")) {
                // The stamp picker's first row: cells 40 wide and 6 apart below
                // the first group's title, inside a 14 margin.
                QVERIFY2(popover, "the stamp picker did not open");
                clickAt(popover->topLeft() + QPoint(14 + 20 + 46 * arg.toInt(), 62));
            } else if (what == QLatin1String("canvas")) {
                // The picture fills the middle of the editor.
                const auto editor = x11drive::geometry(waitForWindow(window));
                QVERIFY(editor);
                clickAt(editor->center());
            }
            if (what == QLatin1String("retry")) {
                // The default button waits for the popover's own work (the scan,
                // the colour); press it until it takes.
                QVERIFY2(QTest::qWaitFor(
                             [&] {
                                 key(arg);
                                 return QTest::qWaitFor([&] { return recordShows(id, expect, marksBefore); }, 1000);
                             }, pictova::testing::kStateWaitMs),
                         qPrintable(road + QStringLiteral(" changed nothing in the document")));
            }
            spin(150);
        }
        QVERIFY2(QTest::qWaitFor([&] { return recordShows(id, expect, marksBefore); }, pictova::testing::kStateWaitMs),
                 qPrintable(road + QStringLiteral(" changed nothing in the document")));
        spin(300);
        shot(QStringLiteral("popover-") + road);
        key(QStringLiteral("Escape"));
        spin(300);
    }

    // The border's colour well in the Effects popover opens the colour panel,
    // and a colour picked there becomes the border's.
    void theEffectsColourWellPicksAColour() {
        const auto signs = signsInEditor();
        QVERIFY2(signs, "no editor of the Road signs capture");
        const QString id = signs->value(QStringLiteral("id")).toString();
        const auto effects = [&] { return library_.record(id)->value(QStringLiteral("effects")).toObject(); };
        const auto button = control(QStringLiteral("Road signs"), QStringLiteral("push button"), QStringLiteral("Effects"));
        QVERIFY(button);
        clickAt(button->rect.center());
        spin(400);
        // Keys from the top of the popover: Border, then (with the border on) Width and Color.
        if (!effects().value(QStringLiteral("border")).toBool()) key(QStringLiteral("Tab space"));
        else key(QStringLiteral("Tab"));
        key(QStringLiteral("Tab Tab"));
        spin(200);
        shot(QStringLiteral("colour-well"));
        key(QStringLiteral("space"));
        const quint64 panel = waitForWindow(QStringLiteral("Colors"), 5000);
        shot(QStringLiteral("colour-panel"));
        QVERIFY2(panel, "the colour panel did not open, or closed with the popover");
        const auto html = control(QStringLiteral("Colors"), QStringLiteral("text"), QStringLiteral("HTML:"));
        QVERIFY2(html, "the colour panel has no HTML field");
        clickAt(html->rect.center());
        key(QStringLiteral("ctrl+a"));
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("40"), QStringLiteral("#2e7d32")});
        key(QStringLiteral("Return"));
        const QColor green(0x2e, 0x7d, 0x32);
        QVERIFY2(QTest::qWaitFor(
                     [&] { return colorOf(effects().value(QStringLiteral("borderColor")).toObject()).rgb() == green.rgb(); }, pictova::testing::kStateWaitMs),
                 "the picked colour did not become the border's");
        shot(QStringLiteral("colour-picked"));
        key(QStringLiteral("Escape"));
        spin(300);
    }

    // (Late among the roads: its tall record would push the captures the
    // library roads look for out of the library's view.)
    // A Tk list window (wish) under its own title line and over a status
    // line, with Tk's scroll bar at its right, captured by a click on it and
    // scrolled by hand with the wheel, by whole rows as Tk does: the
    // record's text holds every row, each beginning as it does on the
    // screen ("Row 001"), so a search finds it. The rest of each row, and
    // what the reading makes of the window's edge line before it ("[" or
    // "I"), are left to the text recognition's own tests.
    void aScrollingCaptureOfATkListKeepsEveryRow() {
        constexpr int kTkRows = 120;
        // The roads before leave an editor and the library open over the windows.
        closeEditors();
        if (!visibleWindows(exactly(QStringLiteral("Pictova Library"))).isEmpty())
            closeWindow(QStringLiteral("Pictova Library"));
        QProcess wish;
        wish.start(QStringLiteral("wish"), {});
        QVERIFY2(wish.waitForStarted(5000), "wish (tk) is needed for this test");
        const QByteArray script = QStringLiteral(
            "wm title . {Tk rows}\n"
            "wm geometry . 700x600+1000+620\n"
            "font create rowfont -family {Liberation Sans} -size -19\n"
            "label .title -text {Rows of a list} -font rowfont -background #d8dce8 -anchor w\n"
            "label .status -text {%1 rows} -font rowfont -background #e8e8e8 -anchor w\n"
            "scrollbar .s -command {.l yview}\n"
            "listbox .l -font rowfont -yscrollcommand {.s set} -activestyle none -highlightthickness 0 "
            "-background white -selectmode single\n"
            "pack .title -side top -fill x\n"
            "pack .status -side bottom -fill x\n"
            "pack .s -side right -fill y\n"
            "pack .l -side left -fill both -expand 1\n"
            "for {set i 1} {$i <= %1} {incr i} {.l insert end [format {Row %03d  item %d of the list} $i $i]}\n"
            "update\n"
            "puts \"ready [font actual rowfont -family]\"\n"
            "flush stdout\n").arg(kTkRows).toUtf8();
        wish.write(script);
        QByteArray out;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         out += wish.readAllStandardOutput();
                         return out.contains('\n');
                     }, pictova::testing::kStateWaitMs),
                 "the Tk window did not show");
        QCOMPARE(out.trimmed(), QByteArray("ready Liberation Sans"));
        const QList<quint64> shown = x11drive::windows({QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                                        QStringLiteral("^Tk rows$")});
        QVERIFY2(!shown.isEmpty(), "the Tk window is not on the screen");
        const auto tk = x11drive::geometry(shown.first());
        QVERIFY(tk);
        const QPoint overList = tk->center();

        beginCapture();
        key(QStringLiteral("ctrl+shift+s"));
        waitForOverlay();
        clickAt(overList);
        const auto done = control(QString(), QStringLiteral("push button"), QStringLiteral("Done"));
        QVERIFY2(done, "the scrolling capture's panel did not show");
        QVERIFY2(QTest::qWaitFor([this] { return scrollingHeight() > 0; }, pictova::testing::kStateWaitMs), "the capture took no first frame");
        // Where the list shows its rows, as Tk says: the fractions of the
        // list above the first and below the last row shown.
        const auto listView = [&]() -> QByteArray {
            out.clear();
            wish.write("puts [.l yview]; flush stdout\n");
            if (!QTest::qWaitFor(
                    [&] {
                        out += wish.readAllStandardOutput();
                        return out.contains('\n');
                    }, pictova::testing::kStateWaitMs))
                return {};
            return out.trimmed();
        };
        // Scroll by hand until the list shows its last row: every turn of the
        // wheel must move the list and then show in the picture's height
        // before the next.
        xdotool({QStringLiteral("mousemove"), QString::number(overList.x()), QString::number(overList.y())});
        int height = scrollingHeight();
        QByteArray view = listView();
        QVERIFY2(!view.isEmpty(), "Tk did not say where its list stands");
        for (int turn = 0; turn < kTkRows && !view.endsWith(" 1.0"); ++turn) {
            xdotool({QStringLiteral("click"), QStringLiteral("5")});
            QByteArray moved;
            QVERIFY2(QTest::qWaitFor([&] { return (moved = listView()) != view; }, pictova::testing::kStateWaitMs),
                     "a turn of the wheel did not move the list");
            view = moved;
            QVERIFY2(QTest::qWaitFor([&] { return scrollingHeight() > height; }, pictova::testing::kStateWaitMs),
                     qPrintable(QStringLiteral("the picture did not grow after the list moved to %1")
                                    .arg(QString::fromLatin1(view))));
            height = scrollingHeight();
        }
        QVERIFY2(view.endsWith(" 1.0"), qPrintable(QStringLiteral("the list never reached its end: %1")
                                                        .arg(QString::fromLatin1(view))));
        shot(QStringLiteral("tk-list-scrolled"));
        clickAt(done->rect.center());

        const QList<QJsonObject> landed = library_.waitForNew(1, pictova::testing::kStateWaitMs);
        QVERIFY2(landed.size() == 1, "the scrolling capture gave no picture");
        const QJsonObject record = landed.first();
        seeInEditor(record, QStringLiteral("tk-list"));
        QCOMPARE(record.value(QStringLiteral("kind")).toString(), QStringLiteral("Scrolling"));
        const QImage picture = library_.picture(record);
        // Far taller than the window: the list was stitched.
        QVERIFY2(picture.height() > 3 * tk->height(), qPrintable(QStringLiteral("only %1 rows high").arg(picture.height())));
        if (const QString shots = qEnvironmentVariable("PICTOVA_TEST_SHOTS"); !shots.isEmpty())
            picture.save(shots + QStringLiteral("/tk-list-picture.png"));
        QString text;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         const auto r = library_.record(record.value(QStringLiteral("id")).toString());
                         text = r ? r->value(QStringLiteral("text")).toString() : QString();
                         return !text.isEmpty();
                     },
                     60000),
                 "the capture's text was never read");
        QStringList missing;
        for (int n = 1; n <= kTkRows; ++n) {
            const QRegularExpression number(QStringLiteral("Row %1\\b").arg(n, 3, 10, QLatin1Char('0')));
            if (!text.contains(number)) missing.append(QString::number(n));
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("rows not in the text: %1\ntext: %2")
                                                   .arg(missing.join(QLatin1Char(' ')), text.left(3000))));
        wish.kill();
        wish.waitForFinished(3000);
    }

    // A setting changed in the settings window (from the tray menu) is still
    // there after Quit (tray menu) and a new start.
    void aSettingSurvivesARestart() {
        const QString settings = QStringLiteral("Pictova Settings");
        const QString delay = QStringLiteral("Delay for delayed captures: %1 s");
        trayMenu(QStringLiteral("Up Up Up"));  // Settings…, above Guides and Quit
        QVERIFY2(waitForWindow(settings), "the settings window did not open");
        const auto plus = control(settings, QStringLiteral("push button"), QStringLiteral("+"));
        QVERIFY2(plus, "the settings window has no delay stepper");
        QVERIFY(control(settings, QStringLiteral("label"), delay.arg(5), 0));
        clickAt(plus->rect.center());
        QVERIFY2(control(settings, QStringLiteral("label"), delay.arg(6), 5000), "the stepper did not change the delay");
        shot(QStringLiteral("settings-changed"));

        trayMenu(QStringLiteral("Up"));  // Quit Pictova, the last entry
        QVERIFY2(app_.waitForFinished(10000), "Quit did not end the program");
        QCOMPARE(app_.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app_.exitCode(), 0);

        QVERIFY2(startApp(), "the program did not start again");
        trayMenu(QStringLiteral("Up Up Up"));
        QVERIFY2(waitForWindow(settings), "the settings window did not open after the restart");
        QVERIFY2(control(settings, QStringLiteral("label"), delay.arg(6)), "the delay went back after the restart");
        shot(QStringLiteral("settings-after-restart"));
    }
};

// Another program's windows, shown by this program started again with
// --windows: an orange one, one with words and an address in large letters,
// and a long list. It prints where each lies (client area, then frame), the
// height of a row of the list, and "ready", and then waits to be ended.
int runWindows(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget orange;
    QPalette palette;
    palette.setColor(QPalette::Window, kOrange);
    orange.setPalette(palette);
    orange.setAutoFillBackground(true);
    orange.setWindowTitle(QStringLiteral("Orange"));
    orange.setGeometry(1800, 700, 560, 420);
    QLabel signs(kWords + QLatin1Char('\n') + kEmail);
    QFont big = signs.font();
    big.setPixelSize(48);
    signs.setFont(big);
    signs.setStyleSheet(QStringLiteral("background: white; color: black; padding: 40px"));
    signs.setWindowTitle(QStringLiteral("Road signs"));
    signs.setGeometry(700, 160, 900, 380);
    QListWidget list;
    for (int i = 1; i <= kRows; ++i) list.addItem(QStringLiteral("Row %1").arg(i));
    list.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list.setSelectionMode(QAbstractItemView::NoSelection);
    list.setFocusPolicy(Qt::NoFocus);
    QPalette white;
    white.setColor(QPalette::Base, Qt::white);
    list.setPalette(white);
    list.setWindowTitle(QStringLiteral("Long list"));
    list.setGeometry(80, 160, 420, 560);
    const QList<std::pair<const char*, QWidget*>> windows{{"orange", &orange}, {"signs", &signs}, {"list", &list}};
    for (const auto& [name, w] : windows) {
        w->show();
        if (!QTest::qWaitForWindowExposed(w, pictova::testing::kStateWaitMs)) return 2;
    }
    // In place once the window manager has framed every window.
    if (!QTest::qWaitFor([&] {
            return std::all_of(windows.cbegin(), windows.cend(),
                               [](const auto& w) { return w.second->frameGeometry() != w.second->geometry(); });
        }, pictova::testing::kStateWaitMs))
        return 2;
    for (const auto& [name, w] : windows) {
        const QRect c = w->geometry(), f = w->frameGeometry();
        std::printf("%s %d %d %d %d %d %d %d %d\n", name, c.x(), c.y(), c.width(), c.height(), f.x(), f.y(), f.width(),
                    f.height());
    }
    std::printf("rows %d\nready\n", list.sizeHintForRow(0));
    std::fflush(stdout);
    return app.exec();
}

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--windows") == 0) return runWindows(argc, argv);
    SessionBus bus;
    int rc = 0;
    {
        QApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Roads"));
        if (bus.running() && !screenreader::start()) qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        RoadsX11Test test;
        rc = QTest::qExec(&test, argc, argv);
    }
    return rc;
}

#include "x11_RoadsTest.moc"

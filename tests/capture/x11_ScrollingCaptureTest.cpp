// Needs an X server with a window manager (Xvfb and openbox): a window of
// another process (this program started again with --page) shows a tall
// generated page, and a scrolling capture driven by auto-scroll (real wheel
// clicks through XTest, real grabs of the screen) must give back the page,
// pixel for pixel. The program's own windows never show in a capture, so the
// page can't be one of them.

#include "common/XWindows.h"
#include "capture/ScrollingSession.h"
#include "capture/ScrollPanelView.h"
#include "platform/DisplayServer.h"
#include "platform/Screens.h"
#include "reading/OCR.h"
#include "platform/x11/SyntheticInput.h"
#include "support/Pages.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QSet>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QTest>

using namespace pictova;
using namespace pictova::testing;

namespace {

constexpr QImage::Format kFormat = QImage::Format_RGBA8888_Premultiplied;

// A window that scrolls a tall page with the wheel, as a document viewer
// would. No scrollbars, so that what it shows is the page alone.
class PageWindow : public QScrollArea {
public:
    explicit PageWindow(const QImage& page) {
        auto* label = new QLabel;
        label->setPixmap(QPixmap::fromImage(page));
        label->setFixedSize(page.size());
        setWidget(label);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setWindowTitle(QStringLiteral("A long page"));
    }
};

// The page shown frameless at a place, by another process.
class PageHelper {
public:
    PageHelper(QSize page, int seed, const QRect& geometry) {
        process_.setProgram(QCoreApplication::applicationFilePath());
        QStringList args{QStringLiteral("--page")};
        for (int v : {page.width(), page.height(), seed, geometry.x(), geometry.y(), geometry.width(),
                      geometry.height()})
            args << QString::number(v);
        process_.setArguments(args);
        process_.start();
    }
    ~PageHelper() {
        process_.kill();
        process_.waitForFinished(3000);
    }

private:
    QProcess process_;
};

int runPage(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 9) return 2;
    const QImage page = texturedPage(atoi(argv[2]), atoi(argv[3]), atoi(argv[4]));
    PageWindow window(page);
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.setGeometry(atoi(argv[5]), atoi(argv[6]), atoi(argv[7]), atoi(argv[8]));
    window.show();
    return app.exec();
}

QImage grab(const QRect& native) {
    return DisplayServer::shared().grabArea(native, false).convertToFormat(kFormat);
}

// Shows the page at `geometry` (global points) in another process, waits
// until the screen shows its top, and runs an auto-scroll capture of it.
struct Run {
    std::optional<QImage> picture;
    int calls = 0;
    bool panelInsideArea = false;
    // At every change of the capture once the panel had come: whether it
    // was shown and the screen showed it (not the page under it).
    QList<bool> panelOnScreen;
};

// Whether the screen shows the panel where it stands: a row along its top
// panel's own dark face, not the page's colours.
bool screenShowsPanel(QWidget* panel) {
    if (!panel || !panel->isVisible())
        return false;
    const QRect g = panel->geometry();
    const QImage seen = grab(QRect(g.x() + 20, g.y() + 7, g.width() - 40, 1));
    if (seen.isNull())
        return false;
    int dark = 0;
    for (int x = 0; x < seen.width(); ++x)
        dark += qGray(seen.pixel(x, 0)) < 90;
    return dark > seen.width() / 2;
}

Run autoScrollCapture(const QImage& page, int seed, const QRect& geometry, QWidget* ownWindow = nullptr) {
    Run run;
    DisplayServer& server = DisplayServer::shared();
    PageHelper helper(page.size(), seed, geometry);

    const QList<Screen> screens = Screens::list(server);
    std::optional<Screen> display = Screens::underPoint(screens, QPointF(geometry.center()));
    if (!display || display->scale != 1)
        return run;
    const QRect local = display->localRect(QRectF(geometry)).toAlignedRect();
    const QRect native = local.translated(display->nativeRect.topLeft());
    // Wait until the window manager has placed the window and the screen
    // shows the top of the page.
    if (!QTest::qWaitFor([&] { return grab(native) == page.copy(0, 0, geometry.width(), geometry.height()); },
                         pictova::testing::kStateWaitMs))
        return run;
    // A window of ours over the area (a preview, an editor) stays out of every frame.
    if (ownWindow) {
        ownWindow->show();
        if (!QTest::qWaitForWindowExposed(ownWindow, pictova::testing::kStateWaitMs))
            return run;
    }

    ScrollingSession session(
        *display, QRectF(local),
        [&](std::optional<QImage> p) {
            ++run.calls;
            run.picture = std::move(p);
        },
        ScrollingSession::backend(), [] { return false; });
    session.start();
    run.panelInsideArea = session.panelWindow()->geometry().intersects(session.globalArea());
    if (!QTest::qWaitFor([&] { return session.height() > 0; }, pictova::testing::kStateWaitMs))
        return run;
    // It shows once the first frame is in, and stays until the end.
    if (!QTest::qWaitFor([&] { return screenShowsPanel(session.panelWindow()); }, pictova::testing::kStateWaitMs))
        return run;
    QObject::connect(&session, &ScrollingSession::changed, &session, [&] {
        if (!session.finished())
            run.panelOnScreen.append(screenShowsPanel(session.panelWindow()));
    });
    session.toggleAuto();
    // It stops by itself at the end of the page.
    const bool ended = QTest::qWaitFor([&] { return run.calls > 0; }, 120000);
    Q_UNUSED(ended);  // the caller checks the calls
    return run;
}

// What xdotool prints, or nothing when it fails.
QString xdotool(const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    if (!p.waitForFinished(5000) || p.exitCode() != 0) return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Where a window lies on the screen (its client area), found by its name.
std::optional<QRect> windowNamed(const QString& name) {
    const QString found = xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), name});
    const QString id = found.section(QLatin1Char('\n'), 0, 0).trimmed();
    if (id.isEmpty()) return std::nullopt;
    const QRect rect = pictova::testing::xWindow(id).rect;
    if (rect.isEmpty()) return std::nullopt;
    return rect;
}

}  // namespace

class ScrollingCaptureTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(DisplayServer::shared().usable());
        QVERIFY(SyntheticInput::available());
    }


    // A terminal with its scroll bar on the left (xterm), scrolled to the top
    // of its lines and captured with auto-scroll: the bar's thumb is painted
    // away, and every line is read whole from the picture, its first letters
    // beside the bar included.
    void aTerminalWithItsBarOnTheLeftIsClean_data() {
        QTest::addColumn<bool>("maximised");
        QTest::newRow("window") << false;
        QTest::newRow("maximised") << true;
    }
    void aTerminalWithItsBarOnTheLeftIsClean() {
        QFETCH(bool, maximised);
        if (!OCR::available()) QSKIP("the text recognition engine is not installed");
        const int kLines = maximised ? 200 : 120;
        QProcess term;
        term.start(QStringLiteral("xterm"),
                   {QStringLiteral("-sb"), QStringLiteral("-leftbar"), QStringLiteral("-T"), QStringLiteral("A long log"),
                    maximised ? QStringLiteral("-maximized") : QStringLiteral("-ut"),
                    QStringLiteral("-geometry"), QStringLiteral("70x30+300+120"), QStringLiteral("-fa"),
                    QStringLiteral("Liberation Mono"), QStringLiteral("-fs"), QStringLiteral("13"), QStringLiteral("-bg"),
                    QStringLiteral("white"), QStringLiteral("-fg"), QStringLiteral("black"), QStringLiteral("-sl"),
                    QStringLiteral("1000"), QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"),
                    QStringLiteral("i=1; while [ $i -le %1 ]; do echo \"log line $i of the run\"; i=$((i+1)); done; "
                                   "printf '\\033[?25l'; exec sleep 600")
                        .arg(kLines)});
        QVERIFY2(term.waitForStarted(5000), "xterm is needed for this test");
        std::optional<QRect> area;
        const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         area = windowNamed(QStringLiteral("^A long log$"));
                         return area && (!maximised || area->width() > screenWidth * 9 / 10);
                     },
                     pictova::testing::kStateWaitMs),
                 "the terminal did not show");
        // A maximised terminal may reach past the screen's edge by part of a line.
        *area &= QGuiApplication::primaryScreen()->geometry();
        // Back to the first line: wheel clicks up until the screen stops changing.
        xdotool({QStringLiteral("mousemove"), QString::number(area->center().x()), QString::number(area->center().y())});
        QImage before;
        QVERIFY(QTest::qWaitFor(
            [&] {
                xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("10"), QStringLiteral("4")});
                const QImage now = grab(*area);
                const bool still = !now.isNull() && now == before;
                before = now;
                return still;
            },
            pictova::testing::kStateWaitMs));
        // The thumb as the terminal shows it: the colours of the bar's
        // columns other than its track's.
        const int barColumns = 12;
        QSet<QRgb> thumb;
        const QRgb track = before.pixel(1, before.height() - 2);
        for (int y = 0; y < before.height(); ++y)
            for (int x = 0; x < barColumns; ++x)
                if (before.pixel(x, y) != track) thumb.insert(before.pixel(x, y));
        QVERIFY2(!thumb.isEmpty(), "no scroll bar at the terminal's left");

        DisplayServer& server = DisplayServer::shared();
        std::optional<Screen> display = Screens::underPoint(Screens::list(server), QPointF(area->center()));
        QVERIFY(display);
        int calls = 0;
        std::optional<QImage> picture;
        ScrollingSession session(
            *display, QRectF(display->localRect(QRectF(*area))),
            [&](std::optional<QImage> p) {
                ++calls;
                picture = std::move(p);
            },
            ScrollingSession::backend(), [] { return true; });
        session.start();
        QVERIFY(QTest::qWaitFor([&] { return session.height() > 0; }, pictova::testing::kStateWaitMs));
        session.toggleAuto();
        QVERIFY(QTest::qWaitFor([&] { return calls > 0; }, 120000));
        term.kill();
        term.waitForFinished(3000);
        QVERIFY(picture);
        if (const QString shots = qEnvironmentVariable("PICTOVA_TEST_SHOTS"); !shots.isEmpty())
            picture->save(shots + QStringLiteral("/xterm-picture.png"));
        QVERIFY2(picture->height() > 2 * area->height(), qPrintable(QStringLiteral("only %1 rows").arg(picture->height())));

        int left = 0;
        for (int y = 0; y < picture->height(); ++y)
            for (int x = 0; x < barColumns; ++x)
                left += thumb.contains(picture->pixel(x, y));
        QCOMPARE(left, 0);
        // Every line read from the picture begins with its first word whole,
        // beside the painted bar (where the old rule painted "log" down to
        // "og"). How the reading lays out the rest of a line, and whether it
        // takes the monospaced "l" for an "L", is the text recognition's own
        // matter.
        const QString text = OCR::recognize(picture->convertToFormat(QImage::Format_RGB32), true);
        if (const QString shots = qEnvironmentVariable("PICTOVA_TEST_SHOTS"); !shots.isEmpty()) {
            QFile out(shots + QStringLiteral("/xterm-text.txt"));
            if (out.open(QIODevice::WriteOnly)) out.write(text.toUtf8());
        }
        const QRegularExpression numbered(QStringLiteral("\\b[Ll]ine \\d+"));
        QStringList read, cut;
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            if (!line.contains(numbered)) continue;
            read.append(line);
            if (!line.startsWith(QLatin1String("log "))) cut.append(line);
        }
        QVERIFY2(read.size() >= kLines / 2, qPrintable(QStringLiteral("only %1 lines read").arg(read.size())));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
    }

    // The panel goes below the area; the border lies around it. A window of
    // ours over the area is kept out of the picture.
    void capturesAScrollingWindow() {
        const QImage page = texturedPage(420, 1500, 17);
        QWidget own;
        own.setWindowFlag(Qt::FramelessWindowHint);
        QPalette red;
        red.setColor(QPalette::Window, QColor(255, 0, 0));
        own.setPalette(red);
        own.setAutoFillBackground(true);
        own.setGeometry(520, 300, 200, 120);
        const Run run = autoScrollCapture(page, 17, QRect(200, 150, 420, 320), &own);
        QVERIFY(own.isVisible());
        QVERIFY(!run.panelInsideArea);
        QCOMPARE(run.calls, 1);
        QVERIFY(run.picture);
        QCOMPARE(*run.picture, page);
    }

    // A window that fills the screen leaves the panel no room outside the
    // area: it stays on the screen inside it for the whole capture and never
    // shows in the picture.
    void capturesAWholeScreenWindow() {
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QImage page = texturedPage(screen.width(), screen.height() * 2 + 300, 18);
        const Run run = autoScrollCapture(page, 18, screen);
        QVERIFY(run.panelInsideArea);
        QCOMPARE(run.calls, 1);
        QVERIFY(run.picture);
        QCOMPARE(*run.picture, page);
        QVERIFY(run.panelOnScreen.size() >= 5);
        QCOMPARE(run.panelOnScreen.count(false), 0);
    }

    // The panel over a window that fills the screen takes the first click:
    // a real click on Done ends the capture with what was captured.
    void panelTakesTheFirstClick_data() {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("Done") << false;
        QTest::newRow("Cancel") << true;
    }
    void panelTakesTheFirstClick() {
        QFETCH(bool, cancel);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QImage page = texturedPage(screen.width(), screen.height() * 2, 19);
        PageHelper helper(page.size(), 19, screen);
        DisplayServer& server = DisplayServer::shared();
        const std::optional<Screen> display = Screens::underPoint(Screens::list(server), QPointF(screen.center()));
        QVERIFY(display);
        QVERIFY(QTest::qWaitFor([&] { return grab(screen) == page.copy(screen.translated(-screen.topLeft())); }, pictova::testing::kStateWaitMs));

        int calls = 0;
        std::optional<QImage> picture;
        ScrollingSession session(
            *display, QRectF(display->localRect(QRectF(screen))),
            [&](std::optional<QImage> p) {
                ++calls;
                picture = std::move(p);
            },
            ScrollingSession::backend(), [] { return false; });
        session.start();
        QVERIFY(QTest::qWaitFor([&] { return session.height() > 0 && session.panelWindow()->isVisible(); }, pictova::testing::kStateWaitMs));
        auto* panel = qobject_cast<ScrollPanelView*>(session.panelWindow());
        QVERIFY(panel);
        QVERIFY(session.globalArea().contains(panel->geometry()));
        // One click, as a person would.
        QPushButton* button = cancel ? panel->cancelButton() : panel->doneButton();
        const QPoint at = button->mapToGlobal(button->rect().center());
        QCOMPARE(QProcess::execute(QStringLiteral("xdotool"),
                                   {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                    QStringLiteral("click"), QStringLiteral("1")}),
                 0);
        QVERIFY(QTest::qWaitFor([&] { return calls > 0; }, pictova::testing::kStateWaitMs));
        QCOMPARE(calls, 1);
        QCOMPARE(bool(picture), !cancel);
        if (!cancel)
            QCOMPARE(*picture, page.copy(0, 0, screen.width(), screen.height()));
    }
};

int main(int argc, char** argv) {
    if (argc > 1 && qstrcmp(argv[1], "--page") == 0) return runPage(argc, argv);
    QApplication app(argc, argv);
    ScrollingCaptureTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "x11_ScrollingCaptureTest.moc"

#include "capture/StepPanelView.h"
#include "capture/StepRecorder.h"
#include "common/ChildProcess.h"
#include "common/FakeDesktop.h"

#include <QCoreApplication>
#include <QSet>
#include <QTest>

using namespace pictova;
using namespace pictova::testing;

using Crop = StepRecorder::Crop;
Q_DECLARE_METATYPE(std::optional<QRectF>)

namespace {

// A desktop made up in code: one or more displays, a pointer, windows, a
// click monitor that is driven by hand and grabs that answer at once or when
// told to.
struct Desk {
    QList<Screen> screens{Screen{1, QStringLiteral("Main"), QRectF(0, 0, 1920, 1080), 2, QRect(0, 0, 3840, 2160)}};
    QPointF pointer;
    bool onOwnWindow = false;
    QList<WindowInfo> windows;
    QString frontApp = QStringLiteral("Files");
    qint64 now = 10000;
    bool permitted = true;
    bool holdGrabs = false;
    QList<std::function<void()>> heldGrabs;
    QList<QRect> grabbed;

    // Each click's press gets the next server time; presses whose time is
    // in ownPresses reached one of our own windows (the tray icon, a menu).
    qint64 pressTime = 500;
    QSet<qint64> ownPresses;
    std::function<void(qint64)> ownPressSeen;  // the recorder's watch of them

    std::function<void()> click;  // the monitor's handler, while it watches
    int monitorsMade = 0;
    std::shared_ptr<bool> watching = std::make_shared<bool>(false);
    FakeDesktop desktop;  // where the recording's messages go
    QList<QList<StepRecorder::Step>> guides;
    int sounds = 0;

    // The desk as the recorder sees it.
    struct Seen final : StepRecorder::WatchedDesktop {
        explicit Seen(Desk& desk) : d(desk) {}
        Desk& d;

        bool ensurePermission() override { return d.permitted; }
        void askAccessibility() override {}
        QList<Screen> screens() override { return d.screens; }
        std::optional<QPointF> pointer() override { return d.pointer; }
        bool pointerOnOwnWindow() override { return d.onOwnWindow; }
        std::optional<qint64> pressTime() override { return d.pressTime; }
        bool ownPress(qint64 time) override { return d.ownPresses.contains(time); }
        void watchOwnPresses(QObject*, std::function<void(qint64)> seen) override { d.ownPressSeen = std::move(seen); }
        QList<WindowInfo> windows() override { return d.windows; }
        QString frontApp() override { return d.frontApp; }
        std::optional<StepRecorder::Element> describe(QPointF) override { return std::nullopt; }
        void grab(const Screen&, const QRect& pixels, std::function<void(const QImage&)> done) override {
            d.grabbed.append(pixels);
            auto answer = [pixels, done] {
                QImage picture(pixels.size(), QImage::Format_RGB32);
                picture.fill(QColor(200, 210, 220));
                done(picture);
            };
            if (d.holdGrabs)
                d.heldGrabs.append(answer);
            else
                answer();
        }
        std::shared_ptr<void> monitor(std::function<void()> clicked) override {
            ++d.monitorsMade;
            d.click = std::move(clicked);
            *d.watching = true;
            std::weak_ptr<bool> flag = d.watching;
            return std::shared_ptr<void>(new int(0), [flag](void* p) {
                delete static_cast<int*>(p);
                if (auto f = flag.lock()) *f = false;
            });
        }
        qint64 clock() override { return d.now; }
    };
    Seen seen{*this};

    StepRecorder::Services services() {
        StepRecorder::Services s;
        s.stepSound = [this] { ++sounds; };
        s.makeGuide = [this](const QList<StepRecorder::Step>& steps) { guides.append(steps); };
        return s;
    }

    void start() { StepRecorder::start(seen, desktop, services()); }

    // A click at a point, some milliseconds after the previous one.
    void clickAt(QPointF at, qint64 later = 1000) {
        now += later;
        ++pressTime;
        pointer = at;
        QVERIFY(click);
        click();
    }
};

StepRecorder* started(Desk& desk) {
    desk.start();
    QCoreApplication::processEvents();
    return StepRecorder::current();
}

}  // namespace

class StepRecordingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A recording started without the guide maker stops the program, in
    // every build, rather than dropping its steps when it ends.
    void aMissingGuideMakerIsRefused() {
        if (!inChild()) return expectRefused(QStringLiteral("StepRecorder"), QStringLiteral("makeGuide"));
        Desk desk;
        StepRecorder::Services s = desk.services();
        s.makeGuide = nullptr;
        StepRecorder::start(desk.seen, desk.desktop, s);
    }

    void cleanup() {
        if (StepRecorder* r = StepRecorder::current()) r->cancel();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void repeats_data() {
        QTest::addColumn<qint64>("later");
        QTest::addColumn<double>("distance");
        QTest::addColumn<bool>("repeat");
        QTest::newRow("double click") << qint64(200) << 2.0 << true;
        QTest::newRow("same place, 0.5 s later") << qint64(500) << 0.0 << false;
        QTest::newRow("0.2 s later, 10 points away") << qint64(200) << 10.0 << false;
        QTest::newRow("just inside both limits") << qint64(399) << 5.9 << true;
        QTest::newRow("exactly 0.4 s") << qint64(400) << 0.0 << false;
        QTest::newRow("exactly 6 points") << qint64(0) << 6.0 << false;
    }
    void repeats() {
        QFETCH(qint64, later);
        QFETCH(double, distance);
        QFETCH(bool, repeat);
        const StepRecorder::Click last{QPointF(300, 200), 5000};
        QCOMPARE(StepRecorder::repeats(last, QPointF(300 + distance * 0.6, 200 + distance * 0.8), 5000 + later),
                 repeat);
        QVERIFY(!StepRecorder::repeats(std::nullopt, QPointF(300, 200), 5000 + later));
    }

    void crops_data() {
        QTest::addColumn<QPointF>("click");
        QTest::addColumn<QRectF>("frame");
        QTest::addColumn<double>("scale");
        QTest::addColumn<std::optional<QRectF>>("window");
        QTest::addColumn<QRect>("pixels");
        QTest::addColumn<QPointF>("inPicture");
        const std::optional<QRectF> none;
        QTest::newRow("no window, scale 2") << QPointF(960, 540) << QRectF(0, 0, 1920, 1080) << 2.0 << none
                                            << QRect(720, 320, 2400, 1520) << QPointF(1200, 760);
        QTest::newRow("no window, near the corner") << QPointF(100, 50) << QRectF(0, 0, 1920, 1080) << 1.0 << none
                                                    << QRect(0, 0, 700, 430) << QPointF(100, 50);
        QTest::newRow("window reaching beyond the display")
            << QPointF(1400, 200) << QRectF(0, 0, 1440, 900) << 1.0 << std::optional<QRectF>(QRectF(1300, 100, 400, 300))
            << QRect(1300, 100, 140, 300) << QPointF(100, 100);
        QTest::newRow("second display")
            << QPointF(1500, 300) << QRectF(1440, -180, 1920, 1080) << 1.0 << none
            << QRect(0, 100, 660, 760) << QPointF(60, 380);
        QTest::newRow("window at a fractional scale")
            << QPointF(50.3, 60.3) << QRectF(0, 0, 1280, 800) << 1.5 << std::optional<QRectF>(QRectF(10.3, 10.3, 100, 100))
            << QRect(15, 15, 151, 151) << QPointF(60, 75);
        QTest::newRow("21 points wide is enough")
            << QPointF(110, 300) << QRectF(0, 0, 1280, 800) << 1.0 << std::optional<QRectF>(QRectF(100, 200, 21, 300))
            << QRect(100, 200, 21, 300) << QPointF(10, 100);
    }
    void crops() {
        QFETCH(QPointF, click);
        QFETCH(QRectF, frame);
        QFETCH(double, scale);
        QFETCH(std::optional<QRectF>, window);
        QFETCH(QRect, pixels);
        QFETCH(QPointF, inPicture);
        const std::optional<Crop> c = StepRecorder::crop(click, frame, scale, window);
        QVERIFY(c);
        QCOMPARE(c->pixels, pixels);
        QVERIFY(qAbs(c->click.x() - inPicture.x()) < 1e-9 && qAbs(c->click.y() - inPicture.y()) < 1e-9);
    }

    void tooSmall_data() {
        QTest::addColumn<QRectF>("window");
        QTest::newRow("20 points wide") << QRectF(100, 100, 20, 300);
        QTest::newRow("20 points high") << QRectF(100, 100, 300, 20);
        QTest::newRow("mostly off the display") << QRectF(1270, 100, 300, 300);
    }
    void tooSmall() {
        QFETCH(QRectF, window);
        QVERIFY(!StepRecorder::crop(QPointF(110, 110), QRectF(0, 0, 1280, 800), 1, window));
    }

    // A click on our own tray icon or on a menu of ours is never a step,
    // whenever it becomes known that our window had the press: at the click,
    // before its picture is taken, when our window gets the press after the
    // picture was taken, or (when nothing tells) at the finish.
    void ownTrayAndMenuClicksAreNoSteps_data() {
        QTest::addColumn<QString>("knownWhen");
        QTest::newRow("at the click") << "click";
        QTest::newRow("before the picture") << "picture";
        QTest::newRow("after the picture") << "after";
        QTest::newRow("only at the finish") << "finish";
    }
    void ownTrayAndMenuClicksAreNoSteps() {
        QFETCH(QString, knownWhen);
        Desk desk;
        StepRecorder* r = started(desk);
        QVERIFY(r);
        desk.clickAt(QPointF(400, 300));
        QCOMPARE(r->steps().size(), 1);

        // The click on the tray icon in the top right corner, and then on
        // the tray menu's "Finish Step Capture".
        desk.holdGrabs = knownWhen == QLatin1String("picture");
        for (QPointF at : {QPointF(1900, 10), QPointF(1820, 60)}) {
            if (knownWhen == QLatin1String("click")) desk.ownPresses.insert(desk.pressTime + 1);
            desk.clickAt(at);
            if (knownWhen != QLatin1String("click")) desk.ownPresses.insert(desk.pressTime);
            if (knownWhen == QLatin1String("after")) {
                QVERIFY(desk.ownPressSeen);
                desk.ownPressSeen(desk.pressTime);
            }
        }
        for (const auto& answer : std::as_const(desk.heldGrabs)) answer();
        QCOMPARE(desk.grabbed.size(), knownWhen == QLatin1String("click") ? 1 : 3);
        QCOMPARE(r->steps().size(), knownWhen == QLatin1String("finish") ? 3 : 1);
        // A press of ours that matches no step leaves the steps alone.
        if (desk.ownPressSeen) desk.ownPressSeen(1);
        QCOMPARE(r->steps().size(), knownWhen == QLatin1String("finish") ? 3 : 1);
        r->finish();
        QCOMPARE(desk.guides.size(), 1);
        QCOMPARE(desk.guides.first().size(), 1);
        QCOMPARE(desk.guides.first().first().click, QPointF(800, 600));
    }

    // Clicks become steps: the picture around the click or of the clicked
    // window, the application and window names, the caption and a sound.
    void clicksBecomeSteps() {
        Desk desk;
        desk.windows = {WindowInfo{7, QRectF(1000, 100, 800, 600), QStringLiteral("Mail"),
                                   QStringLiteral("Inbox"), 42}};
        StepRecorder* r = started(desk);
        QVERIFY(r);
        QVERIFY(r->monitoring());
        QVERIFY(r->panel() && r->panel()->isVisible());
        QCOMPARE(desk.desktop.messageTexts(), QStringList{QStringLiteral("Recording steps: click through your task")});

        desk.clickAt(QPointF(960, 540));
        desk.clickAt(QPointF(1100, 300));
        QCOMPARE(r->steps().size(), 2);
        const StepRecorder::Step& area = r->steps().at(0);
        QCOMPARE(area.image.size(), QSize(2400, 1520));
        QCOMPARE(area.image.format(), QImage::Format_RGBA8888_Premultiplied);
        QCOMPARE(area.click, QPointF(1200, 760));
        QCOMPARE(area.app, QStringLiteral("Files"));
        QCOMPARE(area.window, QString());
        QCOMPARE(area.caption, QStringLiteral("Click here in Files."));
        QCOMPARE(area.thumbnail.width(), 120);
        const StepRecorder::Step& window = r->steps().at(1);
        QCOMPARE(window.image.size(), QSize(1600, 1200));
        QCOMPARE(window.click, QPointF(200, 400));
        QCOMPARE(window.app, QStringLiteral("Mail"));
        QCOMPARE(window.window, QStringLiteral("Inbox"));
        QCOMPARE(desk.sounds, 2);
        QVERIFY(!r->busy());
    }

    // Clicks that give no step: a double click, a click while paused (which
    // does not count as the last click either), one on our own windows, one
    // off every display and one whose area is too small.
    void ignoredClicks() {
        Desk desk;
        desk.windows = {WindowInfo{9, QRectF(0, 0, 15, 400), QStringLiteral("Dock"), QString(), 5}};
        StepRecorder* r = started(desk);
        QVERIFY(r);
        desk.clickAt(QPointF(500, 500));
        desk.clickAt(QPointF(502, 500), 200);  // the second half of a double click
        QCOMPARE(r->steps().size(), 1);

        r->setPaused(true);
        desk.clickAt(QPointF(900, 900), 50);
        r->setPaused(false);
        desk.clickAt(QPointF(501, 501), 50);  // still 0.3 s after the accepted click
        QCOMPARE(r->steps().size(), 1);

        desk.onOwnWindow = true;
        desk.clickAt(QPointF(700, 300));
        desk.onOwnWindow = false;
        desk.clickAt(QPointF(2500, 300));  // beyond the display
        desk.clickAt(QPointF(5, 200));     // in the 15-point-wide window
        QCOMPARE(r->steps().size(), 1);
        QCOMPARE(desk.grabbed.size(), 1);
    }

    void undoAndStatus() {
        Desk desk;
        StepRecorder* r = started(desk);
        auto* panel = qobject_cast<StepPanelView*>(r->panel());
        QVERIFY(panel);
        QVERIFY(!panel->undoButton()->isEnabled());
        QCOMPARE(StepPanelView::statusLine(r->steps()), QStringLiteral("Click through your task"));
        r->undoLast();  // nothing to undo
        QCOMPARE(r->steps().size(), 0);

        desk.clickAt(QPointF(100, 100));
        QCOMPARE(StepPanelView::statusLine(r->steps()), QStringLiteral("1 step: Click here in Files."));
        desk.frontApp = QStringLiteral("Notes");
        desk.clickAt(QPointF(300, 100));
        desk.frontApp = QStringLiteral("Mail");
        desk.clickAt(QPointF(500, 100));
        QVERIFY(panel->undoButton()->isEnabled());
        panel->undoButton()->click();
        QCOMPARE(r->steps().size(), 2);
        QCOMPARE(StepPanelView::statusLine(r->steps()), QStringLiteral("2 steps: Click here in Notes."));

        // The undone click still counts as the last one.
        desk.clickAt(QPointF(501, 100), 100);
        QCOMPARE(r->steps().size(), 2);
    }

    void pauseButton() {
        Desk desk;
        StepRecorder* r = started(desk);
        auto* panel = qobject_cast<StepPanelView*>(r->panel());
        QCOMPARE(panel->pauseButton()->symbol(), QStringLiteral("pause.fill"));
        QCOMPARE(panel->pauseButton()->toolTip(), QStringLiteral("Pause (clicks aren't recorded)"));
        panel->pauseButton()->click();
        QVERIFY(r->paused());
        QCOMPARE(panel->pauseButton()->symbol(), QStringLiteral("play.fill"));
        QCOMPARE(panel->pauseButton()->toolTip(), QStringLiteral("Resume"));
        QCOMPARE(StepPanelView::headline(r->paused()), QStringLiteral("Step Capture paused"));
        panel->pauseButton()->click();
        QVERIFY(!r->paused());
    }

    // Done hands the steps over; Cancel drops them. Either way clicks are no
    // longer watched and the panel goes.
    void ending_data() {
        QTest::addColumn<bool>("done");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<int>("guides");
        QTest::addColumn<QStringList>("said");
        QTest::newRow("done with steps") << true << 2 << 1 << QStringList();
        QTest::newRow("done without steps") << true << 0 << 0 << QStringList{"No steps recorded"};
        QTest::newRow("cancel with steps") << false << 2 << 0 << QStringList();
    }
    void ending() {
        QFETCH(bool, done);
        QFETCH(int, clicks);
        QFETCH(int, guides);
        QFETCH(QStringList, said);
        Desk desk;
        StepRecorder* r = started(desk);
        QPointer<StepRecorder> alive(r);
        for (int i = 0; i < clicks; ++i) desk.clickAt(QPointF(200 + 100 * i, 300));
        desk.desktop.messages.clear();
        QPointer<QWidget> panel = r->panel();
        auto* view = qobject_cast<StepPanelView*>(panel.data());
        (done ? view->doneButton() : view->cancelButton())->click();

        QVERIFY(!StepRecorder::current());
        QVERIFY(!*desk.watching);
        QVERIFY(!panel || !panel->isVisible());
        QCOMPARE(desk.guides.size(), guides);
        if (guides) QCOMPARE(desk.guides.first().size(), clicks);
        QCOMPARE(desk.desktop.messageTexts(), said);
        QVERIFY(!desk.desktop.handedOver());  // a recording hands nothing to the clipboard or the preview
        QTRY_VERIFY(!alive);  // the ended recorder goes away
    }

    // A recording ended while it is still starting never watches clicks.
    void endedWhileStarting_data() {
        QTest::addColumn<bool>("done");
        QTest::newRow("finished") << true;
        QTest::newRow("cancelled") << false;
    }
    void endedWhileStarting() {
        QFETCH(bool, done);
        Desk desk;
        desk.start();
        QPointer<StepRecorder> r = StepRecorder::current();
        QVERIFY(r);
        QVERIFY(!r->monitoring());
        if (done)
            r->finish();
        else
            r->cancel();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(desk.monitorsMade, 0);
        QVERIFY(!r);
        QVERIFY(!StepRecorder::current());
    }

    // A capture still running when the recording ends is not part of the guide.
    void lateCapture() {
        Desk desk;
        desk.holdGrabs = true;
        StepRecorder* r = started(desk);
        QPointer<StepRecorder> alive(r);
        desk.clickAt(QPointF(300, 300));
        desk.clickAt(QPointF(900, 300));
        QVERIFY(r->busy());
        desk.heldGrabs.takeFirst()();
        QCOMPARE(r->steps().size(), 1);
        r->finish();
        QCOMPARE(desk.guides.size(), 1);
        QCOMPARE(desk.guides.first().size(), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(alive);  // waits for its capture
        desk.heldGrabs.takeFirst()();
        QCOMPARE(desk.guides.first().size(), 1);
        QTRY_VERIFY(!alive);
    }

    void startOnlyOnce() {
        Desk desk;
        StepRecorder* first = started(desk);
        QVERIFY(first);
        desk.start();
        QCoreApplication::processEvents();
        QCOMPARE(StepRecorder::current(), first);
        QCOMPARE(desk.monitorsMade, 1);
    }

    void withoutPermission() {
        Desk desk;
        desk.permitted = false;
        QVERIFY(!started(desk));
        QCOMPARE(desk.monitorsMade, 0);
    }
};

QTEST_MAIN(StepRecordingTest)
#include "StepRecordingTest.moc"

/*
 * Drives a live SelectionView with simulated mouse and key input and checks what it answers,
 * labels and paints. Most tests build a Rig, which sets up a made-up screen, a flat-coloured
 * picture and a list of windows, shows the view over them and records each answer its callback
 * delivers. Gestures then go in through Input, and the tests read the recorded answers, the view's
 * own state or pixels of a grab. The rest check drag geometry and text measuring without a view.
 * Fonts and the shared hint text must be set before any view exists, which initTestCase does.
 */
#include "capture/SelectionView.h"
#include "capture/TabularText.h"
#include "platform/Fonts.h"
#include "support/Input.h"

#include <QApplication>
#include <QTest>

#include <memory>

using namespace pictova;

namespace {

// Fills the whole test picture. Dimmed by the factor in dimmed() it becomes (124, 62, 31).
const QColor kPaper(200, 100, 50);

// The frame is in points and nativeRect's size in pixels: 400 × 300 points at scale 2 give 800 ×
// 600, while the origin is taken over unscaled. answers() relies on the fixed displayID 5.
Screen display(QSizeF points, double scale, QPointF origin = {0, 0}) {
    Screen s;
    s.displayID = 5;
    s.localizedName = QStringLiteral("Built-in");
    s.scale = scale;
    s.frame = QRectF(origin, points);
    s.nativeRect = QRect(origin.toPoint(), (points * scale).toSize());
    return s;
}

// The frame is in the same global space as Screen::frame, not relative to the display.
WindowInfo window(quint32 id, QRectF frame, QString app = QStringLiteral("App"), QString title = QStringLiteral("Title")) {
    return WindowInfo{id, frame, app, title, 100};
}

// One view over a 400 × 300-point display, with the answers it gave.
struct Rig {
    // One entry per callback, so the size counts how often the view answered; an empty optional is
    // a cancel. Declared before the view so that it is destroyed after it. The callback holds this
    // Rig's address, so a Rig must stay where it was built.
    QList<std::optional<Selection>> answers;
    std::unique_ptr<SelectionView> view;

    explicit Rig(const QList<WindowInfo>& windows = {}, Screen screen = display({400, 300}, 1)) {
        QImage picture((screen.frame.size() * screen.scale).toSize(), QImage::Format_RGB32);
        picture.fill(kPaper);
        // A single marker pixel at point (100, 100), which is pixel (200, 200) at scale 2.
        // drawing() looks for it in the loupe.
        picture.setPixelColor(int(100 * screen.scale), int(100 * screen.scale), Qt::green);
        view = std::make_unique<SelectionView>(screen, picture, windows,
                                               [this](std::optional<Selection> s) { answers.append(s); });
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get(), pictova::testing::kStateWaitMs));
    }
    // The pixel tests index this image with view points, which match only while the widget's
    // device pixel ratio is 1.
    QImage render() const { return view->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

QColor dimmed(const QColor& c) {
    auto d = [](int v) { return qRound(v * 0.62); };
    return QColor(d(c.red()), d(c.green()), d(c.blue()));
}

// Each channel must be within the tolerance, bounds included: a red of 124 matches 121 to 127 by
// default.
bool near(const QColor& a, const QColor& b, int tolerance = 3) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Front window 1 over window 2; they overlap around (100, 100).
const QList<WindowInfo> kTwoWindows = {window(1, {50, 50, 100, 100}, "Files", "Home"),
                                       window(2, {80, 80, 200, 150}, "Browser", "")};

}  // namespace

// Qt Test runs each private slot as a test, and one with a _data twin once for each row.
class SelectionViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        Fonts::registerAll();
        // hintText is static, so setting it once serves the view of every later Rig.
        SelectionView::hintText = QStringLiteral("Drag for an area · Click a window · Esc to cancel");
    }

    void dragRectangle_data() {
        QTest::addColumn<QPointF>("start");
        QTest::addColumn<QPointF>("pos");
        QTest::addColumn<bool>("square");
        QTest::addColumn<QRectF>("rect");
        QTest::newRow("down right") << QPointF(10, 10) << QPointF(110, 60) << false << QRectF(10, 10, 100, 50);
        QTest::newRow("up left") << QPointF(110, 60) << QPointF(10, 10) << false << QRectF(10, 10, 100, 50);
        // The longer side sets the square, and each axis keeps its own direction: 60 left and 30
        // down become 60 by 60, from x = 100 back to 40 and from y = 100 on to 160.
        QTest::newRow("square left and down") << QPointF(100, 100) << QPointF(40, 130) << true << QRectF(40, 100, 60, 60);
        QTest::newRow("square right and up") << QPointF(100, 100) << QPointF(130, 40) << true << QRectF(100, 40, 60, 60);
        // The part beyond the 400 × 300 bounds is cut off: x runs 350 to 400 and y 250 to 300.
        QTest::newRow("past the edge") << QPointF(350, 250) << QPointF(500, 400) << false << QRectF(350, 250, 50, 50);
    }
    void dragRectangle() {
        QFETCH(QPointF, start);
        QFETCH(QPointF, pos);
        QFETCH(bool, square);
        QFETCH(QRectF, rect);
        QCOMPARE(SelectionView::dragRectangle(start, pos, square, QRectF(0, 0, 400, 300)), rect);
    }

    void answers_data() {
        QTest::addColumn<QString>("gesture");
        QTest::addColumn<QString>("kind");  // region, window, screen or none
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<quint32>("id");
        // rect is compared only for a region and id only for a window; in the other rows they are
        // fillers.
        QTest::newRow("drag") << "drag 10,10 60,40" << "region" << QRectF(10, 10, 50, 30) << 0u;
        QTest::newRow("shift drag") << "shift 100,100 40,130" << "region" << QRectF(40, 100, 60, 60) << 0u;
        // A drag with one side of only 3 points counts as a click where it ends. (203, 220) lies
        // in window 2, which spans 80 to 280 by 80 to 230, although the press at (200, 20) was
        // above it.
        QTest::newRow("3 wide: window under release") << "drag 200,20 203,220" << "window" << QRectF() << 2u;
        // The same with the short side upright: the release at (390, 23) is over no window, so the
        // display is the answer.
        QTest::newRow("3 high: display") << "drag 330,20 390,23" << "screen" << QRectF() << 0u;
        // The point lies in both windows; the earlier one in the list wins.
        QTest::newRow("click overlap: front window") << "click 100,100" << "window" << QRectF() << 1u;
        QTest::newRow("click back window") << "click 250,200" << "window" << QRectF() << 2u;
        QTest::newRow("click nothing") << "click 350,20" << "screen" << QRectF() << 0u;
        QTest::newRow("F") << "key F" << "screen" << QRectF() << 0u;
        QTest::newRow("Space") << "key Space" << "screen" << QRectF() << 0u;
        QTest::newRow("Return over a window") << "return 250,200" << "window" << QRectF() << 2u;
        QTest::newRow("keypad Enter over a window") << "enter 100,100" << "window" << QRectF() << 1u;
        QTest::newRow("Escape") << "key Escape" << "none" << QRectF() << 0u;
        QTest::newRow("right click") << "right 100,100" << "none" << QRectF() << 0u;
    }
    void answers() {
        QFETCH(QString, gesture);
        QFETCH(QString, kind);
        QFETCH(QRectF, rect);
        QFETCH(quint32, id);
        // A view answers once, so each row needs a new one.
        Rig rig(kTwoWindows);
        SelectionView* v = rig.view.get();
        const QStringList parts = gesture.split(' ');
        auto point = [](const QString& s) {
            const QStringList xy = s.split(',');
            return QPointF(xy[0].toDouble(), xy[1].toDouble());
        };
        const QString verb = parts[0];
        if (verb == "drag") Input::drag(v, point(parts[1]), point(parts[2]));
        if (verb == "shift") Input::drag(v, point(parts[1]), point(parts[2]), Qt::ShiftModifier);
        if (verb == "click") Input::click(v, point(parts[1]));
        // Only a press is sent: cancelling doesn't wait for the release.
        if (verb == "right") Input::press(v, point(parts[1]), Qt::RightButton);
        if (verb == "return" || verb == "enter") {
            // Return picks the window under the pointer, so the pointer has to get there first.
            Input::move(v, point(parts[1]));
            Input::key(v, verb == "return" ? Qt::Key_Return : Qt::Key_Enter);
        }
        if (verb == "key") {
            const QHash<QString, int> keys{{"F", Qt::Key_F}, {"Space", Qt::Key_Space}, {"Escape", Qt::Key_Escape}};
            // A name not in the table gives key 0, so a new key row needs its entry here too.
            Input::key(v, keys.value(parts[1]));
        }
        // Exactly one answer: a press and its release must not each produce their own.
        QCOMPARE(rig.answers.size(), 1);
        QVERIFY(v->finished());
        const std::optional<Selection>& a = rig.answers[0];
        if (kind == "none") {
            QVERIFY(!a);
            return;
        }
        QVERIFY(a);
        if (kind == "region") {
            QCOMPARE(a->kind, Selection::Kind::region);
            QCOMPARE(a->rect, rect);
            QCOMPARE(a->display.displayID, 5u);
        } else if (kind == "window") {
            QCOMPARE(a->kind, Selection::Kind::window);
            QCOMPARE(a->windowInfo.id, id);
        } else {
            QCOMPARE(a->kind, Selection::Kind::screen);
            QCOMPARE(a->display.displayID, 5u);
        }
    }

    // A click at this same empty spot takes the display, but Return there does nothing. The
    // closing Escape shows that the view still takes input afterwards.
    void returnWithoutWindowWaits() {
        Rig rig(kTwoWindows);
        Input::move(rig.view.get(), {350, 20});
        Input::key(rig.view.get(), Qt::Key_Return);
        QVERIFY(rig.answers.isEmpty());
        QVERIFY(!rig.view->finished());
        Input::key(rig.view.get(), Qt::Key_A);  // not one of ours: ignored
        QVERIFY(rig.answers.isEmpty());
        Input::key(rig.view.get(), Qt::Key_Escape);
        QCOMPARE(rig.answers.size(), 1);
    }

    // The click answers with the display. The right press and Escape would each cancel a waiting
    // view, so a single answer that still holds a value shows that both were ignored.
    void firstAnswerWins() {
        Rig rig(kTwoWindows);
        Input::click(rig.view.get(), {350, 20});
        Input::press(rig.view.get(), {350, 20}, Qt::RightButton);
        Input::key(rig.view.get(), Qt::Key_Escape);
        QCOMPARE(rig.answers.size(), 1);
        QVERIFY(rig.answers[0]);
    }

    void windowsInLocalSpace() {
        // A display whose frame starts at (1000, 0): frames are moved into its
        // local space and those that miss it are dropped, in order.
        const QList<WindowInfo> windows = {window(1, {1100, 50, 50, 50}), window(2, {100, 50, 300, 300}),
                                           window(3, {900, 100, 150, 80})};
        // Window 1 moves from x = 1100 to 100. Window 2 ends at x = 400, left of the display, and
        // is dropped. Window 3 spans 900 to 1050 and reaches 50 points in, so it stays.
        Rig rig(windows, display({400, 300}, 1, {1000, 0}));
        const QList<SelectionView::Entry>& entries = rig.view->windows();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries[0].info.id, 1u);
        QCOMPARE(entries[0].local, QRectF(100, 50, 50, 50));
        QCOMPARE(entries[1].info.id, 3u);
        // Kept whole rather than clipped, so a local frame can start at a negative x.
        QCOMPARE(entries[1].local, QRectF(-100, 100, 150, 80));
    }

    void hoverAndDragLabels() {
        Rig rig(kTwoWindows, display({400, 300}, 2));
        SelectionView* v = rig.view.get();
        Input::move(v, {100, 100});
        QCOMPARE(v->hoveredWindow()->info.id, 1u);
        QCOMPARE(v->focusLabel(), QStringLiteral("Files — Home"));
        Input::move(v, {250, 200});
        QCOMPARE(v->focusLabel(), QStringLiteral("Browser"));  // no title: the application alone
        Input::move(v, {350, 20});
        QCOMPARE(v->focusLabel(), QString());

        Input::press(v, {100, 100});
        // A move during a drag has to report the left button as held. From (100, 100) to (300,
        // 250) is 200 × 150 points, doubled for the label.
        Input::mouse(v, QEvent::MouseMove, {300, 250}, Qt::NoButton, Qt::LeftButton);
        QVERIFY(!v->hoveredWindow());  // dragging highlights no window
        QCOMPARE(v->focusLabel(), QStringLiteral("400 × 300"));  // pixels at scale 2
        Input::mouse(v, QEvent::MouseMove, {500, 400}, Qt::NoButton, Qt::LeftButton);
        QCOMPARE(*v->dragRect(), QRectF(100, 100, 300, 200));
        QCOMPARE(v->focusLabel(), QStringLiteral("600 × 400"));  // the clipped size
        // The button was never released, so nothing may have been answered.
        QVERIFY(rig.answers.isEmpty());
    }

    void labelsStayInside() {
        Rig rig({}, display({1200, 800}, 1));
        SelectionView* v = rig.view.get();
        const QRectF box = v->labelBox(QStringLiteral("812 × 430"), {1195, 795});
        // Labels keep 4 points from each edge: 1200 − 4 = 1196 and 800 − 4 = 796. The same margin
        // gives (4, 4) for a position off the top left.
        QVERIFY(box.right() <= 1196 && box.bottom() <= 796);
        QCOMPARE(v->labelBox(QStringLiteral("1"), {-20, -20}).topLeft(), QPointF(4, 4));

        const QString longTitle = QStringLiteral("Quarterly report ").repeated(10);
        const QRectF wide = v->labelBox(longTitle, {10, 10});
        // The width stops growing at 520. The text gets 16 less, 504, and is shortened to fit.
        QCOMPARE(wide.width(), 520.0);
        const QFont font = Fonts::ui(12, QFont::DemiBold);
        const QString shown = TabularText::elided(font, longTitle, wide.width() - 16);
        QVERIFY(shown.endsWith(QStringLiteral("…")));
        QVERIFY(TabularText::width(font, shown) <= wide.width() - 16);
        // Without its ellipsis the text must be a prefix of the title, so it was cut at the end
        // and not in the middle.
        QVERIFY(longTitle.startsWith(shown.chopped(1)));
    }

    void tabularDigitsKeepTheirWidth() {
        const QFont font = Fonts::ui(12, QFont::DemiBold);
        // Both strings differ only in their digits, so equal widths mean a size label doesn't
        // change width while its digits change.
        QCOMPARE(TabularText::width(font, QStringLiteral("111 × 111")), TabularText::width(font, QStringLiteral("808 × 404")));
    }

    void loupeKeepsClearOfTheEdges() {
        Rig rig;
        SelectionView* v = rig.view.get();
        // The loupe normally starts 24 points right of and below the pointer.
        QCOMPARE(v->loupeRect({100, 100}), QRectF(124, 124, 120, 120));
        // There is no room on that side, so it flips. Across, 390 − 24 − 120 = 246. Upwards it
        // goes 22 points further, 290 − 24 − 22 − 120 = 124, which leaves space beneath it for the
        // label checked next.
        QCOMPARE(v->loupeRect({390, 290}), QRectF(246, 124, 120, 120));
        const QRectF label = v->labelBox(QStringLiteral("390, 290"), {246 + 22, 124 + 120 + 4});
        QVERIFY(QRectF(v->rect()).contains(label));
    }

    void drawing() {
        Rig rig(kTwoWindows);
        SelectionView* v = rig.view.get();
        // Drops any pointer position the view may already have, so the first grab shows no hover,
        // crosshair or loupe.
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(v, &leave);
        QImage shot = rig.render();
        QVERIFY(near(shot.pixelColor(30, 30), dimmed(kPaper)));  // all dimmed, nothing else
        QVERIFY(near(shot.pixelColor(399, 299), dimmed(kPaper)));

        Input::move(v, {100, 100});
        shot = rig.render();
        // (120, 130) is inside window 1 but clear of the crosshair lines through 100 and of the
        // loupe, which starts at 124.
        QCOMPARE(shot.pixelColor(120, 130), kPaper);  // the hovered window is not dimmed
        QVERIFY(near(shot.pixelColor(300, 20), dimmed(kPaper)));
        QVERIFY(near(shot.pixelColor(51, 130), QColor(255, 194, 74), 2));  // the accent frame
        // The dashed crosshair: 4 points on, 4 off, from the left edge.
        QVERIFY(shot.pixelColor(297, 100).lightness() > dimmed(kPaper).lightness() + 40);
        // The pattern repeats every 8 points: 297 is 1 into a period and drawn, 301 is 5 into it
        // and blank. Both lie right of the loupe, which ends at x = 244.
        QVERIFY(near(shot.pixelColor(301, 100), dimmed(kPaper)));
        // The loupe shows the green pixel under the pointer 8 times as large, just
        // below and right of its centre.
        const QRectF loupe = v->loupeRect({100, 100});
        QCOMPARE(loupe.topLeft(), QPointF(124, 124));
        // The loupe's centre is 60 in, so the enlarged pixel covers 60 to 68 and 64 is its middle.
        // Eight further on is the middle of the next pixel, in the undimmed picture colour.
        const QPoint green = (loupe.topLeft() + QPointF(64, 64)).toPoint();
        QCOMPARE(shot.pixelColor(green), QColor(Qt::green));
        QCOMPARE(shot.pixelColor(green + QPoint(8, 0)), kPaper);
        // The hint pill darkens the picture under it.
        const QRectF pill = v->hintPill();
        // Fixed from the pill's first position and reused below, so the same pixel tells whether
        // the pill is there.
        const QPoint inPill(int(pill.center().x() + 30), int(pill.top() + 3));
        QVERIFY(shot.pixelColor(inPill).lightness() < dimmed(kPaper).lightness() - 20);

        Input::move(v, pill.center());  // over the hint: it moves out of the way
        shot = rig.render();
        QVERIFY(near(shot.pixelColor(inPill), dimmed(kPaper)));
        // The pointer is now 41 points above the pill's original top edge, far enough for the pill
        // to return.
        Input::move(v, pill.center() - QPointF(0, pill.height() / 2 + 41));
        QVERIFY(rig.render().pixelColor(inPill).lightness() < dimmed(kPaper).lightness() - 20);

        v->setShowMagnifier(false);
        Input::move(v, {100, 100});
        // The pixel that showed green before lies outside window 1 and off the crosshair, so only
        // dimming is left there.
        QVERIFY(near(rig.render().pixelColor(green), dimmed(kPaper)));  // no loupe: the dimmed picture
    }
};

// Widgets need the QApplication this macro creates. The moc file is included because the Q_OBJECT
// class is defined in this source file.
QTEST_MAIN(SelectionViewTest)
#include "SelectionViewTest.moc"

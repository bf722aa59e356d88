/*
 * Runs whole scrolling captures against a simulated page and checks the joined picture, the
 * messages, the panel and the border. A capture test builds a FakeBackend over a generated page, a
 * Result that records the callback, and a ScrollingSession that uses both. After start() the
 * session queues its waits in the fake, and time passes only when the test runs them, so the test
 * can move the view between two grabs as a user would. The session keeps closures that point into
 * the fake and the Result, so both are declared before it and destroyed after it.
 */
#include "capture/BorderView.h"
#include "capture/ScrollPanelView.h"
#include "capture/ScrollingSession.h"
#include "support/Pages.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTest>

#include <deque>

using namespace pictova;
using namespace pictova::testing;

namespace {

// A back end whose "screen" shows a window onto a page: scrolling moves the
// window over the page (and stops at its ends), grabbing copies what the
// window shows. Waits are queued and run by the test, in order.
struct FakeBackend final : ScrollingSession::Backend {
    FakeBackend() = default;
    FakeBackend(QImage page_, QSize frame_) : page(std::move(page_)), frame(frame_) {}

    QImage page;
    // The size of each view grabbed from the page. The tests give it the same size as the
    // session's area, so one point of the area is one pixel of the frame.
    QSize frame;          // pixels shown
    // The window's offset into the page. Tests write it directly to play the user scrolling by
    // hand; only scroll() clamps it, so a test that sets it must stay within the page.
    int top = 0, left = 0;
    // Any value but 1 makes the page move by a different distance than scroll() reports, which is
    // how a test imitates inexact scrolling.
    double moveFactor = 1; // page pixels moved per point asked
    bool capturable = true;
    bool scrollable = true;
    bool hideScrollbar = false;
    // When set, grabs show this instead of the page.
    std::function<QImage()> glitch;

    QList<int> scrolls;    // points asked, signed
    QList<QPointF> warps;
    QList<int> waits;      // milliseconds of every wait
    std::function<void()> onGrab;
    int grabs = 0;

    // The work is tied to a context object. The QPointer turns null when that object is destroyed,
    // so work that refers to it is then dropped instead of run.
    struct Pending {
        QPointer<QObject> context;
        std::function<void()> work;
    };
    std::deque<Pending> pending;

    bool canCapture(const Screen&) override { return capturable; }
    // The display and the rectangle asked for are ignored: what a grab shows depends only on the
    // page, the offsets and the glitch.
    std::optional<QImage> grab(const Screen&, const QRect&) override {
        // Counted before the glitch is called, so a glitch that reads the counter sees the number
        // of the grab it is serving. exactScrollsEarnTrust relies on this to spoil one chosen
        // frame.
        ++grabs;
        if (onGrab)
            onGrab();
        if (glitch)
            return glitch();
        return page.copy(left, top, frame.width(), frame.height());
    }
    bool canScroll() override { return scrollable; }
    int scroll(int points, Qt::Orientation o) override {
        // Recorded as asked, before scaling and clamping, so tests can check the session's step
        // lengths even when the page cannot move that far.
        scrolls.append(points);
        // The conversion cuts off any fraction: 180 points at a factor of 1.05 move the page 189
        // pixels.
        const int by = int(points * moveFactor);
        if (o == Qt::Vertical)
            top = std::clamp(top + by, 0, page.height() - frame.height());
        else
            left = std::clamp(left + by, 0, page.width() - frame.width());
        // Reports the distance asked, not the distance moved. At the end of the page, or with a
        // moveFactor other than 1, the session can learn the real movement only from the frames.
        return points;
    }
    void warpPointer(const Screen&, QPointF p) override { warps.append(p); }
    void after(int ms, QObject* context, std::function<void()> work) override {
        // Nothing sleeps here. The length is only noted, and the work waits in the queue for
        // step(), whatever its delay, so a shorter wait never overtakes an earlier one.
        waits.append(ms);
        pending.push_back({context, std::move(work)});
    }
    ScrollingSession::HideScrollbar hides() {
        // Reads the flag each time it is called, so the value that counts is the one set at that
        // moment. The closure holds the fake's address, so the fake must outlive the session.
        return [this] { return hideScrollbar; };
    }

    // Runs the next queued wait; false when none is left.
    bool step() {
        if (pending.empty())
            return false;
        // Taken off the queue before it runs, because the work may call after() and add to the
        // same queue.
        Pending p = std::move(pending.front());
        pending.pop_front();
        if (p.context)
            p.work();
        // True even when the context was gone and nothing ran: the result tells that an entry was
        // consumed, not that work was done.
        return true;
    }
    // Runs waits until `until` holds or nothing is queued (at most `limit`).
    void run(const std::function<bool()>& until, int limit = 10000) {
        // The condition is tested before each wait, so nothing runs if it already holds. The limit
        // keeps a session that queues waits forever from hanging the test; reaching it is not
        // reported, so callers check the state afterwards.
        for (int i = 0; i < limit && !until() && step(); ++i) {
        }
    }
    // Runs waits until the next grab has happened.
    void runToGrab() {
        // Compares with the count at entry, so each call needs a new grab. If the queue runs dry
        // first, it returns without one.
        const int before = grabs;
        run([&] { return grabs > before; });
    }
};

// Counts the calls as well as keeping the picture, since a capture that ends without a picture and
// one that has not ended both leave the optional empty.
struct Result {
    int calls = 0;
    std::optional<QImage> picture;
    ScrollingSession::Done done() {
        // The closure points at this object, so a Result must stay in place for as long as the
        // session may call back.
        return [this](std::optional<QImage> p) {
            ++calls;
            picture = std::move(p);
        };
    }
};

// The display the tests capture from: the offscreen platform's screen.
Screen display() {
    const QRect geometry = QGuiApplication::primaryScreen()->geometry();
    Screen d;
    d.displayID = 1;
    d.localizedName = QStringLiteral("Test display");
    // frame and nativeRect get the same rectangle, so an area given in either of them has the same
    // coordinates here.
    d.frame = QRectF(geometry);
    d.nativeRect = geometry;
    return d;
}

// Gives null when the session has no panel, as after a start that was refused. The tests
// dereference the result at once, so they call this only while a panel exists.
ScrollPanelView* panelOf(const ScrollingSession& s) { return qobject_cast<ScrollPanelView*>(s.panelWindow()); }

}  // namespace

// Qt Test runs each private slot as a test of its own, and a slot whose name ends in _data fills
// the table of rows for the test it is named after. Each row runs with a new fake and session, so
// no state passes from one to the next.
class ScrollingSessionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void manualCaptureJoinsWhatTheUserScrolled() {
        FakeBackend fake{texturedPage(300, 1000, 1), QSize(300, 400)};
        Result result;
        ScrollingSession s(display(), QRectF(10.4, 20, 299.2, 400), result.done(), fake, fake.hides());
        // The left edge 10.4 goes down to 10 and the right edge 10.4 + 299.2 = 309.6 goes up to
        // 310, which makes the width 300.
        QCOMPARE(s.rect(), QRect(10, 20, 300, 400));  // enlarged to whole points
        s.start();
        QVERIFY(s.borderWindow()->isVisible());
        QVERIFY(s.panelWindow()->isVisible());
        QCOMPARE(s.message(), QStringLiteral("Scroll down slowly, then click Done."));

        fake.runToGrab();
        QCOMPARE(fake.waits.first(), ScrollingSession::kManualPause);
        QCOMPARE(s.height(), 400);
        fake.top = 150;  // the user scrolls
        fake.runToGrab();
        QCOMPARE(s.message(), QStringLiteral("Capturing… keep scrolling, or click Done."));
        QVERIFY(!s.warning());
        // The view now covers rows 150 to 549. Joined to the first 400 rows, that adds 150 rows,
        // so the height becomes 550.
        QCOMPARE(QSize(s.width(), s.height()), QSize(300, 550));
        // The views overlap the ones before by 150 and 200 rows, which leaves rows to match on.
        // The second grab of each view must add nothing, or the height would pass 1000.
        for (int top : {400, 600}) {
            fake.top = top;
            fake.runToGrab();
            fake.runToGrab();  // the same view again
        }
        QCOMPARE(s.height(), 1000);
        QVERIFY(fake.scrolls.isEmpty());
        // Every wait so far was the manual one, so together with the empty scroll list this shows
        // that capturing by hand used no automatic scrolling.
        QCOMPARE(fake.waits.count(ScrollingSession::kManualPause), fake.waits.size());

        panelOf(s)->doneButton()->click();
        QCOMPARE(result.calls, 1);
        QVERIFY(result.picture);
        QCOMPARE(*result.picture, fake.page);
        QVERIFY(s.finished());
        QVERIFY(!s.borderWindow()->isVisible());
        QVERIFY(!s.panelWindow()->isVisible());
        // The loop stops: nothing grabs any more.
        const int grabs = fake.grabs;
        // The condition never holds, so this runs whatever is still queued. Work left over from
        // before the finish may run, but it must not grab.
        fake.run([] { return false; });
        QCOMPARE(fake.grabs, grabs);
    }

    void manualLostFrameWarns() {
        FakeBackend fake{texturedPage(300, 1000, 2), QSize(300, 400)};
        Result result;
        ScrollingSession s(display(), QRect(0, 0, 300, 400), result.done(), fake, fake.hides());
        s.start();
        fake.runToGrab();
        // A page from another seed shares no content with the one being captured, so the session
        // finds no place for this frame.
        fake.glitch = [] { return texturedPage(300, 400, 99); };
        fake.runToGrab();
        QVERIFY(s.warning());
        QCOMPARE(s.message(), QStringLiteral("Lost track. Scroll back up a little, then go slower."));
        QCOMPARE(panelOf(s)->messageLabel()->palette().color(QPalette::WindowText),
                 ScrollPanelView::warningColor());
        fake.glitch = nullptr;
        // Rows 100 to 399 were in the first good frame, so this view overlaps it by 300 rows and
        // the session can find its place again.
        fake.top = 100;
        fake.runToGrab();
        QVERIFY(!s.warning());
        QCOMPARE(panelOf(s)->messageLabel()->palette().color(QPalette::WindowText),
                 ScrollPanelView::secondaryColor());
    }

    // The callback runs exactly once, whatever ends the capture.
    void finishRunsOnce_data() {
        QTest::addColumn<QList<bool>>("finishes");  // cancelled flags, in order
        QTest::addColumn<int>("framesFirst");
        QTest::addColumn<bool>("picture");
        QTest::newRow("cancel, then done") << QList<bool>{true, false} << 1 << false;
        QTest::newRow("done, then cancel") << QList<bool>{false, true} << 1 << true;
        // Not cancelled, but there is nothing to hand over: the callback must still run once, with
        // an empty optional.
        QTest::newRow("done before any frame") << QList<bool>{false} << 0 << false;
    }
    void finishRunsOnce() {
        QFETCH(QList<bool>, finishes);
        QFETCH(int, framesFirst);
        QFETCH(bool, picture);
        FakeBackend fake{texturedPage(200, 300, 3), QSize(200, 300)};
        Result result;
        ScrollingSession s(display(), QRect(0, 0, 200, 300), result.done(), fake, fake.hides());
        s.start();
        for (int i = 0; i < framesFirst; ++i)
            fake.runToGrab();
        for (bool cancelled : finishes)
            s.finish(cancelled);
        QCOMPARE(result.calls, 1);
        QCOMPARE(bool(result.picture), picture);
    }

    void startWithoutADisplayEndsCancelled_data() {
        QTest::addColumn<bool>("emptyDisplay");
        QTest::addColumn<bool>("capturable");
        // The back end would agree to capture here, so the refusal comes from the empty display
        // alone. The other row has a valid display and a back end that refuses.
        QTest::newRow("no display") << true << true;
        QTest::newRow("the server cannot capture it") << false << false;
    }
    void startWithoutADisplayEndsCancelled() {
        QFETCH(bool, emptyDisplay);
        QFETCH(bool, capturable);
        FakeBackend fake(texturedPage(100, 100), QSize(100, 100));
        fake.capturable = capturable;
        Result result;
        ScrollingSession s(emptyDisplay ? Screen{} : display(), QRect(0, 0, 100, 100), result.done(), fake, fake.hides());
        s.start();
        // The queue has not been run yet, so the callback came from within start() itself.
        QCOMPARE(result.calls, 1);
        QVERIFY(!result.picture);
        QVERIFY(!s.borderWindow());
        QVERIFY(!s.panelWindow());
        QCOMPARE(fake.grabs, 0);
    }

    void autoScrollRunsToTheEndOfThePage() {
        FakeBackend fake{texturedPage(320, 2000, 4), QSize(320, 400)};
        Result result;
        ScrollingSession s(display(), QRect(40, 30, 320, 400), result.done(), fake, fake.hides());
        s.start();
        fake.runToGrab();
        s.toggleAuto();
        QVERIFY(s.autoScroll());
        // The centre of the area in screen coordinates: 40 + 320 / 2 = 200 across and 30 + 400 / 2
        // = 230 down.
        QCOMPARE(fake.warps, QList<QPointF>{QPointF(200, 230)});  // the area's centre
        QCOMPARE(s.message(), QStringLiteral("Scrolling for you… it stops at the end."));
        QVERIFY(!panelOf(s)->downButton()->isEnabled());
        QCOMPARE(panelOf(s)->autoButton()->text(), QStringLiteral("Stop Auto-scroll"));

        // The test never calls finish(): the session has to notice by itself that the page no
        // longer moves. The last useful scroll asks for 180 but moves only 160, from row 1440 to
        // 1600, and the picture must still equal the page.
        fake.run([&] { return s.finished(); });
        QCOMPARE(result.calls, 1);
        QVERIFY(result.picture);
        QCOMPARE(*result.picture, fake.page);
        QCOMPARE(fake.scrolls.first(), 180);  // 45 % of 400 points
        QVERIFY(fake.waits.contains(ScrollingSession::kAutoPause));
    }

    // The setting reaches the stitcher: a scroll bar at the area's edge is
    // painted over, or kept.
    void hideScrollbarSettingPaintsTheStrip_data() {
        QTest::addColumn<bool>("hide");
        QTest::newRow("hidden") << true;
        QTest::newRow("kept") << false;
    }
    void hideScrollbarSettingPaintsTheStrip() {
        QFETCH(bool, hide);
        FakeBackend fake{texturedPage(300, 600, 13), QSize(300, 400)};
        fake.hideScrollbar = hide;
        const int bar = int(display().scale * ScrollingSession::kScrollbarPoints);
        constexpr quint32 kThumb = 0xff707070;
        // The page's window with its bar: a plain track, and a thumb that is
        // to the track what the view is to the page.
        fake.glitch = [&] {
            QImage f = fake.page.copy(0, fake.top, 300, 400);
            // At top 0 the thumb covers rows 0 to 265, at top 200 rows 133 to 399. The page moves
            // 200 rows while the thumb moves 133, so the strip does not line up between frames the
            // way the page does.
            for (int y = 0; y < 400; ++y)
                for (int x = 300 - bar; x < 300; ++x)
                    f.setPixel(x, y, y >= fake.top * 400 / 600 && y < (fake.top + 400) * 400 / 600 ? kThumb : 0xffe6e6e6);
            return f;
        };
        Result result;
        ScrollingSession s(display(), QRect(0, 0, 300, 400), result.done(), fake, fake.hides());
        s.start();
        fake.runToGrab();
        fake.top = 200;
        fake.runToGrab();
        s.finish(false);
        const QImage& picture = *result.picture;
        // Left of the bar the picture must equal the page whatever the setting is, so the bar may
        // not disturb the matching.
        QCOMPARE(picture.copy(0, 0, 300 - bar, 600), fake.page.copy(0, 0, 300 - bar, 600));
        int thumb = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 300 - bar; x < 300; ++x)
                thumb += picture.pixel(x, y) == kThumb;
        QCOMPARE(thumb == 0, hide);
        if (hide) {
            // When hidden, every column of the strip must repeat the last page column to the left
            // of the bar, over the full height.
            for (int x = 300 - bar; x < 300; ++x)
                QCOMPARE(picture.copy(x, 0, 1, 600), picture.copy(300 - bar - 1, 0, 1, 600));
        }
    }

    void autoScrollNeedsSyntheticInput() {
        FakeBackend fake{texturedPage(200, 400, 5), QSize(200, 300)};
        fake.scrollable = false;
        Result result;
        ScrollingSession s(display(), QRect(0, 0, 200, 300), result.done(), fake, fake.hides());
        s.start();
        // The request is refused as a whole: the mode stays off, the pointer is not moved and the
        // button keeps its first label, while the warning tells the user why.
        s.toggleAuto();
        QVERIFY(!s.autoScroll());
        QVERIFY(s.warning());
        QCOMPARE(s.message(), QStringLiteral("To auto-scroll, Pictova needs the XTest extension of the X server."));
        QVERIFY(fake.warps.isEmpty());
        QCOMPARE(panelOf(s)->autoButton()->text(), QStringLiteral("Auto-scroll"));
    }

    void scrollStepLength_data() {
        QTest::addColumn<QSize>("area");
        QTest::addColumn<bool>("horizontal");
        QTest::addColumn<int>("points");
        QTest::newRow("600 high") << QSize(300, 600) << false << 270;
        // 45 % of 60 is 27, which is below the smallest step of 40 points.
        QTest::newRow("60 high: the minimum") << QSize(300, 60) << false << 40;
        QTest::newRow("sideways: 45 % of the width") << QSize(500, 100) << true << 225;
    }
    void scrollStepLength() {
        QFETCH(QSize, area);
        QFETCH(bool, horizontal);
        QFETCH(int, points);
        FakeBackend fake{texturedPage(area.width() * 3, area.height() * 3, 6), area};
        Result result;
        ScrollingSession s(display(), QRect(QPoint(0, 0), area), result.done(), fake, fake.hides());
        s.setHorizontal(horizontal);
        s.start();
        s.toggleAuto();
        fake.runToGrab();
        // value(0) gives 0 when no scroll was asked, so a missing scroll fails the comparison
        // instead of reading past the end of the list.
        QCOMPARE(fake.scrolls.value(0), points);
    }

    // Cycles that end lost step back with a halved step; the fourth hands
    // scrolling back to the user.
    void lostCyclesStepBackThenGiveUp() {
        FakeBackend fake{texturedPage(300, 3000, 7), QSize(300, 600)};
        Result result;
        ScrollingSession s(display(), QRect(0, 0, 300, 600), result.done(), fake, fake.hides());
        s.start();
        fake.runToGrab();
        quint32 seed = 100;
        // A new seed for each grab makes every frame differ from the page and also from the frame
        // before it, so no two of them can be matched.
        fake.glitch = [&] { return texturedPage(300, 600, ++seed); };
        s.toggleAuto();
        fake.run([&] { return !s.autoScroll(); });
        // Each negative entry undoes the step before it. The scale goes from 1 to 0.5 to 0.25 and
        // stays there: 600 x 0.45 x 0.25 = 67.5, cut to 67. The fourth step is not undone, because
        // the session gives up at that point.
        QCOMPARE(fake.scrolls, (QList<int>{270, -270, 135, -135, 67, -67, 67}));
        QCOMPARE(s.stepScale(), 0.25);
        QVERIFY(!s.finished());
        QCOMPARE(s.message(),
                 QStringLiteral("Lost track. Scroll back up a little, then scroll down slowly yourself."));
        // Back to capturing by hand.
        fake.glitch = nullptr;
        fake.runToGrab();
        QCOMPARE(fake.waits.last(), ScrollingSession::kManualPause);
    }

    // Once three measured steps matched the distance asked, a frame that
    // cannot be matched is placed at that distance; one inexact step
    // withdraws that trust.
    void exactScrollsEarnTrust() {
        FakeBackend fake{texturedPage(300, 6000, 8), QSize(300, 400)};
        Result result;
        ScrollingSession s(display(), QRect(0, 0, 300, 400), result.done(), fake, fake.hides());
        s.start();
        fake.runToGrab();
        s.toggleAuto();
        // Runs until n + 1 more scrolls have been asked. The last of them only opens the next
        // cycle, so the n before it are over: with 3 scrolls so far, cycles(1) stops at the fifth.
        auto cycles = [&](int n) {
            const int start = fake.scrolls.size();
            fake.run([&] { return fake.scrolls.size() > start + n; });
        };
        cycles(2);
        QVERIFY(!s.scrollIsExact());
        cycles(1);
        QVERIFY(s.scrollIsExact());

        // A frame that cannot be matched right after a scroll is placed.
        const int glitchAt = fake.grabs + 1;
        fake.glitch = [&]() -> QImage {
            // Only the next grab is spoiled; later ones show the page again. The glitch has to
            // copy the page itself, because while it is set grab() does not.
            if (fake.grabs == glitchAt)
                return texturedPage(300, 400, 55);
            return fake.page.copy(0, fake.top, 300, 400);
        };
        cycles(1);
        QVERIFY(!s.warning());
        QVERIFY(s.autoScroll());
        fake.glitch = nullptr;

        fake.moveFactor = 1.05;  // off by 9 rows from the next scroll on
        cycles(2);
        QVERIFY(!s.scrollIsExact());
        s.finish(false);
        // The unmatched frame was replaced once the real content matched again.
        QCOMPARE(*result.picture, fake.page.copy(0, 0, 300, result.picture->height()));
    }

    void switchingDirectionStartsAfresh() {
        FakeBackend fake{texturedPage(900, 900, 9), QSize(300, 200)};
        Result result;
        ScrollingSession s(display(), QRect(0, 0, 300, 200), result.done(), fake, fake.hides());
        s.start();
        fake.runToGrab();
        fake.top = 100;
        fake.runToGrab();
        QCOMPARE(s.height(), 300);

        // The change of direction drops the 300 rows joined so far, and the size label hides until
        // there is a size to show again.
        panelOf(s)->rightButton()->click();
        QVERIFY(s.horizontal());
        QCOMPARE(s.width(), 0);
        QCOMPARE(s.height(), 0);
        QCOMPARE(s.message(), QStringLiteral("Scroll right slowly, then click Done."));
        QVERIFY(panelOf(s)->sizeLabel()->isHidden());
        s.setHorizontal(true);  // the same value changes nothing

        // The fake's top is still 100, so the sideways views show rows 100 to 299. The steps of
        // 150, 250 and 200 stay below the view's width of 300, so neighbouring views overlap.
        for (int left : {0, 150, 400, 600}) {
            fake.left = left;
            fake.runToGrab();
        }
        QCOMPARE(QSize(s.width(), s.height()), QSize(900, 200));
        QVERIFY(!panelOf(s)->sizeLabel()->isHidden());
        QCOMPARE(panelOf(s)->sizeLabel()->text(), QStringLiteral("900 × 200 px"));
        s.finish(false);
        QCOMPARE(*result.picture, fake.page.copy(0, 100, 900, 200));
    }

    void reachingTheLimitFinishes() {
        FakeBackend fake{texturedPage(40, 40800, 10), QSize(40, 400)};
        Result result;
        ScrollingSession s(display(), QRect(0, 0, 40, 400), result.done(), fake, fake.hides());
        s.start();
        fake.runToGrab();
        // The second condition keeps the view on the page. The page is 800 rows longer than the
        // 40000 allowed, so the limit is reached before the page ends: the 400 rows of the first
        // view plus 132 steps of 300 make exactly 40000.
        while (!s.finished() && fake.top + 300 <= fake.page.height() - 400) {
            fake.top += 300;
            fake.runToGrab();
        }
        QVERIFY(s.finished());
        QCOMPARE(s.message(), QStringLiteral("That's as tall as a capture can be."));
        QCOMPARE(result.calls, 1);
        QVERIFY(result.picture->height() <= 40000);
        // A capture may stop short of the limit, but by less than one step of 300 rows.
        QVERIFY(result.picture->height() > 40000 - 300);
        QCOMPARE(*result.picture, fake.page.copy(0, 0, 40, result.picture->height()));
    }

    void panelShowsSizeAndWraps() {
        FakeBackend fake{texturedPage(1200, 5000, 11), QSize(1200, 800)};
        Result result;
        ScrollingSession s(display(), QRect(0, 0, 1200, 800), result.done(), fake, fake.hides());
        s.start();
        ScrollPanelView* panel = panelOf(s);
        QVERIFY(panel->sizeLabel()->isHidden());
        // Eight views, 200 rows of overlap each; the last one covers rows 4200 to 4999 and
        // completes the page.
        for (int top = 0; top <= 4200; top += 600) {
            fake.top = top;
            fake.runToGrab();
        }
        QCOMPARE(panel->sizeLabel()->text(), QStringLiteral("1200 × 5000 px"));
        QVERIFY(!panel->sizeLabel()->isHidden());

        const int oneLine = panel->messageLabel()->fontMetrics().height();
        fake.glitch = [] { return texturedPage(1200, 800, 77); };
        s.toggleAuto();
        fake.run([&] { return !s.autoScroll(); });
        QCOMPARE(panel->width(), ScrollPanelView::kWidth);
        // The message left after auto-scroll gives up is too long for one line. The width is
        // fixed, so the label must wrap and the panel must grow to the height that its layout
        // needs for that width.
        QVERIFY(panel->messageLabel()->height() >= 2 * oneLine);
        QCOMPARE(panel->height(), panel->heightForWidth(ScrollPanelView::kWidth));
        // The picture is for looking at only. The result of the save is not checked, so the test
        // does not depend on it.
        panel->grab().save(QStringLiteral("/tmp/pictova-scroll-panel.png"));
    }

    void panelPlacement_data() {
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QString>("where");
        const QRect visible(0, 0, 1440, 900);
        // The area ends at y = 500, so with the gap of 14 the panel starts at 514 and ends at 664,
        // well within the 900 available.
        QTest::newRow("room below") << QRect(200, 100, 600, 400) << "below";
        // Only 10 rows remain below the area, too few for a panel 150 high. Above it the panel
        // takes rows 336 to 485.
        QTest::newRow("at the bottom") << QRect(200, 500, 600, 390) << "above";
        QTest::newRow("full height, room right") << QRect(100, 0, 600, 900) << "right";
        // 40 columns remain on the right, too few for a panel 360 wide, so it goes to the left,
        // over columns 326 to 685.
        QTest::newRow("full height, room left") << QRect(700, 0, 700, 900) << "left";
        QTest::newRow("whole screen") << visible << "inside";
    }
    void panelPlacement() {
        QFETCH(QRect, area);
        QFETCH(QString, where);
        const QRect visible(0, 0, 1440, 900);
        const QSize size(360, 150);
        const QRect panel = ScrollingSession::placePanel(area, size, visible);
        QCOMPARE(panel.size(), size);
        if (where == QLatin1String("inside")) {
            // Near the top-left corner, away from where new content comes in.
            QVERIFY(area.contains(panel));
            QCOMPARE(panel.topLeft(), area.topLeft() + QPoint(14, 14));
            return;
        }
        QVERIFY(visible.contains(panel));
        QVERIFY(!panel.intersects(area));
        // QRect's bottom() and right() name the last row and column inside the rectangle. That is
        // why 1 is added before the gap below and on the right, and taken off above and on the
        // left.
        if (where == QLatin1String("below"))
            QCOMPARE(panel.top(), area.bottom() + 1 + 14);
        else if (where == QLatin1String("above"))
            QCOMPARE(panel.bottom(), area.top() - 1 - 14);
        else if (where == QLatin1String("right"))
            QCOMPARE(panel.left(), area.right() + 1 + 14);
        else
            QCOMPARE(panel.right(), area.left() - 1 - 14);
    }

    // The panel never shows in the picture and never leaves the screen: it
    // lies outside the area, or inside it (a window that fills the screen),
    // where the grabs see it as the screen would and the frames take what lies
    // under it from the frames before. Only the first frame comes before it
    // shows.
    void panelStaysOutOfThePicture_data() {
        QTest::addColumn<bool>("wholeScreen");
        QTest::addColumn<bool>("autoScroll");
        QTest::addColumn<bool>("sideways");
        QTest::newRow("area with room around it") << false << false << false;
        QTest::newRow("whole screen, by hand") << true << false << false;
        QTest::newRow("whole screen, auto-scroll") << true << true << false;
        QTest::newRow("whole screen, sideways by hand") << true << false << true;
    }
    void panelStaysOutOfThePicture() {
        QFETCH(bool, wholeScreen);
        QFETCH(bool, autoScroll);
        QFETCH(bool, sideways);
        const QRect area = wholeScreen ? display().nativeRect : QRect(100, 50, 300, 200);
        FakeBackend fake{sideways ? texturedPage(area.width() * 3, area.height(), 12)
                                  : texturedPage(area.width(), area.height() * 3, 12),
                         area.size()};
        Result result;
        ScrollingSession s(display(), area, result.done(), fake, fake.hides());
        s.setHorizontal(sideways);
        QList<bool> panelShown, panelInFrame;
        // The screen shows the panel over whatever lies under it.
        fake.glitch = [&] {
            QImage frame = fake.page.copy(fake.left, fake.top, fake.frame.width(), fake.frame.height());
            QWidget* p = s.panelWindow();
            const QRect over = p->geometry() & s.globalArea();
            panelShown.append(p->isVisible());
            panelInFrame.append(p->isVisible() && !over.isEmpty());
            if (p->isVisible() && !over.isEmpty()) {
                QPainter painter(&frame);
                // Moves the overlap from screen coordinates to those of the frame, whose origin is
                // the area's top-left corner. The magenta stands out from the page, so any of it
                // left in the picture makes the final comparison fail.
                painter.fillRect(over.translated(-s.globalArea().topLeft()), QColor(255, 0, 255));
            }
            return frame;
        };
        s.start();
        fake.runToGrab();
        QVERIFY(s.panelWindow()->isVisible());
        QCOMPARE(s.panelWindow()->geometry().intersects(s.globalArea()), wholeScreen);
        if (autoScroll) {
            s.toggleAuto();
            fake.run([&] { return result.calls > 0; });
        } else {
            // A reference to the offset that matters, so the same loop drives both directions.
            int& position = sideways ? fake.left : fake.top;
            const int last = sideways ? fake.page.width() - area.width() : fake.page.height() - area.height();
            for (int i = 0; position < last; ++i) {
                // The steps go 50, 57, 64, 71, 78 and then repeat, and the last one is cut so that
                // the view stops exactly at the end of the page.
                position = std::min(position + 50 + 7 * (i % 5), last);
                fake.runToGrab();
            }
            fake.runToGrab();
            QVERIFY(s.panelWindow()->isVisible());
            panelOf(s)->doneButton()->click();
        }
        QCOMPARE(result.calls, 1);
        QVERIFY(result.picture);
        QCOMPARE(*result.picture, fake.page);
        // Shown for every grab but the first, and in the frames only when it
        // lies inside the area.
        QVERIFY(panelShown.size() > 5);
        QCOMPARE(panelShown.count(false), wholeScreen ? 1 : 0);
        QCOMPARE(panelShown.first(), !wholeScreen);
        QCOMPARE(panelInFrame.count(true), wholeScreen ? panelInFrame.size() - 1 : 0);
        // The border lies outside the area.
        const QRegion border = s.borderWindow()->mask().translated(s.borderWindow()->pos());
        // An empty region intersects nothing, so without this check a border that draws nothing
        // would pass the next one.
        QVERIFY(!border.isEmpty());
        QVERIFY(!border.intersects(s.globalArea()));
    }

    void borderIsDashedAndOutside() {
        const QRect area(100, 80, 240, 160);
        BorderView border;
        border.cover(area);
        // The window extends 4 pixels beyond the area on each side, which leaves a margin for the
        // dashes.
        QCOMPARE(border.geometry(), area.adjusted(-4, -4, 4, 4));
        const QRegion dashes = border.mask();
        const QRect window(QPoint(0, 0), border.size());
        // Shrunk by those 4 pixels, the window rectangle is the area itself, and no dash may reach
        // into it.
        QVERIFY(!dashes.intersects(window.adjusted(4, 4, -4, -4)));
        // Dashes and gaps along the top edge, 3 pixels thick.
        int on = 0, off = 0, thickest = 0;
        // Leaves out 10 columns at each end, where the dashes of the side edges would be counted
        // as part of the top edge.
        for (int x = 10; x < window.width() - 10; ++x) {
            int rows = 0;
            for (int y = 0; y < 4; ++y)
                rows += dashes.contains(QPoint(x, y)) ? 1 : 0;
            (rows ? on : off) += 1;
            thickest = std::max(thickest, rows);
        }
        QVERIFY(on > off && off > 0);
        // Of the 4 margin rows a dash fills at most 3, so one stays clear.
        QCOMPARE(thickest, 3);

        QImage look(window.size() + QSize(20, 20), QImage::Format_ARGB32_Premultiplied);
        look.fill(QColor(40, 90, 160));
        QPainter p(&look);
        // The mask belongs to the window and does not affect painting into an image, so it is
        // applied here as a clip. The offset of 10 centres the border in an image that is 20
        // pixels larger each way.
        p.setClipRegion(dashes.translated(10, 10));
        p.fillRect(look.rect(), border.palette().color(QPalette::Window));
        p.end();
        look.save(QStringLiteral("/tmp/pictova-scroll-border.png"));
    }
};

// Supplies main() with the application object that the widgets need. The class with Q_OBJECT is
// defined in a source file, so the generated meta-object code has to be included after it.
QTEST_MAIN(ScrollingSessionTest)
#include "ScrollingSessionTest.moc"

// Two overlays side by side, as on two displays. While the key overlay holds
// the pointer, the window system reports every pointer event to it, also
// those over the other display: driven through that same path (events at
// positions outside the key window), a drag or click over the other display
// must answer there.

#include "capture/SelectionView.h"
#include "capture/SelectionWindow.h"
#include "platform/Fonts.h"

#include <QApplication>
#include <QTest>

#include <memory>

using namespace pictova;

namespace {

Screen display(quint32 id, QRectF frame) {
    Screen s;
    s.displayID = id;
    s.localizedName = QStringLiteral("Display %1").arg(id);
    s.scale = 1;
    s.frame = frame;
    s.nativeRect = frame.toRect();
    return s;
}

struct Overlay {
    QList<std::optional<Selection>> answers;
    std::unique_ptr<SelectionWindow> window;
    explicit Overlay(const Screen& screen) {
        QImage picture(screen.frame.size().toSize(), QImage::Format_RGB32);
        picture.fill(QColor(200, 100, 50));
        auto* view = new SelectionView(screen, picture, {}, [this](std::optional<Selection> s) { answers.append(s); });
        window = std::make_unique<SelectionWindow>(screen, view);
    }
};

}  // namespace

class SelectionWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Fonts::registerAll(); }

    void pointerOverTheOtherDisplay_data() {
        QTest::addColumn<bool>("drag");
        QTest::newRow("drag") << true;
        QTest::newRow("click") << false;
    }
    void pointerOverTheOtherDisplay() {
        QFETCH(bool, drag);
        Overlay left(display(1, QRectF(0, 0, 400, 300)));
        Overlay right(display(2, QRectF(400, 0, 400, 300)));
        right.window->present(false);
        left.window->present(true);
        QVERIFY(QTest::qWaitForWindowExposed(left.window.get(), pictova::testing::kStateWaitMs));
        QVERIFY(QTest::qWaitForWindowExposed(right.window.get(), pictova::testing::kStateWaitMs));

        // Positions are the key window's own: (450, 40) lies on the right display.
        QWindow* key = left.window->windowHandle();
        QTest::mouseMove(key, QPoint(450, 40));
        QTest::mousePress(key, Qt::LeftButton, {}, QPoint(450, 40));
        if (drag) {
            QTest::mouseMove(key, QPoint(520, 90));
            QTest::mouseMove(key, QPoint(600, 140));
        }
        QTest::mouseRelease(key, Qt::LeftButton, {}, drag ? QPoint(600, 140) : QPoint(450, 40));

        QVERIFY(left.answers.isEmpty());
        QCOMPARE(right.answers.size(), 1);
        QVERIFY(right.answers.first());
        const Selection& s = *right.answers.first();
        QCOMPARE(s.display.displayID, quint32(2));
        if (drag) {
            QCOMPARE(s.kind, Selection::Kind::region);
            QCOMPARE(s.rect, QRectF(50, 40, 150, 100));
        } else {
            QCOMPARE(s.kind, Selection::Kind::screen);
        }
    }

    // Over the key display itself nothing changes.
    void pointerOverTheKeyDisplay() {
        Overlay left(display(1, QRectF(0, 0, 400, 300)));
        Overlay right(display(2, QRectF(400, 0, 400, 300)));
        right.window->present(false);
        left.window->present(true);
        QVERIFY(QTest::qWaitForWindowExposed(left.window.get(), pictova::testing::kStateWaitMs));
        QWindow* key = left.window->windowHandle();
        QTest::mousePress(key, Qt::LeftButton, {}, QPoint(20, 30));
        QTest::mouseMove(key, QPoint(120, 130));
        QTest::mouseRelease(key, Qt::LeftButton, {}, QPoint(120, 130));
        QVERIFY(right.answers.isEmpty());
        QCOMPARE(left.answers.size(), 1);
        QCOMPARE(left.answers.first()->rect, QRectF(20, 30, 100, 100));
    }
};

QTEST_MAIN(SelectionWindowTest)
#include "SelectionWindowTest.moc"

/*
 * Shows short messages through HUD::show and inspects the widget that HUD::panel returns: its
 * place, window flags, replacement, fading and drawn pixels. The panel is shared state that
 * outlives each test, so every test starts with a show of its own and fetches the panel again
 * after it.
 */
#include "platform/Symbols.h"
#include "platform/widgets/HUD.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QWidget>

using namespace pictova;

class HUDTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void placedLowOnTheMainScreenWithoutFocus() {
        HUD::show(QStringLiteral("Copied"), QStringLiteral("doc.on.doc"), 5);
        QWidget* panel = HUD::panel();
        QVERIFY(panel);
        QVERIFY(panel->isVisible());
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        const QRect frame = panel->frameGeometry();
        QVERIFY(qAbs(frame.center().x() - screen.center().x()) <= 1);
        // QRect::bottom() is the last row inside the rectangle, hence the + 1 on both sides. The
        // gap below the panel is 18% of the screen height, 194 pixels on a screen 1080 high, give
        // or take one for rounding.
        QVERIFY(qAbs((screen.bottom() + 1 - (frame.bottom() + 1)) - qRound(0.18 * screen.height())) <= 1);
        QVERIFY(panel->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
        QVERIFY(panel->windowFlags().testFlag(Qt::WindowTransparentForInput));
        QVERIFY(panel->testAttribute(Qt::WA_ShowWithoutActivating));
        QVERIFY(QGuiApplication::focusWindow() != panel->windowHandle());

        panel->grab().save(QStringLiteral("/tmp/pictova-hud.png"));
    }

    void aNewMessageReplacesTheOldAtOnce() {
        HUD::show(QStringLiteral("First"), QStringLiteral("checkmark"), 0.05);
        // QPointer turns null when the widget is deleted, so the check below holds whether the old
        // panel is destroyed or merely hidden.
        QPointer<QWidget> first = HUD::panel();
        HUD::show(QStringLiteral("Second message"), QStringLiteral("checkmark"), 30);
        QPointer<QWidget> second = HUD::panel();
        QVERIFY(second && second != first);
        QVERIFY(!first || !first->isVisible());  // gone without a fade

        // The first message's timer runs out; the second must not fade.
        QTest::qWait(500);
        QVERIFY(second);
        QVERIFY(second->isVisible());
        // Full opacity shows that no fade has begun, not just that the panel is still visible.
        QCOMPARE(second->windowOpacity(), 1.0);
        QCOMPARE(HUD::panel(), second.data());
    }

    void fadesOutAndIsKept() {
        HUD::show(QStringLiteral("Saved"), QStringLiteral("checkmark"), 0.05);
        QPointer<QWidget> panel = HUD::panel();
        // A deleted panel would make the pointer null and fail this check, so the panel has to be
        // hidden and still exist.
        QTRY_VERIFY(panel && !panel->isVisible());
        QCOMPARE(HUD::panel(), panel.data());  // remembered after the fade
    }

    void unknownSymbolStillShowsTheText() {
        QVERIFY(Symbols::has(QStringLiteral("text.magnifyingglass")));
        HUD::show(QStringLiteral("No text found"), QStringLiteral("text.magnifyingglass"), 5);
        // Width and picture are taken now because the next show replaces the panel.
        const int withSymbol = HUD::panel()->width();
        const QImage shown = HUD::panel()->grab().toImage();
        HUD::show(QStringLiteral("No text found"), QStringLiteral("no.such.symbol.anywhere"), 5);
        QWidget* withUnknown = HUD::panel();
        QVERIFY(withUnknown && withUnknown->isVisible());
        // The difference of 18 is the width of the symbol's columns, 16 to 33, which are scanned
        // below.
        QCOMPARE(withUnknown->width(), withSymbol - 18);  // the same text, an empty image

        // The symbol is drawn in amber at the left; the text in white after it.
        bool amber = false;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 16; x < 34; ++x) {
                // A pixel of 255, 180, 60 counts as amber; white doesn't, as its green and blue
                // are too high. One matching pixel is enough.
                const QColor c = shown.pixelColor(x, y);
                amber |= c.red() > 200 && c.green() > 150 && c.green() < 215 && c.blue() < 120;
            }
        QVERIFY(amber);
        HUD::show(QString(), QStringLiteral("no.such.symbol.anywhere"), 5);
        QVERIFY(withUnknown->width() > HUD::panel()->width() + 50);  // the text takes room
        shown.save(QStringLiteral("/tmp/pictova-hud-symbol.png"));
    }
};

QTEST_MAIN(HUDTest)
#include "HUDTest.moc"

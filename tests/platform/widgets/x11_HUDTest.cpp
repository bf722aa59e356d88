#include "platform/widgets/HUD.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>

using namespace pictova;

class HUDOnX11Test : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void neverTakesFocusAndFitsItsCorners() {
        QWidget window;
        window.setWindowTitle(QStringLiteral("focused window"));
        window.resize(300, 200);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, pictova::testing::kStateWaitMs));

        HUD::show(QStringLiteral("Copied to clipboard"), QStringLiteral("doc.on.doc"), 0.3);
        QPointer<QWidget> panel = HUD::panel();
        QVERIFY(panel);
        QVERIFY(QTest::qWaitForWindowExposed(panel, pictova::testing::kStateWaitMs));
        QTest::qWait(200);
        QCOMPARE(QApplication::activeWindow(), &window);
        QCOMPARE(QGuiApplication::focusWindow(), window.windowHandle());

        // Without a compositing manager the rounded corners come from a mask,
        // and the message goes away without fading.
        QVERIFY(!panel->mask().isEmpty());
        QVERIFY(!panel->mask().contains(QPoint(0, 0)));
        QVERIFY(panel->mask().contains(panel->rect().center()));
        QTRY_VERIFY(panel && !panel->isVisible());
        QCOMPARE(QApplication::activeWindow(), &window);
    }
};

QTEST_MAIN(HUDOnX11Test)
#include "x11_HUDTest.moc"

// Two displays side by side on one X screen (monitors defined with xrandr),
// the right one scaled by two: points in global device-independent pixels
// map to root pixels through the display-local offset.

#include "platform/x11/Accessibility.h"

#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>

using namespace pictova;

namespace {

bool xrandr(const QStringList& args) { return QProcess::execute(QStringLiteral("xrandr"), args) == 0; }

void defineMonitors() {
    xrandr({"--setmonitor", "pictova-left", "1280/340x1440/190+0+0", "none"});
    xrandr({"--setmonitor", "pictova-right", "1280/340x1440/190+1280+0", "none"});
}

void removeMonitors() {
    xrandr({"--delmonitor", "pictova-left"});
    xrandr({"--delmonitor", "pictova-right"});
}

}  // namespace

class ScaledDisplayTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QScreen* right = nullptr;
        for (QScreen* s : QGuiApplication::screens())
            if (s->name() == QLatin1String("pictova-right")) right = s;
        QVERIFY2(right, "the X server did not take the monitors");
        QCOMPARE(right->devicePixelRatio(), 2.0);
        QCOMPARE(right->geometry(), QRect(1280, 0, 640, 720));
    }

    void pointsMapThroughTheirDisplay_data() {
        QTest::addColumn<QPointF>("global");
        QTest::addColumn<QPoint>("native");
        QTest::newRow("left display") << QPointF(100.5, 50) << QPoint(100, 50);
        QTest::newRow("right display's corner") << QPointF(1280, 0) << QPoint(1280, 0);
        QTest::newRow("right display") << QPointF(1380.25, 60.5) << QPoint(1480, 121);
        QTest::newRow("right display's far corner") << QPointF(1919, 719) << QPoint(2558, 1438);
    }
    void pointsMapThroughTheirDisplay() {
        QFETCH(QPointF, global);
        QFETCH(QPoint, native);
        QCOMPARE(Accessibility::nativePoint(global), native);
    }
};

int main(int argc, char** argv) {
    // The displays and their scales must be there before the application
    // reads them.
    defineMonitors();
    qputenv("QT_SCREEN_SCALE_FACTORS", "pictova-left=1;pictova-right=2");
    int rc = 0;
    {
        QGuiApplication app(argc, argv);
        ScaledDisplayTest test;
        rc = QTest::qExec(&test, argc, argv);
    }
    removeMonitors();
    return rc;
}

#include "x11_ScaledDisplayTest.moc"

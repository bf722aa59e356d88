// Needs an X server with a window manager (Xvfb and openbox): our own windows
// leave the screen for a grab and come back after it, a modal dialog without
// being ended, and a window whose close timer fires meanwhile stays closed.

#include "capture/OwnWindows.h"
#include "capture/ThumbnailPanel.h"
#include "core/Library.h"
#include "platform/x11/XcbDisplayServer.h"
#include "platform/widgets/HUD.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace pictova;

namespace {

// A window filled with one colour.
class Solid : public QWidget {
public:
    Solid(const QColor& color, const QRect& geometry, QWidget* parent = nullptr) : QWidget(parent) {
        QPalette palette;
        palette.setColor(QPalette::Window, color);
        setPalette(palette);
        setAutoFillBackground(true);
        setGeometry(geometry);
    }
};

int countNear(const QImage& picture, const QColor& color) {
    int n = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            n += std::abs(c.red() - color.red()) < 8 && std::abs(c.green() - color.green()) < 8 &&
                 std::abs(c.blue() - color.blue()) < 8;
        }
    return n;
}

}  // namespace

class OwnWindowsTest : public QObject {
    Q_OBJECT

    QTemporaryDir home;
    std::unique_ptr<Library> library;
    XcbDisplayServer server;

    QImage screen() {
        server.sync();
        QTest::qWait(150);  // the window manager and the clients redraw
        return server.grabArea(QRect(0, 0, 1200, 900), false);
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(server.usable());
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("runtime"))));
        QVERIFY(::chmod(QFile::encodeName(home.filePath(QStringLiteral("runtime"))).constData(), 0700) == 0);
        qputenv("XDG_RUNTIME_DIR", home.filePath(QStringLiteral("runtime")).toUtf8());
        library = std::make_unique<Library>(home.filePath(QStringLiteral("Pictova")));
    }

    // Every window of ours leaves the picture; a window-modal dialog is moved
    // away and back, and is still open afterwards.
    void windowsLeaveTheScreenAndComeBack() {
        Solid parent(QColor(20, 60, 220), QRect(100, 100, 500, 400));
        parent.show();
        QVERIFY(QTest::qWaitForWindowExposed(&parent, pictova::testing::kStateWaitMs));
        QDialog dialog(&parent);
        QPalette palette;
        palette.setColor(QPalette::Window, QColor(230, 0, 200));
        dialog.setPalette(palette);
        dialog.setAutoFillBackground(true);
        dialog.resize(200, 120);
        dialog.setWindowModality(Qt::WindowModal);
        dialog.open();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog, pictova::testing::kStateWaitMs));
        QTest::qWait(100);
        const QPoint placed = dialog.pos();
        const QImage before = screen();
        QVERIFY(countNear(before, QColor(230, 0, 200)) > 1000);
        QVERIFY(countNear(before, QColor(20, 60, 220)) > 1000);

        OwnWindows hidden;
        QCOMPARE(hidden.hide(), 2);
        // The window manager takes the frames away in its own time.
        QTRY_COMPARE_WITH_TIMEOUT(countNear(screen(), QColor(20, 60, 220)), 0, pictova::testing::kStateWaitMs);
        QCOMPARE(countNear(screen(), QColor(230, 0, 200)), 0);
        hidden.restore();

        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), 0);
        QTRY_COMPARE(dialog.pos(), placed);
        QTRY_VERIFY(countNear(screen(), QColor(230, 0, 200)) > 1000);
        dialog.reject();
    }

    // With an area, only the windows that reach into it go; those kept stay.
    void onlyWindowsOverTheAreaGo() {
        Solid over(QColor(0, 200, 0), QRect(50, 50, 200, 150));
        Solid beside(QColor(200, 100, 0), QRect(700, 500, 200, 150));
        Solid kept(QColor(0, 180, 180), QRect(100, 250, 200, 100));
        for (QWidget* w : {static_cast<QWidget*>(&over), static_cast<QWidget*>(&beside), static_cast<QWidget*>(&kept)}) {
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w, pictova::testing::kStateWaitMs));
        }
        OwnWindows hidden;
        QCOMPARE(hidden.hide(QRectF(0, 0, 400, 400), {&kept}), 1);
        QVERIFY(!over.isVisible());
        QVERIFY(beside.isVisible() && kept.isVisible());
        hidden.restore();
        QVERIFY(over.isVisible());
    }

    // A message or preview whose time runs out during the grab is gone after
    // it; a window without such a timer comes back.
    void closeTimersSurviveAGrab() {
        Solid plain(QColor(0, 200, 0), QRect(50, 50, 200, 150));
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plain, pictova::testing::kStateWaitMs));
        HUD::show(QStringLiteral("Saved"), QStringLiteral("checkmark.circle.fill"), 0.3);
        QPointer<QWidget> message = HUD::panel();
        const std::optional<CaptureDoc> doc =
            library->add(QImage(64, 48, QImage::Format_RGBA8888_Premultiplied), QString(), QString(),
                         QStringLiteral("Area"), {});
        QVERIFY(doc);
        ThumbnailPanel::Services services;
        services.library = library.get();
        services.visibleFrame = [] { return QRectF(0, 0, 1200, 900); };
        services.hideMs = 300;
        services.slideInMs = 10;
        services.slideOutMs = 10;
        ThumbnailPanel::show(doc->id, QImage(64, 48, QImage::Format_RGBA8888_Premultiplied), services);
        QPointer<QWidget> preview = ThumbnailPanel::current()->panel();
        QVERIFY(message && preview);
        QVERIFY(QTest::qWaitForWindowExposed(message, pictova::testing::kStateWaitMs) && QTest::qWaitForWindowExposed(preview, pictova::testing::kStateWaitMs));

        OwnWindows hidden;
        QCOMPARE(hidden.hide(), 3);
        QTest::qWait(700);  // both close timers fire while their windows are away
        hidden.restore();

        QVERIFY(plain.isVisible());
        QTRY_VERIFY(!message || !message->isVisible());
        QTRY_VERIFY(!preview || !preview->isVisible());
        QTRY_VERIFY(!ThumbnailPanel::current());
        QTest::qWait(300);
        QVERIFY(!message || !message->isVisible());
        QVERIFY(!preview || !preview->isVisible());
    }
};

QTEST_MAIN(OwnWindowsTest)
#include "x11_OwnWindowsTest.moc"

// Needs an X server with a window manager (Xvfb and openbox) and the trayer
// tray host. A step capture is finished from the program's own tray icon, as
// a person would: a click in another application, then a click on the icon
// and on "Finish Step Capture" in its menu. The guide holds the one real
// step: neither the click on the icon (which lies inside the tray's window)
// nor the click on the menu (closed by the time the click is handled) is a
// step. PICTOVA_TEST_SHOTS=<folder> keeps screenshots of the way.

#include "capture/StepRecorder.h"
#include "core/Library.h"
#include "core/Settings.h"
#include "shell/AppDelegate.h"
#include "shell/Shell.h"

#include <QApplication>
#include <QMenu>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWidget>

#include "support/X11Drive.h"

using namespace pictova;

namespace {

using x11drive::clickAt;
using x11drive::shot;
using x11drive::spin;

const QString kHelperTitle = QStringLiteral("Step tray helper");
const QRect kHelperGeometry(160, 220, 640, 380);

// The other application: a plain window that takes clicks.
int runHelper(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(kHelperTitle);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(236, 226, 200));
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    window.setGeometry(kHelperGeometry);
    window.show();
    return app.exec();
}

QAction* find(const QMenu& menu, const QString& title) {
    for (QAction* a : menu.actions())
        if (a->text() == title) return a;
    return nullptr;
}

}  // namespace

class StepTrayX11Test : public QObject {
    Q_OBJECT

    QProcess tray_;
    QProcess helper_;
    std::unique_ptr<Shell> shell_;
    AppDelegate* delegate_ = nullptr;
    QList<QUuid> opened_;

private Q_SLOTS:
    void initTestCase() {
        x11drive::startTray(tray_);
        QVERIFY2(tray_.waitForStarted(5000), "trayer is needed for this test");
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), pictova::testing::kStateWaitMs);

        AppDelegate::Services s;
        s.startCapture = [](CaptureMode, int, std::optional<CaptureOptions>) {};
        s.checkForUpdates = [](bool) {};
        s.instancePath = QString();
        shell_ = std::make_unique<Shell>(AppDelegate::Runs{}, Library::shared(), Settings::shared(), s);
        delegate_ = &shell_->delegate();
        connect(delegate_, &AppDelegate::editorRequested, this, [this](const QUuid& id) { opened_.append(id); });
        QTRY_COMPARE(delegate_->mode(), AppDelegate::Mode::normal);
        QTRY_VERIFY_WITH_TIMEOUT(!delegate_->statusItem()->geometry().isEmpty(), pictova::testing::kStateWaitMs);

        helper_.setProgram(QCoreApplication::applicationFilePath());
        helper_.setArguments({QStringLiteral("--helper")});
        helper_.start();
        QVERIFY(helper_.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(!x11drive::windows({QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                                     QStringLiteral("^") + kHelperTitle + QStringLiteral("$")})
                                      .isEmpty(), pictova::testing::kStateWaitMs);
        spin(300);
    }

    void cleanupTestCase() {
        if (StepRecorder* r = StepRecorder::current()) r->cancel();
        delegate_ = nullptr;
        shell_.reset();
        helper_.kill();
        helper_.waitForFinished(3000);
        tray_.kill();
        tray_.waitForFinished(3000);
    }

    void finishingFromTheTrayAddsNoStep() {
        const qsizetype before = Library::shared().docs().size();
        delegate_->menuSteps();
        QTRY_VERIFY_WITH_TIMEOUT(StepRecorder::current() && StepRecorder::current()->monitoring(), pictova::testing::kStateWaitMs);
        StepRecorder* recorder = StepRecorder::current();
        QWidget* panel = recorder->panel();
        QVERIFY(panel);
        QVERIFY(QTest::qWaitForWindowExposed(panel, pictova::testing::kStateWaitMs));

        // One click in the other application, away from the recorder's panel.
        clickAt(kHelperGeometry.center() + QPoint(0, 80));
        QTRY_COMPARE_WITH_TIMEOUT(recorder->steps().size(), 1, pictova::testing::kStateWaitMs);

        // Our own tray icon opens its menu; its entry finishes the recording.
        QSystemTrayIcon* icon = delegate_->statusItem();
        QMenu* menu = icon->contextMenu();
        QVERIFY(menu);
        clickAt(icon->geometry().center());
        QTRY_VERIFY_WITH_TIMEOUT(menu->isVisible(), pictova::testing::kStateWaitMs);
        spin(300);
        shot(QStringLiteral("step-tray-menu"));
        QCOMPARE(recorder->steps().size(), 1);
        QAction* finish = find(*menu, QStringLiteral("Finish Step Capture"));
        QVERIFY(finish);
        clickAt(menu->mapToGlobal(menu->actionGeometry(finish).center()));

        // The guide is made of the one real step.
        QTRY_VERIFY_WITH_TIMEOUT(!StepRecorder::current(), pictova::testing::kStateWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(opened_.size(), 1, pictova::testing::kStateWaitMs);
        QList<CaptureDoc> steps, guides;
        for (const CaptureDoc& d : Library::shared().docs()) {
            if (d.kind == QLatin1String("Step")) steps.append(d);
            if (d.kind == QLatin1String("Template")) guides.append(d);
        }
        QCOMPARE(Library::shared().docs().size(), before + 2);
        QCOMPARE(steps.size(), 1);
        QCOMPARE(guides.size(), 1);
        QCOMPARE(guides.first().id, opened_.first());
        // Its marks: the title, then one badge and one caption.
        QCOMPARE(guides.first().annotations.size(), 3);
    }
};

int main(int argc, char** argv) {
    if (argc > 1 && qstrcmp(argv[1], "--helper") == 0) return runHelper(argc, argv);
    return x11drive::runInOwnHome<StepTrayX11Test>("pictova-step-tray", argc, argv);
}

#include "x11_StepTrayTest.moc"

// Records steps on a real desktop: a second copy of this program shows a
// window with a few controls, xdotool clicks it, and the recorder turns the
// clicks into steps; Done on the recorder's panel stores them in a library
// with a guide. The test runs its own session bus so that the accessibility
// service can describe the clicked controls.

#include "common/XWindows.h"
#include "common/SessionBus.h"
#include "capture/Capturer.h"
#include "capture/StepGuideMaker.h"
#include "capture/StepPanelView.h"
#include "capture/StepRecorder.h"
#include "common/FakeDesktop.h"
#include "core/Library.h"
#include "platform/DisplayServer.h"
#include "platform/x11/Accessibility.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstring>
#include <sys/stat.h>

using namespace pictova;

namespace {

const QString kTitle = QStringLiteral("Step helper");

// The other application: a window across the top middle of the screen, where
// the recorder's panel will cover part of it. Prints a point inside its Save
// button, then waits until it is closed.
int runHelper(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(kTitle);
    window.setStyleSheet(QStringLiteral("QWidget#page { background: #f6f1e4; }"));
    window.setObjectName(QStringLiteral("page"));
    auto* layout = new QVBoxLayout(&window);
    auto* save = new QPushButton(QStringLiteral("Save"));
    layout->addStretch();
    layout->addWidget(save);
    layout->addWidget(new QCheckBox(QStringLiteral("Wi-Fi")));
    window.resize(900, 460);
    const QRect screen = app.primaryScreen()->geometry();
    window.move(screen.center().x() - 450, 0);
    const QPoint placed = window.pos();
    window.show();
    // Tells where Save is once the window manager has put the window where
    // it was asked to go.
    auto* poll = new QTimer(&window);
    QObject::connect(poll, &QTimer::timeout, &window, [&, poll] {
        if (!window.windowHandle() || !window.windowHandle()->isExposed() || window.pos() != placed) return;
        poll->stop();
        const QPoint c = save->mapToGlobal(QPoint(save->width() / 2, save->height() / 2));
        printf("save %d %d\nready\n", c.x(), c.y());
        fflush(stdout);
    });
    poll->start(50);
    return app.exec();
}

void xdotool(const QStringList& args) { QCOMPARE(QProcess::execute(QStringLiteral("xdotool"), args), 0); }

void clickAt(QPoint at) {
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

// Where the X server shows the window now: empty while it is not viewable.
QRect onScreen(const QWidget* window) {
    const pictova::testing::XWindow shown = pictova::testing::xWindow(window->winId());
    return shown.viewable ? shown.rect : QRect();
}

// The recorder takes its panel off the screen while it reads a step's
// picture, and the panel changes its width as its status line grows. A person
// clicks a button where they see it once the panel is back at its new size;
// so does the test, at the place the server shows it.
void clickOnPanel(const QWidget* panel, const QWidget* button) {
    QRect shown;
    QTRY_VERIFY_WITH_TIMEOUT(panel->isVisible() && (shown = onScreen(panel)).size() == panel->size(),
                             pictova::testing::kStateWaitMs);
    clickAt(shown.topLeft() + button->mapTo(panel, button->rect().center()));
}

bool closeTo(QPointF a, QPointF b) { return qAbs(a.x() - b.x()) <= 1.5 && qAbs(a.y() - b.y()) <= 1.5; }

bool dark(QRgb c) { return qRed(c) < 70 && qGreen(c) < 70 && qBlue(c) < 70; }

bool accessibility = false;

}  // namespace

class StepCaptureTest : public QObject {
    Q_OBJECT

    QProcess helper_;
    QPoint save_;
    QTemporaryDir home_;

private Q_SLOTS:
    void initTestCase() {
        qputenv("HOME", home_.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", home_.filePath(QStringLiteral("config")).toUtf8());
        qputenv("XDG_DATA_HOME", home_.filePath(QStringLiteral("data")).toUtf8());
        QVERIFY(QDir().mkpath(home_.filePath(QStringLiteral("data"))));
        QVERIFY(QDir().mkpath(home_.filePath(QStringLiteral("runtime"))));
        QVERIFY(::chmod(QFile::encodeName(home_.filePath(QStringLiteral("runtime"))).constData(), 0700) == 0);
        qputenv("XDG_RUNTIME_DIR", home_.filePath(QStringLiteral("runtime")).toUtf8());

        helper_.setProgram(QCoreApplication::applicationFilePath());
        helper_.setArguments({QStringLiteral("--helper")});
        auto env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        helper_.setProcessEnvironment(env);
        helper_.start();
        QVERIFY(helper_.waitForStarted());
        QByteArray out;
        QTRY_VERIFY_WITH_TIMEOUT((out += helper_.readAllStandardOutput()).contains("ready"), 20000);
        for (const QByteArray& line : out.split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 3 && parts[0] == "save") save_ = QPoint(parts[1].toInt(), parts[2].toInt());
        }
        QVERIFY(!save_.isNull());
        // The helper registers with the accessibility service a little after it shows.
        if (accessibility && Accessibility::isTrusted()) {
            QTRY_VERIFY_WITH_TIMEOUT(StepRecorder::describeElement(QPointF(save_)).has_value(), 20000);
        }
    }

    void cleanupTestCase() {
        if (helper_.state() != QProcess::NotRunning) {
            helper_.kill();
            helper_.waitForFinished();
        }
    }

    void recordAndFinish() {
        Library library(home_.filePath(QStringLiteral("Pictova")));
        QList<QUuid> opened;
        StepGuideMaker::Services guide;
        guide.openEditor = [&opened](const QUuid& id) { opened.append(id); };
        pictova::testing::FakeDesktop said;  // where the recording's messages go: kept, not shown
        StepRecorder::Services services;
        services.makeGuide = [guide, &library, &said](const QList<StepRecorder::Step>& steps) {
            StepGuideMaker::make(steps, library, said, guide);
        };
        int sounds = 0;
        services.stepSound = [&sounds] { ++sounds; };
        StepRecorder::start(StepRecorder::systemDesktop(), said, services);
        QPointer<StepRecorder> recorder = StepRecorder::current();
        QVERIFY(recorder);
        QTRY_VERIFY(recorder->monitoring());
        QCOMPARE(said.messageTexts(), QStringList{QStringLiteral("Recording steps: click through your task")});
        auto* panel = qobject_cast<StepPanelView*>(recorder->panel());
        QVERIFY(panel);
        QVERIFY(QTest::qWaitForWindowExposed(panel, pictova::testing::kStateWaitMs));

        // The panel covers part of the helper's window, once the window
        // manager has placed both.
        QRect shown;
        QTRY_VERIFY((shown = onScreen(panel)).size() == panel->size());
        const QPointF covered = QRectF(shown).center();
        WindowInfo window;
        const auto helperWindow = [&window] {
            for (const WindowInfo& w : Capturer::onScreenWindows())
                if (w.title == kTitle) window = w;
            return window.title == kTitle;
        };
        QTRY_VERIFY(helperWindow() && window.frame.contains(covered));
        QVERIFY(!window.app.isEmpty());

        // A click on the button: the whole window, with the click where it was.
        clickAt(save_);
        QTRY_COMPARE(recorder->steps().size(), 1);
        const StepRecorder::Step first = recorder->steps().at(0);
        QCOMPARE(first.image.size(), window.frame.size().toSize());
        QVERIFY(closeTo(first.click, QPointF(save_) - window.frame.topLeft()));
        QCOMPARE(first.app, window.app);
        QCOMPARE(first.window, kTitle);
        if (first.element)
            QCOMPARE(first.caption, QStringLiteral("Click “Save”."));
        else
            QCOMPARE(first.caption, QStringLiteral("Click here in ") + window.app + QLatin1Char('.'));
        // Our panel was out of the way while the picture was taken.
        const QPoint inPicture = (covered - window.frame.topLeft()).toPoint();
        QVERIFY(!dark(first.image.pixel(inPicture)));

        // A double click in the window's empty part gives one step.
        const QPoint empty = (window.frame.topLeft() + QPointF(60, 200)).toPoint();
        xdotool({QStringLiteral("mousemove"), QString::number(empty.x()), QString::number(empty.y())});
        xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"), QStringLiteral("--delay"),
                 QStringLiteral("60"), QStringLiteral("1")});
        QTRY_COMPARE(recorder->steps().size(), 2);

        // A click on the bare desktop: the area around it.
        const QPoint desktop(800, 1000);
        clickAt(desktop);
        QTRY_COMPARE(recorder->steps().size(), 3);
        QCOMPARE(recorder->steps().at(2).image.size(), QSize(1200, 760));
        QVERIFY(closeTo(recorder->steps().at(2).click, QPointF(600, 380)));

        // Clicks on the panel are the panel's own: Pause, then a click that is
        // not recorded, then Resume.
        clickOnPanel(panel, panel->pauseButton());
        QTRY_VERIFY_WITH_TIMEOUT(recorder->paused(), 30000);
        clickAt(desktop + QPoint(400, 0));
        clickOnPanel(panel, panel->pauseButton());
        QTRY_VERIFY_WITH_TIMEOUT(!recorder->paused(), 30000);
        QCOMPARE(recorder->steps().size(), 3);
        QCOMPARE(sounds, 3);

        // Done: one document per step and one guide made from them.
        clickOnPanel(panel, panel->doneButton());
        QTRY_VERIFY(!StepRecorder::current());
        // The guide is built by the template builder itself.
        QTRY_COMPARE(opened.size(), 1);
        QCOMPARE(library.docs().size(), 4);
        QStringList stepTitles;
        for (const CaptureDoc& doc : library.docs()) {
            if (doc.id == opened.first()) continue;
            QCOMPARE(doc.kind, QStringLiteral("Step"));
            QCOMPARE(doc.tags, QStringList{QStringLiteral("Step Capture")});
            stepTitles.append(doc.title);
        }
        QVERIFY(stepTitles.contains(first.caption));
        const auto made = library.doc(opened.first());
        QVERIFY(made);
        QCOMPARE(made->kind, QStringLiteral("Template"));
        QCOMPARE(made->tags, QStringList{QStringLiteral("Step Capture")});
        const std::optional<QImage> guidePicture = library.baseImage(made->id);
        QVERIFY(guidePicture && !guidePicture->isNull());
        QTRY_VERIFY(!recorder);

        // With the recording over, clicks make nothing.
        clickAt(save_);
        QTest::qWait(300);
        QCOMPARE(library.docs().size(), 4);
    }
};

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--helper") == 0) return runHelper(argc, argv);

    // A session of our own, so the accessibility bus it starts belongs to
    // this test alone.
    SessionBus session;
    accessibility = session.running();

    int rc = 0;
    {
        QApplication app(argc, argv);
        StepCaptureTest test;
        rc = QTest::qExec(&test, argc, argv);
    }
    return rc;
}

#include "x11_StepCaptureTest.moc"

// Needs an X server with a window manager (Xvfb and openbox). A capture in a
// library of its own opens in an editor window through the hook the capture
// code calls; xdotool then draws one mark of every drawing tool, types a text,
// undoes and redoes, as a person would. When PICTOVA_TEST_SHOTS names a
// folder, screenshots of the window at fit and at 200 % are written there.

#include "common/Faces.h"
#include "support/XDoTool.h"
#include "app/AppCommands.h"
#include "core/Library.h"
#include "editor/canvas/CanvasView.h"
#include "editor/canvas/CenteringScrollArea.h"
#include "editor/EditorRoot.h"
#include "editor/EditorWindowController.h"
#include "editor/EditorWindows.h"
#include "core/Settings.h"
#include "editor/bars/StatusBar.h"
#include "model/Renderer.h"
#include "platform/Fonts.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace pictova;
using pictova::testing::xdotool;
using K = Annotation::Kind;

namespace {

// A picture that looks like a captured application window.
QImage samplePicture() {
    QImage image(1200, 760, QImage::Format_RGBA8888_Premultiplied);
    image.fill(QColor(250, 250, 252));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(0, 0, 1200, 56, QColor(236, 238, 242));
    p.fillRect(0, 56, 230, 704, QColor(243, 244, 247));
    QFont font = pictova::testing::namedFont(Fonts::uiFamily());
    font.setPixelSize(17);
    p.setFont(font);
    p.setPen(QColor(60, 64, 72));
    p.drawText(QRect(24, 0, 600, 56), Qt::AlignVCenter, QStringLiteral("Quarterly report"));
    const QStringList side{QStringLiteral("Overview"), QStringLiteral("Revenue"), QStringLiteral("Customers"),
                           QStringLiteral("Support"), QStringLiteral("Settings")};
    for (int i = 0; i < side.size(); ++i) p.drawText(QPoint(32, 104 + 44 * i), side[i]);
    font.setPixelSize(30);
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    p.setPen(QColor(30, 34, 40));
    p.drawText(QPoint(270, 120), QStringLiteral("Revenue grew 18% this quarter"));
    font.setPixelSize(17);
    font.setWeight(QFont::Normal);
    p.setFont(font);
    p.setPen(QColor(90, 94, 102));
    for (int i = 0; i < 6; ++i)
        p.drawText(QPoint(270, 180 + 34 * i), QStringLiteral("Line %1 of the summary: orders, returns and renewals by region.").arg(i + 1));
    // The bars share a baseline at y = 700 and grow by 40: the first is 80 high from y = 620, the
    // last 360 high from y = 340. The last spans x = 955 to 1015, so the fill row's click at (985,
    // 650) lands inside it.
    for (int i = 0; i < 8; ++i)
        p.fillRect(QRect(290 + 95 * i, 700 - 40 * (i + 2), 60, 40 * (i + 2)), QColor(80, 130, 230, 200));
    p.setBrush(QColor(10, 132, 255));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRect(1030, 12, 140, 34), 8, 8);
    p.setPen(Qt::white);
    p.drawText(QRect(1030, 12, 140, 34), Qt::AlignCenter, QStringLiteral("Export"));
    return image;
}

// Rounds to the nearest whole pixel, since the command gets its coordinates as text: 12.6 becomes
// "13". Whole coordinates pass through unchanged.
QString num(double v) { return QString::number(int(std::lround(v))); }

}  // namespace

// The slots form one session and depend on their order: the first opens the window and sets
// controller, the drawing rows and the text test add marks to the same document, and the last one
// closes it and counts what was stored. Adding, removing or skipping a step changes that final
// count.
class X11EditorWindowTest : public QObject {
    Q_OBJECT

    EditorWindowController* controller = nullptr;
    // Declared before editors, whose initializer takes it; members are initialized in the order of
    // declaration.
    AppCommands commands;
    EditorWindows editors{Library::shared(), Settings::shared(), commands, [](EditorModel&, QWidget*) {},
                          AssistantServices::unavailable()};

    // Goes from picture pixels to canvas coordinates, rounds those to a whole pixel, then maps to
    // the screen. It reads the view at the moment of the call, so a point has to be computed again
    // after a zoom or scroll.
    QPoint screenPoint(QPointF picture) const {
        CanvasView* canvas = controller->canvas();
        return canvas->mapToGlobal(canvas->toView(picture).toPoint());
    }

    int marks() const { return int(controller->model().doc().annotations.size()); }

    void chooseTool(const QString& key) {
        QVERIFY(xdotool({QStringLiteral("key"), key}));
    }

    // Sends the whole gesture as one xdotool command, so the button is pressed and released within
    // a single run. The pointer takes six steps with a short sleep after each, giving the window
    // time to see separate movements; the sixth step has factor 1 and ends exactly on the target.
    void dragOn(QPointF from, QPointF to) {
        const QPoint a = screenPoint(from), b = screenPoint(to);
        QStringList args{QStringLiteral("mousemove"), num(a.x()), num(a.y()), QStringLiteral("mousedown"), QStringLiteral("1")};
        for (int i = 1; i <= 6; ++i) {
            const QPointF at = a + (b - a) * (i / 6.0);
            args << QStringLiteral("mousemove") << num(at.x()) << num(at.y()) << QStringLiteral("sleep") << QStringLiteral("0.02");
        }
        args << QStringLiteral("mouseup") << QStringLiteral("1");
        QVERIFY(xdotool(args));
    }

    void clickOn(QPointF at) {
        const QPoint a = screenPoint(at);
        QVERIFY(xdotool({QStringLiteral("mousemove"), num(a.x()), num(a.y()), QStringLiteral("click"), QStringLiteral("1")}));
    }

    // A picture of the screen, kept only when PICTOVA_TEST_SHOTS names a folder.
    void screenshot(const QString& name) {
        const QString folder = qEnvironmentVariable("PICTOVA_TEST_SHOTS");
        if (folder.isEmpty()) return;
        QVERIFY(QDir().mkpath(folder));
        // The wait lets pending painting reach the screen before the grab. It comes after the
        // folder check, so runs without screenshots don't pay for it.
        QTest::qWait(300);
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        QVERIFY(!shot.isNull());
        QVERIFY(shot.save(QDir(folder).filePath(name)));
    }

private Q_SLOTS:
    // Registers the fonts before any test runs, because the sample picture is drawn with the
    // interface family and the editor window shows text too.
    void initTestCase() { Fonts::registerAll(); }

    // Closes windows that are still open when an earlier test failed before the closing test could
    // do it.
    void cleanupTestCase() {
        editors.closeAll();
        QTest::qWait(100);
    }

    void captureOpensInAnEditorWindow() {
        // The library gives the document its id, and that id is the key for both show and the map
        // of open editors.
        const std::optional<CaptureDoc> doc = Library::shared().add(samplePicture(), QStringLiteral("Web Browser"),
                                                                    QStringLiteral("Quarterly report"),
                                                                    QStringLiteral("Window"), {});
        QVERIFY(doc);
        editors.show(doc->id);
        QCOMPARE(editors.open().size(), 1);
        controller = editors.open().value(doc->id);
        QVERIFY(controller);
        QVERIFY(QTest::qWaitForWindowExposed(controller->window(), pictova::testing::kStateWaitMs));
        QTest::qWait(400);
        // The window manager activates the window once it manages it.
        QTRY_VERIFY(xdotool({QStringLiteral("windowactivate"), QString::number(controller->window()->winId())}));
        QTRY_VERIFY(controller->window()->isActiveWindow());
        // All later keys are sent to whatever has the focus, so the tool letters only work if the
        // canvas holds it from here on.
        QTRY_VERIFY(controller->canvas()->hasFocus());
        QCOMPARE(controller->window()->windowTitle(), QStringLiteral("Quarterly report"));
        QCOMPARE(controller->root()->statusBar()->sourceLabel()->text(), QStringLiteral("From Web Browser"));
        // Opening it again brings the same window forward.
        editors.show(doc->id);
        // A second window for the same document would make this 2.
        QCOMPARE(editors.open().size(), 1);
    }

    // The kind travels as a plain int, which the test data table can hold without a metatype
    // declaration, and is cast back in the test. Each row draws on the picture left by the rows
    // before it. There are 13 rows, a number the closing test relies on.
    void drawEveryTool_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QPointF>("from");
        QTest::addColumn<QPointF>("to");  // equal to from: a click
        QTest::newRow("arrow") << "a" << int(K::arrow) << QPointF(900, 230) << QPointF(1040, 64);
        QTest::newRow("line") << "l" << int(K::line) << QPointF(270, 140) << QPointF(700, 140);
        QTest::newRow("rectangle") << "r" << int(K::rect) << QPointF(258, 86) << QPointF(742, 132);
        QTest::newRow("ellipse") << "o" << int(K::ellipse) << QPointF(920, 300) << QPointF(1050, 400);
        QTest::newRow("highlighter") << "h" << int(K::highlight) << QPointF(266, 162) << QPointF(760, 188);
        QTest::newRow("pen") << "p" << int(K::pen) << QPointF(290, 712) << QPointF(1000, 712);
        QTest::newRow("blur") << "b" << int(K::blur) << QPointF(266, 230) << QPointF(760, 290);
        QTest::newRow("spotlight") << "g" << int(K::spotlight) << QPointF(1020, 6) << QPointF(1180, 52);
        QTest::newRow("magnifier") << "m" << int(K::magnify) << QPointF(20, 300) << QPointF(200, 480);
        QTest::newRow("stamp") << "e" << int(K::stamp) << QPointF(190, 240) << QPointF(190, 240);
        QTest::newRow("step") << "s" << int(K::step) << QPointF(200, 96) << QPointF(200, 96);
        QTest::newRow("fill") << "f" << int(K::fill) << QPointF(985, 650) << QPointF(985, 650);
        QTest::newRow("eraser") << "u" << int(K::erase) << QPointF(1100, 700) << QPointF(1180, 740);
    }

    void drawEveryTool() {
        QVERIFY(controller);
        QFETCH(QString, key);
        QFETCH(int, kind);
        QFETCH(QPointF, from);
        QFETCH(QPointF, to);
        const int before = marks();
        chooseTool(key);
        // The key arrives through the X server some time after xdotool sent it. Without this wait
        // the mouse could start while the previous row's tool is still chosen and make the wrong
        // kind of mark.
        QTRY_COMPARE(Tools::annotationKind(controller->model().tool()), std::optional<K>(K(kind)));
        if (from == to) clickOn(from);
        else dragOn(from, to);
        // Exactly one more mark per row: a gesture that made none, or that left an extra one
        // behind, fails here.
        QTRY_COMPARE(marks(), before + 1);
        const Annotation& made = controller->model().doc().annotations.last();
        QCOMPARE(made.kind, K(kind));
        QCOMPARE(controller->canvas()->drag(), std::nullopt);
        // Clicks have no second point to compare, and for pen and eraser marks only the kind is
        // checked. The others must match within 3 picture pixels, because the pointer can only
        // stand on whole screen pixels. At a zoom of 0.5, rounding by half a screen pixel shifts a
        // point by one picture pixel on each axis, about 1.4 in all.
        if (from != to && made.kind != K::pen && made.kind != K::erase) {
            QVERIFY(std::hypot(made.start.x() - from.x(), made.start.y() - from.y()) < 3);
            QVERIFY(std::hypot(made.end.x() - to.x(), made.end.y() - to.y()) < 3);
        }
    }

    // Makes two text marks, ended in two different ways: Return for the first and Escape for the
    // second. Both must keep the typed text, so Escape in a text field finishes the mark and
    // doesn't discard it.
    void typeTextsUndoAndRedo() {
        QVERIFY(controller);
        const int before = marks();
        chooseTool(QStringLiteral("t"));
        clickOn(QPointF(560, 420));
        QTRY_VERIFY(controller->canvas()->textField());
        QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("Up 18%")}));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
        // The field has to be gone before the next tool letter is sent, or the "c" could be typed
        // into the text.
        QTRY_VERIFY(!controller->canvas()->textField());
        QCOMPARE(marks(), before + 1);
        QCOMPARE(controller->model().doc().annotations.last().text, QStringLiteral("Up 18%"));

        chooseTool(QStringLiteral("c"));
        clickOn(QPointF(760, 60));
        QTRY_VERIFY(controller->canvas()->textField());
        QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("Click Export")}));
        // Waits for the full text, so that the screenshot shows it whole and Escape can't overtake
        // the last letters.
        QTRY_COMPARE(controller->canvas()->textField()->text(), QStringLiteral("Click Export"));
        screenshot(QStringLiteral("x11-editor-typing.png"));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        QTRY_VERIFY(!controller->canvas()->textField());
        QCOMPARE(marks(), before + 2);
        QCOMPARE(controller->model().doc().annotations.last().text, QStringLiteral("Click Export"));
        QVERIFY(controller->model().doc().annotations.last().filled);

        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+z")}));
        // One undo takes away the whole second mark, not single letters of it: the count drops
        // from before + 2 to before + 1.
        QTRY_COMPARE(marks(), before + 1);
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+shift+z")}));
        // The redo is also needed by the closing test, which counts this mark among the stored
        // ones.
        QTRY_COMPARE(marks(), before + 2);
        QCOMPARE(controller->model().doc().annotations.last().text, QStringLiteral("Click Export"));

        // Escape chooses the select tool and clears the selection.
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        QTRY_COMPARE(controller->model().tool(), Tool::select);
    }

    void screenshotsAtFitAndDoubleSize() {
        QVERIFY(controller);
        // Ctrl with the wheel zooms in.
        const double before = controller->model().view().zoom();
        const QPoint centre = screenPoint(QPointF(600, 380));
        // Button 4 is the wheel turned up under X. Ctrl is pressed and released in the same
        // command, so it can't stay held and alter the keys of later steps.
        QVERIFY(xdotool({QStringLiteral("mousemove"), num(centre.x()), num(centre.y()), QStringLiteral("keydown"),
                         QStringLiteral("ctrl"), QStringLiteral("click"), QStringLiteral("4"), QStringLiteral("keyup"),
                         QStringLiteral("ctrl")}));
        // Asks for a clear step and not an exact factor: from a zoom of 0.6 the result must be
        // above 0.66.
        QTRY_VERIFY(controller->model().view().zoom() > before * 1.1);

        controller->zoomToFit(CenteringScrollArea::kMaxMagnification);
        controller->model().select(controller->model().doc().annotations.first().id);
        screenshot(QStringLiteral("x11-editor-fit.png"));
        // The magnification is set on the scroll area directly here, not through the controller,
        // so syncZoom is called before the status bar's label is compared.
        controller->scroll()->setMagnification(2);
        controller->syncZoom();
        QCOMPARE(controller->root()->statusBar()->zoomLabel()->text(), QStringLiteral("200%"));
        screenshot(QStringLiteral("x11-editor-200.png"));
    }

    void closingSavesAndUnregisters() {
        QVERIFY(controller);
        // The id is copied while the controller still exists; the checks after the close need it.
        const QUuid id = controller->model().doc().id;
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+w")}));
        QTRY_VERIFY(editors.open().isEmpty());
        // The window has left the list of open editors, so the pointer is cleared and no later
        // code can use it.
        controller = nullptr;
        // The close handed its save over; it lands on disk soon after.
        QTRY_VERIFY(!Library::shared().savePending(id));
        // A second library on the same folder has to get the document from the stored files.
        // Asking the shared one could be answered from what it holds in memory.
        Library fresh(Library::shared().folder());
        const std::optional<CaptureDoc> stored = fresh.doc(id);
        QVERIFY(stored);
        // The 13 drawing rows plus the two text marks make 15; the undone mark counts because it
        // was redone.
        QCOMPARE(stored->annotations.size(), 15);
    }
};

// Written out in place of the usual test macro because the order matters. The environment has to
// be set before the application object and before the test object, whose editors member asks for
// the shared library and settings as it is built. The temporary home is declared first and
// therefore removed last, after the objects that use it.
int main(int argc, char** argv) {
    // The library, settings and pictures folder of this run live in a
    // temporary home, never in the user's.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    QApplication app(argc, argv);
    // Closing the only editor must not ask the application to quit, since the last test still
    // waits for the save after its window is gone.
    QApplication::setQuitOnLastWindowClosed(false);
    X11EditorWindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "x11_EditorWindowTest.moc"

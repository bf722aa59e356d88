// The editor window: its size and zoom rules, the status bar, the registry of
// open windows, the document commands and the close sequence.

#include "common/ChildProcess.h"
#include "editing/support/ModelFixture.h"
#include "editing/EditorUndo.h"
#include "editing/ExportDialogs.h"
#include "editor/canvas/CanvasView.h"
#include "editor/canvas/CenteringScrollArea.h"
#include "editor/EditorRoot.h"
#include "editor/EditorWindowController.h"
#include "editor/EditorWindows.h"
#include "app/AppCommands.h"
#include "app/Printing.h"
#include "editor/bars/ShareMenu.h"
#include "editor/bars/OverflowButton.h"
#include "editor/bars/QuickStyleChips.h"
#include "editor/bars/StatusBar.h"
#include "editor/bars/StyleBar.h"
#include "editor/bars/ToolBar.h"
#include "model/DocRecord.h"
#include "model/Renderer.h"
#include "platform/Files.h"
#include "platform/Fonts.h"
#include "platform/widgets/HUD.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPixmapCache>
#include <QPointer>
#include <QScopeGuard>
#include <QSemaphore>
#include <QThread>
#include <QSignalSpy>
#include <QTest>
#include <QUndoGroup>
#include <QUndoStack>

#include <atomic>

using namespace pictova;
using namespace pictova::testing;

namespace {

// The record of a capture as it is on disk.
std::optional<CaptureDoc> storedRecord(const Library& library, const QUuid& id) {
    // Reads the file itself rather than asking the library, so a test can tell what has reached
    // the disk from what the library still has pending. A record that can't be opened gives
    // nothing, which is also the answer for a capture whose first write has not finished.
    QFile f(library.folder() + QLatin1Char('/') + uuidText(id) + QStringLiteral(".json"));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return DocRecord::read(f.readAll());
}

// Stands in for the save panel and answers before askExportFile returns, so a test can look at the
// outcome straight after exportImage. It counts the requests and keeps the window it was asked
// for; with no answer set, the export goes the way of a cancelled panel.
class FakeDialogs : public ExportDialogs {
public:
    int asked = 0;
    QWidget* window = nullptr;
    std::optional<SavePanel::Answer> answer;  // Cancel unless set
    void askExportFile(const SavePanel::Request&, QWidget* w, SavePanel::Done done) override {
        ++asked;
        window = w;
        done(answer);
    }
};

}  // namespace

// Qt Test calls init and cleanup around each test, and around each row of a test that has a _data
// function, so every row starts with a fresh registry and a reset fixture. Slots ending in _data
// only fill the table that the slot of the same name fetches from.
class EditorWindowTest : public QObject {
    Q_OBJECT

    ModelFixture fixture;
    AppCommands commands;
    // Declared after the fixture and the commands it is built from, so that if it still exists
    // when the test object goes, it is destroyed before them.
    std::unique_ptr<EditorWindows> editors;

    // Presents a window for a document that goes straight from docFor to the model, without a call
    // to the library's add. The app name becomes the window's title and the source shown in the
    // status bar; left out, it stays a null string.
    EditorWindowController* openWindow(const QImage& picture, const QList<Annotation>& marks = {},
                                       const QString& app = QString()) {
        CaptureDoc doc = docFor(picture, marks);
        doc.app = app;
        auto* c = editors->present(fixture.model(doc, picture));
        // Layout and the first fit happen in the event loop, so sizes and zoom read before this
        // would not be the settled ones.
        QApplication::processEvents();  // the first fit
        return c;
    }

    // Makes every later save of the fixture's library fail: its folder becomes a file.
    void breakLibrary() {
        const QString folder = fixture.library->folder();
        // The folder has to go first, because a file can't take the name of an existing directory.
        // With a plain file at that path, nothing can be created below it, and the folder can't be
        // made again either. The empty file stays until the fixture is reset.
        QDir(folder).removeRecursively();
        QFile file(folder);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

private Q_SLOTS:
    void initTestCase() { Fonts::registerAll(); }

    void init() {
        // The opener does nothing but is not empty, since the registry refuses to be built without
        // one. The tests here don't open the assistant, and its services are the unavailable ones.
        editors = std::make_unique<EditorWindows>(*fixture.library, *fixture.settings, commands,
                                                  [](EditorModel&, QWidget*) {}, AssistantServices::unavailable());
    }

    void cleanup() {
        // values() copies the controllers into a list of its own, so windows may leave the
        // registry as they close without upsetting the loop.
        for (EditorWindowController* c : editors->open().values()) c->window()->close();
        // A window whose last save failed refuses its first close and accepts the second, so a
        // test that broke the library needs this second round. For the others the registry is
        // already empty and the loop does nothing.
        for (EditorWindowController* c : editors->open().values()) c->window()->close();
        QApplication::processEvents();
        // processEvents leaves deleteLater requests alone when called outside an event loop, so
        // they are sent by hand. Without this, controllers and models would outlive the library
        // and settings they were built with.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(editors->open().isEmpty());
        // The registry was given the fixture's library and settings by reference, so it goes
        // before the fixture is reset.
        editors.reset();
        fixture.reset();
    }

    // The registry made without the assistant's opener for its tool bars
    // stops the program, in every build.
    void aMissingAssistantOpenerIsRefused() {
        // The parent process stops here and checks the refusal; only the child goes on to the
        // lines below, which are expected to end the program. The two strings name the class and
        // the argument that the refusal is about.
        if (!inChild()) return expectRefused(QStringLiteral("EditorWindows"), QStringLiteral("openAssistant"));
        EditorWindows windows(*fixture.library, *fixture.settings, commands, AIButton::Opener(),
                              AssistantServices::unavailable());
    }

    // A window handed no dialogs to export through stops the program, in
    // every build, rather than at the first export.
    void missingExportDialogsAreRefused() {
        if (!inChild()) return expectRefused(QStringLiteral("EditorWindowController"), QStringLiteral("dialogs"));
        EditorWindowController* c = openWindow(solid(64, 48));
        // Tells a window that failed to open apart from the refusal the test is after: without it,
        // a null controller would end the child for a different reason.
        QVERIFY(c);
        c->setExportDialogs(nullptr);
    }

    // The rows pin one rule. The size is the picture divided by the scale, plus 40 to spare, plus
    // the chrome, which counts as at least 40 x 130. That is raised to at least 1100 x 560, then
    // capped at 0.95 of the screen's width and 0.9 of its height. The cap comes last, so a small
    // screen beats the minimum.
    void contentSize_data() {
        QTest::addColumn<QSizeF>("picture");
        QTest::addColumn<QRect>("visible");
        QTest::addColumn<double>("scale");
        QTest::addColumn<QSize>("chrome");
        QTest::addColumn<QSize>("expected");
        const QRect screen(0, 0, 1920, 1050);
        const QSize none;
        // 40 + 40 + 40 and 30 + 130 + 40 are both far below 1100 x 560, so the minimum decides.
        QTest::newRow("tiny picture") << QSizeF(40, 30) << screen << 1.0 << none << QSize(1100, 560);
        // 0.95 of 1000 is 950 and 0.9 of 600 is 540, both less than the minimum, which gives way.
        QTest::newRow("tiny picture, small screen") << QSizeF(40, 30) << QRect(0, 0, 1000, 600) << 1.0 << none << QSize(950, 540);
        // Neither limit applies here: 1200 + 40 + 40 = 1280 and 600 + 130 + 40 = 770.
        QTest::newRow("medium picture") << QSizeF(1200, 600) << screen << 1.0 << none << QSize(1280, 770);
        // Only the caps count here: 0.95 of 1920 is 1824 and 0.9 of 1050 is 945.
        QTest::newRow("larger than the screen") << QSizeF(5000, 4000) << screen << 1.0 << none << QSize(1824, 945);
        QTest::newRow("scale 2 halves the picture") << QSizeF(2400, 1200) << screen << 2.0 << none << QSize(1280, 770);
        // Bars taller than 130 or a frame wider than 40 take more room; the
        // picture keeps its 40 to spare in the viewport.
        QTest::newRow("tall bars") << QSizeF(900, 500) << screen << 1.0 << QSize(2, 152) << QSize(1100, 692);
        // The height is 500 + 130 + 40 = 670, not 500 + 100 + 40, because bars of 100 are below
        // the allowance. In the row above, bars of 152 exceed it and give 692.
        QTest::newRow("short bars keep the allowance") << QSizeF(900, 500) << screen << 1.0 << QSize(2, 100) << QSize(1100, 670);
        // A frame of 60 replaces the allowance of 40 in the width: 1200 + 60 + 40 = 1300.
        QTest::newRow("wide frame") << QSizeF(1200, 600) << screen << 1.0 << QSize(60, 0) << QSize(1300, 770);
        // The wanted size is 1360 x 912; the screen caps it at 0.95 of 1400 and 0.9 of 800.
        QTest::newRow("tall bars, small screen") << QSizeF(1280, 720) << QRect(0, 0, 1400, 800) << 1.0 << QSize(2, 152) << QSize(1330, 720);
    }

    void contentSize() {
        QFETCH(QSizeF, picture);
        QFETCH(QRect, visible);
        QFETCH(double, scale);
        QFETCH(QSize, chrome);
        QFETCH(QSize, expected);
        QCOMPARE(EditorWindowController::contentSize(picture, visible, scale, chrome), expected);
    }

    // The least window is 1040 x 520, wider for a tool bar that needs it, and
    // never larger than the screen's visible frame.
    void minimumSize_data() {
        QTest::addColumn<QRect>("visible");
        QTest::addColumn<int>("toolBar");
        QTest::addColumn<QSize>("expected");
        // The tool bar's 900 is under 1040, so the fixed least width holds.
        QTest::newRow("large screen") << QRect(0, 0, 2560, 1400) << 900 << QSize(1040, 520);
        QTest::newRow("wide tool bar") << QRect(0, 0, 1366, 740) << 1100 << QSize(1100, 520);
        // The tool bar raises the width to 1300 first and the screen then cuts it to 1280. In the
        // other order the window would be wider than the screen.
        QTest::newRow("tool bar wider than the screen") << QRect(0, 0, 1280, 700) << 1300 << QSize(1280, 520);
        QTest::newRow("small screen") << QRect(0, 0, 1000, 480) << 900 << QSize(1000, 480);
        // Only the size of the visible frame counts, not where it starts: 1024 is the cap although
        // the frame's right edge lies at 2390.
        QTest::newRow("offset frame") << QRect(1366, 28, 1024, 740) << 900 << QSize(1024, 520);
        // An empty rectangle means that no screen is known. It must not be taken as a cap, which
        // would shrink the least window to nothing.
        QTest::newRow("no screen") << QRect() << 900 << QSize(1040, 520);
    }
    void minimumSize() {
        QFETCH(QRect, visible);
        QFETCH(int, toolBar);
        QFETCH(QSize, expected);
        QCOMPARE(EditorWindowController::minimumSize(visible, toolBar), expected);
    }

    // A small picture opens at the default width, capped to the screen, and
    // wider only for a tool bar that needs it; never for the style bar.
    void openingSize_data() {
        QTest::addColumn<QRect>("visible");
        QTest::addColumn<int>("toolBar");
        QTest::addColumn<int>("width");
        QTest::newRow("laptop") << QRect(0, 0, 1366, 740) << 1024 << 1100;
        QTest::newRow("large screen") << QRect(0, 0, 2560, 1400) << 1024 << 1100;
        QTest::newRow("tool bar needs more") << QRect(0, 0, 1366, 740) << 1177 << 1177;
        QTest::newRow("narrow screen") << QRect(0, 0, 1100, 740) << 1024 << 1045;  // 0.95 of the screen
        // 0.95 of 1060 is 1007, under the least width of 1040, which still fits on the screen and
        // wins.
        QTest::newRow("least width beyond 0.95 of the screen") << QRect(0, 0, 1060, 740) << 1024 << 1040;
        // The least width is itself cut to the screen's 1000, so the window takes the full width
        // rather than 950.
        QTest::newRow("narrower than the least") << QRect(0, 0, 1000, 740) << 1024 << 1000;
    }
    void openingSize() {
        QFETCH(QRect, visible);
        QFETCH(int, toolBar);
        QFETCH(int, width);
        // The picture is small enough to leave the minimum in charge: 200 + 150 + 40 = 390 is
        // below the default height of 560.
        const QSize size = EditorWindowController::openingSize(QSizeF(300, 200), visible, 1, QSize(0, 150), toolBar);
        QCOMPARE(size.width(), width);
        // The rows are 740 or 1400 high, and 0.9 of either is more than 560, so the default height
        // is what is expected; the other term keeps the check right for a row with a lower screen.
        QCOMPARE(size.height(), std::min(560, int(0.9 * visible.height())));
    }

    // However full the style bar gets, it never makes the window wider: the
    // least width is that of the screen rule, and the least window on a screen
    // 1280 wide holds the tool bar whole and the style bar's row inside the
    // bar, with the rest in its More panel.
    void styleBarNeverWidensTheWindow() {
        const Annotation shape = mark(Annotation::Kind::rect, QPointF(10, 10), QPointF(60, 40));
        CaptureDoc doc = docFor(solid(300, 200), {shape});
        // A crop smaller than the picture brings the Reset Crop button. Together with the
        // selection and the cut-out tool chosen below, it fills the style bar after the window has
        // opened.
        doc.crop = QRectF(0, 0, 200, 150);
        auto* c = editors->present(fixture.model(doc, solid(300, 200)));
        QApplication::processEvents();
        c->model().setTool(Tool::cutout);
        c->model().select(shape.id);
        QApplication::processEvents();
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // The expected size is worked out from the tool bar's hint alone, so a style bar that fed
        // its own width into the window's minimum would make this differ.
        QCOMPARE(c->window()->minimumSize(),
                 EditorWindowController::minimumSize(screen, c->root()->toolBar()->sizeHint().width()));
        // The least window on a laptop screen 1280 wide.
        const QSize laptop =
            EditorWindowController::minimumSize(QRect(0, 0, 1280, 720), c->root()->toolBar()->sizeHint().width());
        // A tool bar needing 1280 or more would have its least width capped by the screen, and the
        // checks below that it is held whole would then rest on a wrong premise.
        QVERIFY(laptop.width() < 1280);
        c->window()->resize(laptop);
        QApplication::processEvents();
        // Qt doesn't let a resize go below a window's minimum, so a bar that had pushed the
        // minimum up would show here as a wider window.
        QCOMPARE(c->window()->width(), laptop.width());
        auto* style = qobject_cast<StyleBar*>(c->root()->styleBar());
        QVERIFY(style);
        QVERIFY(style->width() <= laptop.width());
        // Something must have been moved to the More panel, otherwise the row was not full and the
        // test would prove nothing about a crowded bar.
        QVERIFY(!style->shelved().isEmpty());
        QVERIFY(!style->moreButton()->isHidden());
        // The button's position is relative to its parent, so it is mapped to the window before
        // the test checks that the whole of it can be reached.
        QVERIFY(QRect(QPoint(0, 0), c->window()->size())
                    .contains(QRect(style->moreButton()->mapTo(c->window(), QPoint(0, 0)), style->moreButton()->size())));
        QLayout* row = c->root()->toolBar()->layout();
        for (int i = 0; i < row->count(); ++i) {
            QLayoutItem* item = row->itemAt(i);
            // Items of hidden widgets report themselves as empty and may keep stale geometry;
            // spacers are there to be squeezed. Neither says whether a control fits.
            if (item->isEmpty() || item->spacerItem()) continue;
            QVERIFY(item->geometry().width() >= item->sizeHint().width());
            QVERIFY(c->root()->toolBar()->rect().contains(item->geometry()));
        }
    }

    // At its narrowest, with every group of the style bar showing, the
    // window gives each control of both bars its full size inside the bar,
    // however bare the bar was when the window opened; what the style bar
    // can't hold waits in its More panel. An arrow brings the longest list of
    // quick styles; a rectangle brings Fill. (The test screen is narrower
    // than 1040: the window is taken to its least size on a screen 1280
    // wide.)
    void narrowestWindowHoldsBothBars_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("rectangle") << int(Annotation::Kind::rect);
        QTest::newRow("arrow") << int(Annotation::Kind::arrow);
    }

    void narrowestWindowHoldsBothBars() {
        QFETCH(int, kind);
        const Annotation shape = mark(Annotation::Kind(kind), QPointF(10, 10), QPointF(60, 40));
        CaptureDoc doc = docFor(solid(300, 200), {shape});
        doc.crop = QRectF(0, 0, 200, 150);
        auto* c = editors->present(fixture.model(doc, solid(300, 200)));
        QApplication::processEvents();
        // The selection brings its width, chips and the arrange group; the
        // cut-out tool its two pickers; the crop Reset Crop.
        c->model().setTool(Tool::cutout);
        // The window was opened with nothing selected, so these groups arrive in a bar that was
        // laid out without them. The resize below then has to make room for them as they are now.
        c->model().select(shape.id);
        const QSize narrowest =
            EditorWindowController::minimumSize(QRect(0, 0, 1280, 720), c->root()->toolBar()->sizeHint().width());
        c->window()->resize(narrowest);
        QApplication::processEvents();
        QCOMPARE(c->window()->width(), narrowest.width());
        QWidget* tools = c->root()->toolBar();
        QWidget* style = c->root()->styleBar();
        for (QWidget* bar : {tools, style}) {
            QVERIFY(bar->width() <= c->window()->width());
            QLayout* row = bar->layout();
            int shown = 0;
            for (int i = 0; i < row->count(); ++i) {
                QLayoutItem* item = row->itemAt(i);
                if (item->isEmpty() || item->spacerItem()) continue;
                ++shown;
                const QRect at = item->geometry();
                QVERIFY2(at.width() >= item->sizeHint().width(),
                         qPrintable(QStringLiteral("item %1 of %2 squeezed").arg(i).arg(bar->objectName())));
                QVERIFY2(bar->rect().contains(at), qPrintable(QStringLiteral("item %1 cut").arg(i)));
            }
            // Keeps the loop from passing on a row whose items were all skipped.
            QVERIFY(shown > 4);
        }
        // Every group the selection and the tool bring is in the row or in More.
        auto* bar = qobject_cast<StyleBar*>(style);
        QVERIFY(bar);
        const QList<QWidget*> groups{bar->widthGroup(), bar->fillBox(),      bar->arrangeGroup(), bar->cutGroup(),
                                     bar->resetCropButton(), bar->rotateButton(), bar->chips()};
        int wanted = 0;
        for (QWidget* g : groups) {
            if (g->isHidden()) continue;  // Fill, for an arrow
            ++wanted;
            // A group in the closed More panel is not hidden itself, yet isVisible is false
            // because its parent isn't showing. Such a group must be in the shelved list; one that
            // is neither visible nor shelved has been lost.
            QVERIFY(g->isVisible() || bar->shelved().contains(g));
        }
        // Fill is the group an arrow goes without, which leaves six of the seven; a rectangle has
        // them all. A lower count means that the selection or the tool didn't bring its groups.
        QVERIFY(wanted >= 6);
    }

    // Copy and Share in the tool bar finish the word being typed first.
    void toolBarCommandsFinishTypedText_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("copy") << QStringLiteral("copy");
        QTest::newRow("share") << QStringLiteral("share");
    }

    void toolBarCommandsFinishTypedText() {
        QFETCH(QString, command);
        Annotation text = mark(Annotation::Kind::text, QPointF(10, 10));
        text.text = QStringLiteral("old");
        // Goes through the library, unlike openWindow, so that there is a stored record whose text
        // can be compared after Share.
        const std::optional<CaptureDoc> doc =
            fixture.library->add(solid(200, 100), QStringLiteral("Files"), QStringLiteral("Window"),
                                 QStringLiteral("Area"), {text});
        QVERIFY(doc);
        auto* c = editors->present(fixture.model(*doc, solid(200, 100)));
        QApplication::processEvents();
        c->canvas()->beginEditing(text.id);
        c->canvas()->textField()->setText(QStringLiteral("typed"));
        auto* bar = qobject_cast<ToolBar*>(c->root()->toolBar());
        QVERIFY(bar);
        // Cleared so that a picture left by an earlier row can't pass for the one copied now.
        QGuiApplication::clipboard()->clear();
        if (command == QStringLiteral("copy")) bar->copyButton()->click();
        else bar->shareButton()->click();
        // The click has to end the editing before it returns: the field is gone and, as checked
        // next, its text is already in the document that gets copied or shared.
        QVERIFY(!c->canvas()->textField());
        // value(0) gives a default annotation when the list is empty, so a lost mark shows up as a
        // failed comparison rather than an access out of range.
        QCOMPARE(c->model().doc().annotations.value(0).text, QStringLiteral("typed"));
        if (command == QStringLiteral("copy")) {
            const std::optional<QImage> finished =
                Renderer::flatten(c->model().base(), c->model().doc(), c->model().pixelated(), true);
            QVERIFY(finished);
            // Both pictures are brought to one format, since the clipboard may hand back another
            // than the renderer made and the comparison would then fail on identical pixels.
            QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_ARGB32),
                     finished->convertToFormat(QImage::Format_ARGB32));
        } else {
            const std::optional<CaptureDoc> stored = fixture.library->doc(doc->id);
            QVERIFY(stored);
            QCOMPARE(stored->annotations.value(0).text, QStringLiteral("typed"));
            // An open menu would stay up into the next row and could hold on to input there.
            if (ShareMenu* menu = bar->shareButton()->menu()) menu->close();
        }
    }

    // The rows pin one rule: take 40 off each side of the viewport, divide by the picture, use the
    // smaller of the two ratios, limit it to maxMag and don't go under 0.05. A picture without an
    // area has no fit at all.
    void fitMagnification_data() {
        QTest::addColumn<QSizeF>("viewport");
        QTest::addColumn<QSizeF>("picture");
        QTest::addColumn<double>("maxMag");
        QTest::addColumn<double>("expected");  // -1: nothing
        QTest::newRow("a small picture is not enlarged by the first fit") << QSizeF(1000, 600) << QSizeF(100, 50) << 1.0 << 1.0;
        QTest::newRow("at scale 2 the first fit is 0.5") << QSizeF(1000, 600) << QSizeF(100, 50) << 0.5 << 0.5;
        // The ratios are 960 / 100 = 9.6 and 560 / 50 = 11.2, so the limit of 8 decides.
        QTest::newRow("Fit may enlarge up to 8") << QSizeF(1000, 600) << QSizeF(100, 50) << 8.0 << 8.0;
        // The width is the tighter side: 960 / 480 = 2, against 560 / 100 = 5.6 for the height.
        QTest::newRow("Fit enlarges to the viewport") << QSizeF(1000, 600) << QSizeF(480, 100) << 8.0 << 2.0;
        QTest::newRow("a large picture leaves 40 points") << QSizeF(1040, 540) << QSizeF(2000, 1000) << 1.0 << 0.5;
        // 60 / 100000 is 0.0006, which is raised to the floor, so a picture this wide stays larger
        // than the viewport.
        QTest::newRow("never below 0.05") << QSizeF(100, 100) << QSizeF(100000, 100) << 1.0 << 0.05;
        QTest::newRow("an empty picture") << QSizeF(100, 100) << QSizeF(0, 100) << 1.0 << -1.0;
    }

    void fitMagnification() {
        QFETCH(QSizeF, viewport);
        QFETCH(QSizeF, picture);
        QFETCH(double, maxMag);
        QFETCH(double, expected);
        QCOMPARE(EditorWindowController::fitMagnification(viewport, picture, maxMag).value_or(-1), expected);
    }

    void statusTexts() {
        // A fraction of a pixel is dropped, not rounded: 300.9 reads 300. The zoom does round, and
        // a half goes up: 12.5 reads 13%.
        QCOMPARE(StatusBar::sizeText(QSizeF(300.9, 200)), QStringLiteral("300 × 200 px"));
        QCOMPARE(StatusBar::zoomText(0.5), QStringLiteral("50%"));
        QCOMPARE(StatusBar::zoomText(0.125), QStringLiteral("13%"));
        QCOMPARE(StatusBar::zoomText(1), QStringLiteral("100%"));
        QCOMPARE(StatusBar::hint(Tool::select, false, false),
                 QStringLiteral("Click to select · drag to move · Backspace to delete"));
        QCOMPARE(StatusBar::hint(Tool::line, false, false), QStringLiteral("Drag · Shift snaps to 45°"));
        QCOMPARE(StatusBar::hint(Tool::magnify, false, false), QStringLiteral("Drag · Shift for a square"));
        QCOMPARE(StatusBar::hint(Tool::stamp, false, false), QStringLiteral("Click to drop a stamp · drag to size it"));
        for (Tool t : Tools::allCases()) QVERIFY(!StatusBar::hint(t, false, false).isEmpty());
    }

    // The status bar follows the document, the tool, the cut direction, the
    // text scan and the zoom.
    void statusBarFollowsTheModel() {
        CaptureDoc doc = docFor(solid(1280, 720));
        // The quarter turn swaps the sides, so the label must show the picture as it is seen, 720
        // × 1280, and not as it is stored.
        doc.orientation = Orientation{1, false};
        auto model = fixture.model(doc, solid(1280, 720));
        StatusBar bar(*model, {}, {});
        QCOMPARE(bar.sizeLabel()->text(), QStringLiteral("720 × 1280 px"));
        QVERIFY(bar.sourceLabel()->isHidden());
        model->crop(QRectF(10, 10, 300, 200));
        // The crop is given in the turned picture, so its 300 by 200 is shown without swapping the
        // sides.
        QCOMPARE(bar.sizeLabel()->text(), QStringLiteral("300 × 200 px"));

        model->setTool(Tool::cutout);
        model->view().setCutVertical(false);
        QCOMPARE(bar.hintLabel()->text(), QStringLiteral("Drag across the rows to remove"));
        model->view().setCutVertical(true);
        QCOMPARE(bar.hintLabel()->text(), QStringLiteral("Drag across the columns to remove"));
        model->setTool(Tool::editText);
        // No value means that the text is still being read; an empty list, set further down, means
        // that reading is over and found nothing. The hint differs between the two, so they must
        // not be merged.
        model->textLines().setLines(std::nullopt);
        QCOMPARE(bar.hintLabel()->text(), QStringLiteral("Reading the text in the picture…"));
        model->textLines().setLines(QList<TextLine>{});
        QCOMPARE(bar.hintLabel()->text(), QStringLiteral("Click any text in the picture to retype it"));
        model->view().setZoom(0.125);
        QCOMPARE(bar.zoomLabel()->text(), QStringLiteral("13%"));
    }

    void windowLayoutAndZoom() {
        EditorWindowController* c = openWindow(solid(120, 80), {}, QStringLiteral("Web Browser"));
        QVERIFY(c->window()->isVisible());
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        // On a small screen the capped content size can fall below the window's least size, and
        // the least size then wins.
        QCOMPARE(c->window()->size(), EditorWindowController::contentSize(QSizeF(120, 80), screen, 1, c->chromeSize())
                                          .expandedTo(c->window()->minimumSize()));
        QCOMPARE(c->window()->windowTitle(), QStringLiteral("Web Browser"));
        StatusBar* bar = c->root()->statusBar();
        QCOMPARE(bar->sourceLabel()->text(), QStringLiteral("From Web Browser"));
        QVERIFY(!bar->sourceLabel()->isHidden());
        // The first fit shows a small picture at 100 %, centred.
        QCOMPARE(c->model().view().zoom(), 1.0);
        QCOMPARE(bar->zoomLabel()->text(), QStringLiteral("100%"));
        const QRect placed = c->canvas()->geometry();
        const QSize viewport = c->scroll()->viewport()->size();
        // One pixel of slack covers the halves lost when an odd size is divided and when QRect
        // rounds its centre.
        QVERIFY(std::abs(placed.center().x() - viewport.width() / 2) <= 1);
        QVERIFY(std::abs(placed.center().y() - viewport.height() / 2) <= 1);

        // The argument is the largest zoom allowed. With 8 the picture may grow to fill the
        // viewport, where the first fit stopped at 1.
        c->zoomToFit(8);
        const double fit = c->model().view().zoom();
        QVERIFY(fit > 4);
        // The canvas rounds up so that the last partial pixel has room. The small amount taken off
        // first keeps floating-point noise from adding one: 600.0000001 must give 600, not 601.
        QCOMPARE(c->canvas()->width(), int(std::ceil(120 * fit - 1e-6)));
        c->zoomActual();
        QCOMPARE(c->model().view().zoom(), 1.0);

        // Bars are placed into their slots when they arrive.
        auto* bar1 = new QWidget;
        // The root becomes the parent of the new bar, so the bar is deleted along with the window.
        c->root()->setToolBar(bar1);
        QCOMPARE(c->root()->toolBar(), bar1);
        QCOMPARE(bar1->parentWidget(), c->root());
    }

    void largePictureFitsWithMargins() {
        EditorWindowController* c = openWindow(solid(6000, 4000));
        const QSize content = c->window()->size();
        QVERIFY(content.width() <= 1920 && content.height() <= 1080);
        // The viewport's size as it would be without scroll bars, which is the space the fit has
        // to use: 40 comes off each side and the tighter of the two ratios wins.
        const QSizeF view = c->scroll()->maximumViewportSize();
        const double m = c->canvas()->magnification();
        QCOMPARE(m, std::min((view.width() - 40) / 6000, (view.height() - 40) / 4000));
    }

    void oneWindowPerDocument() {
        EditorWindowController* c = openWindow(solid(50, 50));
        const QUuid id = c->model().doc().id;
        CaptureDoc again = c->model().doc();
        // A second model for the same id opens no window: the caller gets the controller that is
        // already there, with the model it had.
        EditorWindowController* second = editors->present(fixture.model(again, solid(50, 50)));
        QCOMPARE(second, c);
        editors->show(id);
        QCOMPARE(editors->open().size(), 1);
        editors->show(QUuid::createUuid());  // not in the library: nothing
        QCOMPARE(editors->open().size(), 1);

        QPointer<EditorWindowController> gone(c);
        c->window()->close();
        QVERIFY(editors->open().isEmpty());
        // Closing takes the window out of the registry at once, but the controller is only marked
        // for deletion. It goes when this event is delivered, so pointers to it last until then
        // and no longer.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!gone);
    }

    // A closed editor leaves nothing behind: its window, canvas, model and
    // undo stack go with it, and once the last editor has closed the pictures
    // kept for painting go too.
    void closedEditorsLeaveNothingBehind() {
        EditorWindowController* a = openWindow(solid(50, 50));
        EditorWindowController* b = openWindow(solid(60, 50));
        const QPointer<QWidget> windowA = a->window(), canvasA = a->canvas(), windowB = b->window();
        const QPointer<EditorModel> modelA = &a->model(), modelB = &b->model();
        const QPointer<QUndoStack> undoA = &a->model().undo();
        const QString kept = QStringLiteral("painted while the editors were open");
        // Stands for pixmaps cached while painting. The key is used by nothing else, so finding it
        // later means that the cache was not emptied.
        QVERIFY(QPixmapCache::insert(kept, QPixmap(8, 8)));

        a->window()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!windowA);
        QVERIFY(!canvasA);
        QVERIFY(!modelA);
        QVERIFY(!undoA);
        // The closed editor's stack has left the shared undo group while the other editor's stays,
        // so closing one window doesn't touch the undo of another.
        QCOMPARE(EditorUndo::group().stacks().size(), 1);
        QVERIFY(modelB);

        b->window()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!windowB);
        QVERIFY(!modelB);
        QVERIFY(EditorUndo::group().stacks().isEmpty());
        QPixmap found;
        // Waits with the event loop running, because the cache need not be empty the moment the
        // last editor is gone.
        QTRY_VERIFY(!QPixmapCache::find(kept, &found));
    }

    void undoGroupFollowsTheActiveWindow() {
        EditorWindowController* a = openWindow(solid(50, 50));
        QCOMPARE(EditorUndo::group().activeStack(), &a->model().undo());
        EditorWindowController* b = openWindow(solid(60, 50));
        QCOMPARE(EditorUndo::group().activeStack(), &b->model().undo());
        a->window()->activateWindow();
        // Activating a window goes through the window system and takes effect later, so the stack
        // is waited for. After opening a window above, it was already the active one.
        QTRY_COMPARE(EditorUndo::group().activeStack(), &a->model().undo());
        QCOMPARE(EditorUndo::group().stacks().size(), 2);
    }

    void saveSaysSoOnlyWhenItSaved() {
        EditorWindowController* c = openWindow(solid(50, 50));
        QStringList told;
        QObject listening;
        // The connection ends with its context object, which is declared after the list and so
        // destroyed before it. The lambda can't write to a list that is gone, even though the
        // window lives on until cleanup.
        connect(&c->model(), &EditorModel::messageShown, &listening, [&](const QString& text) { told << text; });
        c->saveDocument();
        QTRY_COMPARE(told, QStringList{QStringLiteral("Saved to library")});  // once it is written
        QVERIFY(fixture.library->doc(c->model().doc().id));
        breakLibrary();
        told.clear();
        c->saveDocument();
        QTRY_COMPARE(told, QStringList{QStringLiteral("Couldn't save the capture")});
        QVERIFY(!told.contains(QStringLiteral("Saved to library")));
    }

    // A window whose last save failed stays open once and says so; a second
    // close ends it.
    void closeAfterAFailedSave() {
        EditorWindowController* c = openWindow(solid(50, 50));
        QStringList told;
        QObject listening;
        connect(&c->model(), &EditorModel::messageShown, &listening, [&](const QString& text) { told << text; });
        breakLibrary();
        // True says only that the save was handed over. The failure comes later as a message, and
        // it has to be waited for here, since the refusal to close depends on it having arrived.
        QVERIFY(c->model().saveNow());
        QTRY_COMPARE(told, QStringList{QStringLiteral("Couldn't save the capture")});
        QVERIFY(!c->window()->close());
        QCOMPARE(editors->open().size(), 1);
        // The refused close adds one message of its own, the one telling the user how to close
        // anyway.
        QCOMPARE(told.size(), 2);
        QVERIFY(told.last().contains(QStringLiteral("Close the window again")));
        QVERIFY(c->window()->close());
        QVERIFY(editors->open().isEmpty());
    }

    // A slow disk: closing hands the last save over and returns while the
    // disk still holds its write; opening the capture again meanwhile shows
    // the edit, and once the disk is done the record holds it.
    void closingDoesNotWaitForTheDisk() {
        const QImage picture = solid(64, 48);
        EditorWindowController* c = openWindow(picture);
        const QUuid id = c->model().doc().id;
        // The picture file is put in place by hand because show, further down, opens the capture
        // from its id alone and needs a picture to load.
        QVERIFY(Files::writeAtomically(fixture.library->folder() + QLatin1Char('/') + uuidText(id) +
                                           QStringLiteral(".png"),
                                       *Files::encodePng(picture)));
        const QString record = uuidText(id) + QStringLiteral(".json");
        QSemaphore reached, released;
        std::atomic<bool> holding{true};
        Files::setSyncHook([&](const QString& path) {
            // exchange gives true once, so just the first write of this record is held. Other
            // files, and later writes of the same record, pass straight through. The flag is
            // atomic because the hook runs on the thread that saves.
            if (!path.endsWith(QLatin1Char('/') + record) || !holding.exchange(false)) return;
            reached.release();
            released.tryAcquire(1, 120000);  // never for ever, whatever happens
        });
        // The order matters: the held write is let go first, or finishSaves would wait for it, and
        // the hook is removed once no save can be inside it. The guard is declared after the
        // semaphores the hook uses, so it runs before they are destroyed, also when a check fails
        // early. A release too many does no harm.
        const auto unhook = qScopeGuard([&] {
            released.release();
            fixture.library->finishSaves();
            Files::setSyncHook({});
        });
        c->model().addMarks({mark(Annotation::Kind::rect, QPointF(5, 5), QPointF(30, 30))});

        QVERIFY(c->window()->close());
        QVERIFY(editors->open().isEmpty());
        QVERIFY(reached.tryAcquire(1, 60000));  // the record's write is under way, held by the disk
        QVERIFY(fixture.library->savePending(id));
        const std::optional<CaptureDoc> onDisk = storedRecord(*fixture.library, id);
        // Either no record has been written yet or it is the one from before the edit. Both show
        // that close returned ahead of the disk.
        QVERIFY(!onDisk || onDisk->annotations.isEmpty());

        // Opened again before the disk is done: the edit is there.
        editors->show(id);
        QVERIFY(editors->open().value(id));
        // The disk can't have supplied this mark, as its write is still held; the library has to
        // answer from the save it is waiting on.
        QCOMPARE(editors->open().value(id)->model().doc().annotations.size(), 1);

        released.release();
        QTRY_VERIFY_WITH_TIMEOUT(!fixture.library->savePending(id), 60000);
        QCOMPARE(storedRecord(*fixture.library, id)->annotations.size(), 1);
        // The thumbnail is part of the same save, so it must be there once the save no longer
        // counts as pending.
        QVERIFY(QFile::exists(fixture.library->folder() + QLatin1Char('/') + uuidText(id) + QStringLiteral("-thumb.png")));
    }

    // Quitting with a save still held by a slow disk: closing every editor
    // returns only once the edit is on disk.
    void quittingWaitsForTheSavesHandedOver() {
        EditorWindowController* c = openWindow(solid(64, 48));
        const QUuid id = c->model().doc().id;
        const QString record = uuidText(id) + QStringLiteral(".json");
        QSemaphore reached, released;
        std::atomic<bool> holding{true};
        Files::setSyncHook([&](const QString& path) {
            if (!path.endsWith(QLatin1Char('/') + record) || !holding.exchange(false)) return;
            reached.release();
            released.tryAcquire(1, 120000);
        });
        // The disk is let go only once the write is held.
        std::unique_ptr<QThread> disk(QThread::create([&] {
            if (reached.tryAcquire(1, 120000)) released.release();
        }));
        disk->start();
        const auto unhook = qScopeGuard([&] {
            released.release();
            // The thread must have ended before its QThread is destroyed, which happens after this
            // guard has run. The release above it frees the held write, and finishSaves can then
            // return.
            disk->wait();
            fixture.library->finishSaves();
            Files::setSyncHook({});
        });
        c->model().addMarks({mark(Annotation::Kind::rect, QPointF(5, 5), QPointF(30, 30))});
        QVERIFY(editors->closeAll());
        // Checked at once and without an event loop, so only waiting inside closeAll can have
        // finished the save.
        QVERIFY(!fixture.library->savePending(id));
        QVERIFY(storedRecord(*fixture.library, id));
        QCOMPARE(storedRecord(*fixture.library, id)->annotations.size(), 1);
    }

    // Closing while a text is typed keeps the text and saves it.
    void closeCommitsTypedText() {
        Annotation text = mark(Annotation::Kind::text, QPointF(10, 10));
        text.text = QStringLiteral("old");
        EditorWindowController* c = openWindow(solid(200, 100), {text});
        const QUuid id = c->model().doc().id;
        c->canvas()->beginEditing(text.id);
        c->canvas()->textField()->setText(QStringLiteral("typed"));
        // closeAll both ends the typing and waits for the save, so the stored document can be read
        // on the next line without polling.
        QVERIFY(editors->closeAll());
        const std::optional<CaptureDoc> stored = fixture.library->doc(id);
        QVERIFY(stored);
        QCOMPARE(stored->annotations.value(0).text, QStringLiteral("typed"));
    }

    // The window puts its model's messages on screen; a model on its own
    // only announces them, so that it runs without a screen.
    void messagesReachTheScreenThroughTheWindow() {
        const QImage picture = solid(30, 30);
        std::unique_ptr<EditorModel> alone = fixture.model(docFor(picture), picture);
        // A panel may still be around from an earlier test, so the test compares against whatever
        // is there now instead of expecting none.
        const QPointer<QWidget> before = HUD::panel();
        QSignalSpy announced(alone.get(), &EditorModel::messageShown);
        alone->tell(QStringLiteral("Alone"), QStringLiteral("checkmark"), 5);
        QCOMPARE(announced.size(), 1);
        // The signal passes on all three arguments of tell, the last being how long to show the
        // message; the window relies on that, having nothing else to go by.
        QCOMPARE(announced.first().at(2).toDouble(), 5.0);
        QCOMPARE(HUD::panel(), before.data());

        EditorWindowController* c = openWindow(solid(50, 50));
        c->model().tell(QStringLiteral("Shown"), QStringLiteral("checkmark"), 5);
        const QPointer<QWidget> shown = HUD::panel();
        QVERIFY(shown && shown != before);
        QVERIFY(shown->isVisible());
        c->saveDocument();
        // Asks for a different panel, not just the end of the old one: without the first
        // condition, the old one timing out would be enough to pass.
        QTRY_VERIFY(HUD::panel() && HUD::panel() != shown);
    }

    // Export asks with the desktop's save panel on the window, unless the
    // model came with dialogs of its own.
    void exportAsksWithTheSavePanel_data() {
        QTest::addColumn<bool>("ownDialogs");
        QTest::newRow("the desktop's panel") << false;
        QTest::newRow("the model's own dialogs") << true;
    }
    void exportAsksWithTheSavePanel() {
        QFETCH(bool, ownDialogs);
        const QImage picture = solid(60, 30);
        std::unique_ptr<EditorModel> model = fixture.model(docFor(picture), picture);
        FakeDialogs dialogs;
        EditorWindowController* c = editors->present(std::move(model));
        if (ownDialogs) c->setExportDialogs(&dialogs);
        QVERIFY(c->exportDialogs());
        c->window()->show();
        // Returns while the desktop's panel is still open, which is why the panel can be looked
        // for as a child of the window and examined below.
        c->exportImage();
        auto* panel = c->window()->findChild<QFileDialog*>();
        QCOMPARE(dialogs.asked, ownDialogs ? 1 : 0);
        QCOMPARE(panel != nullptr, !ownDialogs);
        if (!panel) return;
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->windowModality(), Qt::WindowModal);
        QVERIFY(panel->findChild<QWidget*>(QStringLiteral("savePanelAccessory")));
        // Dismissed so that no modal panel is left over the window when cleanup closes it.
        panel->reject();
    }

    void exportAndPrint() {
        EditorWindowController* c = openWindow(solid(70, 40));
        FakeDialogs dialogs;
        c->setExportDialogs(&dialogs);
        c->exportImage();
        QCOMPARE(dialogs.asked, 1);
        QCOMPARE(dialogs.window, c->window());

        QList<QImage> printed;
        QWidget* printedFor = nullptr;
        bool printBlocks = false;
        // The print dialog is replaced for the whole program, so the replacement is taken out
        // again right after printing. It writes to local variables and must not be called once
        // this test has returned.
        Printing::setDialogs({.print = [&](const QList<QImage>& pictures, QWidget* window, bool blocks) {
                                  printed = pictures;
                                  printedFor = window;
                                  printBlocks = blocks;
                              },
                              .chooseFile = {}});
        c->printDocument();
        Printing::setDialogs({});
        QCOMPARE(printedFor, c->window());
        QVERIFY(printBlocks);
        QCOMPARE(printed.size(), 1);
        // The picture is passed on at its own size, without page margins or scaling.
        QCOMPARE(printed.first().size(), QSize(70, 40));
    }

    void cancelWritesNothingAndAFailedWriteNeverSaysSaved() {
        EditorWindowController* c = openWindow(solid(40, 30));
        FakeDialogs dialogs;
        c->setExportDialogs(&dialogs);
        QSignalSpy messages(&c->model(), &EditorModel::messageShown);
        dialogs.answer.reset();
        c->exportImage();
        QCOMPARE(dialogs.asked, 1);
        QCOMPARE(messages.count(), 0);

        // The parent folder doesn't exist, so the write is bound to fail after the panel has been
        // answered.
        const QString path = fixture.dir.filePath(QStringLiteral("missing-folder/out.png"));
        dialogs.answer = SavePanel::Answer{path, 0};
        c->exportImage();
        QVERIFY(!QFile::exists(path));
        // Exactly one message: the failure is reported once, with the file's name and without its
        // folder, and no success message comes before it.
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().toString(), QStringLiteral("Couldn't save out.png"));
        QCOMPARE(messages.first().at(1).toString(), QStringLiteral("exclamationmark.triangle.fill"));
    }
};

// The test class is declared in a .cpp file, so the generated meta-object code has to be included
// below it; without that, Q_OBJECT leaves undefined symbols at link time.
QTEST_MAIN(EditorWindowTest)
#include "EditorWindowTest.moc"

// The tool bar: one button per tool in its groups, the current tool marked
// whoever changed it, the command buttons, Copy and Share, and the assistant
// button that waits for its panel.

#include "support/BarsFixture.h"
#include "common/ChildProcess.h"

#include "editor/bars/AIButton.h"
#include "editor/popovers/BackgroundPanel.h"
#include "editor/controls/BarControls.h"
#include "editor/popovers/RedactPanel.h"
#include "editor/bars/ShareMenu.h"
#include "platform/widgets/HUD.h"
#include "editor/popovers/SimplifyPopover.h"
#include "editor/bars/ToolBar.h"
#include "editor/EditorPanels.h"
#include "model/Renderer.h"

#include <QClipboard>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QMimeData>
#include <QSignalSpy>

using namespace pictova;
using namespace pictova::testing;

// Builds a ToolBar over a fixture model in each test and reads the outcome from the model, the
// clipboard, a signal spy or the widgets themselves. Buttons are pressed in code with click() and
// menu entries with trigger(), so most outcomes can be read on the next line; only saving, opening
// and popovers need a wait. The tests that expect a shared file take their model from fx.stored,
// the others from fx.model. The bar takes the model by reference, so the model is declared first
// and outlives it.
class ToolBarTest : public QObject {
    Q_OBJECT

    BarsFixture fx;

private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row, so rows don't
    // see one another's documents.
    void init() { fx.reset(); }
    // The launcher is set on the class, not on a menu, and a test's launcher captures that test's
    // locals by reference. Clearing it here, which happens even after a failed check, keeps a
    // later test from writing to locals that are gone.
    void cleanup() { ShareMenu::setLauncher({}); }

    // A bar made without the maker of one of its panels' buttons stops the
    // program, in every build, rather than at the first click.
    void aMissingPanelButtonIsRefused_data() {
        QTest::addColumn<QString>("member");
        // The same text names the row and is the member that the refusal is expected to mention.
        for (const char* member : {"panels.simplify", "panels.background", "panels.redact"})
            QTest::newRow(member) << QString::fromLatin1(member);
    }
    void aMissingPanelButtonIsRefused() {
        QFETCH(QString, member);
        // Only the child process goes on to build the bar, because the expected outcome ends the
        // process that tries it.
        if (!inChild()) return expectRefused(QStringLiteral("ToolBar"), member);
        // Starting from the full set and emptying one maker leaves just that member to blame for
        // the refusal.
        ToolBar::Panels panels = EditorPanels::toolBar();
        if (member == QLatin1String("panels.simplify")) panels.simplify = {};
        if (member == QLatin1String("panels.background")) panels.background = {};
        if (member == QLatin1String("panels.redact")) panels.redact = {};
        auto m = fx.model(docFor(solid(80, 60)), solid(80, 60));
        ToolBar bar(*m, panels);
    }

    void everyToolOnceInItsGroup() {
        auto m = fx.model(docFor(solid(80, 60)), solid(80, 60));
        ToolBar bar(*m, EditorPanels::toolBar());
        QSet<Tool> seen;
        for (const QList<Tool>& group : ToolBar::standardGroups())
            for (Tool t : group) {
                // Refusing repeats here makes the size checked below equal to the number of
                // entries across the groups.
                QVERIFY(!seen.contains(t));
                seen.insert(t);
            }
        QCOMPARE(seen.size(), 21);
        // Pen before highlighter, unlike the tools' own order.
        QCOMPARE(ToolBar::standardGroups()[1],
                 (QList<Tool>{Tool::arrow, Tool::line, Tool::rect, Tool::ellipse, Tool::pen, Tool::highlight}));
        // A divider after every group but the last, at the group's end.
        QList<BarDivider*> dividers = bar.findChildren<BarDivider*>();
        // Four dividers stand between five groups; the loop below reads group g + 1, up to index
        // 4.
        QCOMPARE(dividers.size(), 4);
        // Positions are final only once the layout has run, so the bar is sized, shown and exposed
        // before any geometry is read. The generous width leaves spare room between the tools and
        // the commands.
        bar.resize(1600, 44);
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar, pictova::testing::kStateWaitMs));
        for (int g = 0; g < 4; ++g) {
            // QRect::right() is the last column inside the button, so the strict comparisons below
            // mean that the divider shares no column with either neighbour.
            const int lastOfGroup = bar.toolButton(ToolBar::standardGroups()[g].last())->geometry().right();
            const int firstOfNext = bar.toolButton(ToolBar::standardGroups()[g + 1].first())->geometry().left();
            QVERIFY(std::any_of(dividers.begin(), dividers.end(), [&](BarDivider* d) {
                return d->geometry().left() > lastOfGroup && d->geometry().right() < firstOfNext;
            }));
        }
        // The commands stand at the right end, in order.
        const QList<QWidget*> commands{bar.aiButton(), bar.simplifyButton(), bar.backgroundButton(),
                                       bar.redactButton(), bar.grabTextButton(), bar.copyButton(),
                                       bar.shareButton(), bar.exportButton()};
        for (int i = 1; i < commands.size(); ++i) QVERIFY(commands[i - 1]->x() < commands[i]->x());
        // The distance is taken between left edges, so the width of the Edit Text button counts
        // towards the 100 pixels.
        QVERIFY(commands.first()->x() > bar.toolButton(Tool::editText)->x() + 100);
    }

    // A second press on Simplify, Remove Background or Smart Redact leaves
    // its open popover as it is; a click elsewhere still closes it.
    void commandPopoversOnlyOpen_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("Simplify") << QStringLiteral("Simplify");
        QTest::newRow("Remove Background") << QStringLiteral("Remove Background");
        QTest::newRow("Smart Redact") << QStringLiteral("Smart Redact");
    }

    void commandPopoversOnlyOpen() {
        QFETCH(QString, command);
        auto m = fx.model(docFor(solid(80, 60)), solid(80, 60));
        ToolBar bar(*m, EditorPanels::toolBar());
        bar.resize(bar.sizeHint());
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar, pictova::testing::kStateWaitMs));
        PopoverButton* button = nullptr;
        // The button is found by its visible label, which is the row's text. No match leaves the
        // pointer null, and the test stops before using it.
        for (PopoverButton* b : bar.findChildren<PopoverButton*>())
            if (b->text() == command) button = b;
        QVERIFY(button);
        button->click();
        Popover* popover = button->popover();
        QVERIFY(popover && popover->isVisible());
        clickAnchor(popover);
        settle();
        QVERIFY(button->shown());
        // Comparing the pointer too catches a popover that was closed and replaced by a new one,
        // which visibility alone would accept.
        QCOMPARE(button->popover(), popover);
        QVERIFY(popover->isVisible());
        clickOutside(popover);
        settle();
        // Only the button is asked now; the old popover pointer is not used after the close.
        QVERIFY(!button->shown());
    }

    void helpTexts_data() {
        QTest::addColumn<int>("tool");
        QTest::addColumn<QString>("help");
        QTest::newRow("arrow") << int(Tool::arrow) << QStringLiteral("Arrow (A)");
        QTest::newRow("cut out") << int(Tool::cutout) << QStringLiteral("Cut Out (X)");
        QTest::newRow("edit text") << int(Tool::editText) << QStringLiteral("Edit Text in Picture (Y)");
    }
    void helpTexts() {
        // The tool travels through the table as an int and is cast back to Tool for the lookup.
        QFETCH(int, tool);
        QFETCH(QString, help);
        auto m = fx.model(docFor(solid(80, 60)), solid(80, 60));
        ToolBar bar(*m, EditorPanels::toolBar());
        QCOMPARE(bar.toolButton(Tool(tool))->toolTip(), help);
        QCOMPARE(bar.copyButton()->toolTip(), QStringLiteral("Copy the finished picture (Ctrl+C)"));
        QCOMPARE(bar.exportButton()->toolTip(), QStringLiteral("Save as PNG, JPEG or PDF (Ctrl+Shift+S)"));
        QCOMPARE(bar.grabTextButton()->toolTip(), QStringLiteral("Copy the text in this picture"));
    }

    // The mark moves at once, whether the bar or someone else changed the tool.
    void currentToolFollowsTheModel() {
        auto m = fx.model(docFor(solid(80, 60)), solid(80, 60));
        ToolBar bar(*m, EditorPanels::toolBar());
        // A new bar has to mark the model's tool from the start, before any change is announced.
        QVERIFY(bar.toolButton(m->tool())->isCurrent());
        bar.toolButton(Tool::ellipse)->click();
        QCOMPARE(m->tool(), Tool::ellipse);
        m->setTool(Tool::blur);  // a key on the canvas
        // No event loop runs between the change and this check, so the mark has to move
        // synchronously. Going through every tool also proves that the ellipse button lost its
        // mark.
        for (Tool t : Tools::allCases()) QCOMPARE(bar.toolButton(t)->isCurrent(), t == Tool::blur);
    }

    void assistantButtonWaitsForItsPanel() {
        auto m = fx.model(docFor(solid(80, 60)), solid(80, 60));
        {
            // Without the third constructor argument the assistant button is disabled, yet it
            // still explains itself in its tooltip.
            ToolBar bar(*m, EditorPanels::toolBar());
            QVERIFY(!bar.aiButton()->isEnabled());
            QCOMPARE(bar.aiButton()->toolTip(), QStringLiteral("Ask for marks, describe the picture, or translate its labels"));
        }
        EditorModel* given = nullptr;
        QWidget* anchor = nullptr;
        // The callback writes to the locals above during click(), so both can be compared straight
        // afterwards.
        ToolBar bar(*m, EditorPanels::toolBar(), [&](EditorModel& model, QWidget* at) {
            given = &model;
            anchor = at;
        });
        QVERIFY(bar.aiButton()->isEnabled());
        bar.aiButton()->click();
        QCOMPARE(given, m.get());
        // QCOMPARE wants the same type on both sides, hence the cast to QWidget*.
        QCOMPARE(anchor, static_cast<QWidget*>(bar.aiButton()));
    }

    void copyPutsTheFinishedPictureOnTheClipboard() {
        QImage picture = solid(120, 80, QColor(20, 120, 220));
        Annotation box = mark(Annotation::Kind::rect, QPointF(10, 10), QPointF(60, 50));
        box.filled = true;
        box.color = RGBA(1, 0, 0, 1);
        auto m = fx.model(docFor(picture, {box}), picture);
        // The border makes the finished picture differ from the base by more than its mark, so
        // copying the base or the marks alone would not match.
        m->editDoc().effects.border = true;
        m->editDoc().effects.borderWidth = 6;
        ToolBar bar(*m, EditorPanels::toolBar());
        QSignalSpy told(m.get(), &EditorModel::messageShown);
        // Emptying the clipboard first means that an image found later can only come from this
        // copy.
        QGuiApplication::clipboard()->clear();
        bar.copyButton()->click();
        const QImage copied = QGuiApplication::clipboard()->image();
        const std::optional<QImage> expected = Renderer::flatten(m->base(), m->doc(), m->pixelated(), true);
        QVERIFY(expected);
        QCOMPARE(copied.size(), expected->size());
        // Both images are brought to one pixel format so that the comparison is about pixels, not
        // about how each is stored.
        QCOMPARE(copied.convertToFormat(QImage::Format_ARGB32), expected->convertToFormat(QImage::Format_ARGB32));
        QCOMPARE(told.count(), 1);
        QCOMPARE(told.first().first().toString(), QStringLiteral("Copied to clipboard"));
    }

    void copyOfAnEmptyPictureSaysNothing() {
        CaptureDoc doc;
        auto m = fx.model(doc, QImage());
        QSignalSpy told(m.get(), &EditorModel::messageShown);
        // The static function is called directly, so no bar is needed; a default document with a
        // null image must produce no message.
        ToolBar::copyFinished(*m);
        QCOMPARE(told.count(), 0);
    }

    // Share saves first, so the shared file holds the latest edit.
    void shareWritesTheLatestPictureAndOffersIt() {
        auto m = fx.stored(solid(100, 70, QColor(250, 250, 250)));
        QVERIFY(m);
        Annotation box = mark(Annotation::Kind::rect, QPointF(0, 0), QPointF(50, 70));
        box.filled = true;
        box.color = RGBA(0, 0, 0, 1);
        // The mark is added after the document was stored, so finding it in the shared file proves
        // that the share saved first.
        m->addMarks({box});
        ToolBar bar(*m, EditorPanels::toolBar());
        bar.show();
        QSignalSpy saved(m.get(), &EditorModel::saved);
        bar.shareButton()->click();
        QTRY_COMPARE(saved.count(), 1);
        ShareMenu* menu = bar.shareButton()->menu();
        QVERIFY(menu);
        const QImage shared(menu->path());
        QCOMPARE(shared.size(), QSize(100, 70));
        // The box covers x from 0 to 50 over the full height of 70, so x = 10 lies in the black
        // half and x = 90 in the untouched base.
        QCOMPARE(QColor(shared.pixel(10, 35)), QColor(Qt::black));
        QCOMPARE(QColor(shared.pixel(90, 35)), QColor(250, 250, 250));
        QCOMPARE(menu->showAction()->text(), QStringLiteral("Show in Files"));

        // Copy: the picture for applications, the file for file managers.
        QGuiApplication::clipboard()->clear();
        menu->copyAction()->trigger();
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        QVERIFY(data);
        QCOMPARE(data->urls(), (QList<QUrl>{QUrl::fromLocalFile(menu->path())}));
        QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_ARGB32),
                 shared.convertToFormat(QImage::Format_ARGB32));

        // E-mail: the file as one argument, never through a shell.
        QString program;
        QStringList arguments;
        ShareMenu::setLauncher([&](const QString& p, const QStringList& a) {
            program = p;
            arguments = a;
            return true;
        });
        menu->emailAction()->trigger();
        QCOMPARE(program, QStringLiteral("xdg-email"));
        // The path is a list element of its own, so a space in it would not split it in two.
        QCOMPARE(arguments, (QStringList{QStringLiteral("--attach"), menu->path()}));
    }

    // With nothing installed to open the picture, a message says so.
    void openThatNothingCanDoIsTold() {
        QTemporaryDir bin;
        QFile opener(bin.filePath(QStringLiteral("xdg-open")));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\nexit 3\n");
        // Closing flushes the script and releases it; Linux can refuse to run a file that is still
        // open for writing.
        opener.close();
        QVERIFY(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray path = qgetenv("PATH");
        // The script's folder goes first, so its xdg-open, which fails with status 3, is found
        // before any installed one, while other programs stay reachable.
        qputenv("PATH", QFile::encodeName(bin.path()) + ":" + path);
        auto m = fx.stored(solid(40, 30));
        QVERIFY(m);
        ToolBar bar(*m, EditorPanels::toolBar());
        bar.show();
        bar.shareButton()->click();
        QVERIFY(bar.shareButton()->menu());
        // QPointer turns null if the old panel is deleted, so a new panel that happens to get the
        // same address still counts as new.
        const QPointer<QWidget> before = HUD::panel();
        bar.shareButton()->menu()->openAction()->trigger();
        // The failure is known only once the started program has ended, hence the long limit.
        QTRY_VERIFY_WITH_TIMEOUT(HUD::panel() && HUD::panel() != before.data(), 30000);
        qputenv("PATH", path);
    }

    void shareOfADocumentTheLibraryLacksDoesNothing() {
        auto m = fx.model(docFor(solid(40, 30)), solid(40, 30));
        // The model still holds its document after the library has dropped it, which is the state
        // share() has to cope with by offering no menu.
        fx.library->deleteDocs({m->doc().id});
        ShareButton button(*m);
        button.share();
        QVERIFY(!button.menu());
    }

    void copyFileOfAMissingFileFails() {
        QVERIFY(!ShareMenu::copyFile(fx.dir.filePath(QStringLiteral("missing.png"))));
    }
};

// Widgets need the application object that this macro creates. The moc output is included below
// because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(ToolBarTest)
#include "ToolBarTest.moc"

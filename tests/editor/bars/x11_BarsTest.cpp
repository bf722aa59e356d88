// The bars in a window on a real X display, driven with xdotool: every
// popover opens below its button and closes with Escape, and the share
// menu's Copy puts the finished picture on the clipboard. With
// PICTOVA_TEST_SHOTS set to a folder, a picture of the screen with each popover
// open is written there.

#include "support/BarsFixture.h"
#include "editing/support/TextPicture.h"

#include "editor/popovers/BackgroundPanel.h"
#include "editor/EditorPanels.h"
#include "editor/EditorRoot.h"
#include "editor/EditorWindowController.h"
#include "editor/EditorWindows.h"
#include "app/AppCommands.h"
#include "editor/popovers/EffectsPopover.h"
#include "editor/popovers/RedactPanel.h"
#include "editor/bars/ShareMenu.h"
#include "editor/popovers/SimplifyPopover.h"
#include "editor/popovers/StampPicker.h"
#include "editor/bars/StyleBar.h"
#include "editor/bars/ToolBar.h"
#include "platform/Fonts.h"

#include <QClipboard>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QScreen>
#include <QVBoxLayout>

using namespace pictova;
using namespace pictova::testing;

namespace {

// Drives the bars with real pointer and key events, sent by a separate xdotool process that is
// waited for and counts as successful only with exit status 0. The events reach the application
// later through the X server, so a check after a click or key has to wait for its effect with QTRY
// macros instead of reading it at once. Two tests put the bars in the small Harness window, and
// one opens a full editor window through EditorWindows. Keys go to whichever window has the focus,
// so the window under test must be exposed, and the popover open, before Escape or Return is sent.
bool xdotool(const QStringList& args) { return QProcess::execute(QStringLiteral("xdotool"), args) == 0; }

// The local point is turned into a screen position first. Move and press go in one xdotool
// command, in that order, so the pointer is in place when button 1, the left one, goes down.
bool clickAt(QWidget* w, QPoint local) {
    const QPoint at = w->mapToGlobal(local);
    return xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                    QStringLiteral("click"), QStringLiteral("1")});
}

bool click(QWidget* w) { return clickAt(w, w->rect().center()); }

// A plain frame is drawn in its foreground colour, which is why the style sheet sets color. The
// parent owns the frame.
QFrame* line(QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Plain);
    f->setStyleSheet(QStringLiteral("color: palette(mid);"));
    return f;
}

// The editor's chrome around a plain picture, as a window shows it.
struct Harness : QWidget {
    // Both bars are children of the harness and are deleted with it, so these pointers are valid
    // for as long as the window is.
    ToolBar* tools;
    StyleBar* style;
    explicit Harness(EditorModel& m) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        // The empty third argument gives the bar no assistant panel, so its assistant button stays
        // disabled.
        tools = new ToolBar(m, EditorPanels::toolBar(), {}, this);
        style = new StyleBar(m, EditorPanels::styleBar(), this);
        column->addWidget(tools);
        column->addWidget(line(this));
        column->addWidget(style);
        column->addWidget(line(this));
        auto* canvas = new QLabel(this);
        canvas->setAlignment(Qt::AlignCenter);
        // Only the base picture is shown here, without marks or effects; a test that needs those
        // on screen has to use the editor window.
        canvas->setPixmap(QPixmap::fromImage(m.base()));
        canvas->setStyleSheet(QStringLiteral("background: #e8e8ea;"));
        // The stretch of 1 gives the canvas all the height that the bars and lines leave over.
        column->addWidget(canvas, 1);
        resize(1280, 720);
        setWindowTitle(QStringLiteral("Pictova bars"));
    }
};

}  // namespace

class BarsX11Test : public QObject {
    Q_OBJECT

    BarsFixture fx;
    // Read once, when the test object is made; an empty value turns shoot() into a no-op.
    QString shots = qEnvironmentVariable("PICTOVA_TEST_SHOTS");

    // The window and whatever popup stands beside it, as the screen shows them.
    void shoot(const QString& name, QWidget* window, QWidget* popup = nullptr) {
        if (shots.isEmpty()) return;
        QDir().mkpath(shots);
        // Gives the window and popup time to be painted on screen, since the picture is taken from
        // the screen and not from the widgets.
        QTest::qWait(250);
        QRect r = window->frameGeometry();
        if (popup) r = r.united(popup->frameGeometry());
        // Ten pixels of surroundings are added and then cut to the screen. A window at 0, 0 would
        // start at -10, -10 and is brought back to 0, 0.
        r = r.adjusted(-10, -10, 10, 10).intersected(window->screen()->geometry());
        // Window id 0 stands for the whole screen, so a popup that is a window of its own is in
        // the picture too.
        window->screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).save(QDir(shots).filePath(name + QStringLiteral(".png")));
    }

private Q_SLOTS:
    void initTestCase() { Fonts::registerAll(); }

    void popoversOpenBelowTheirButtonsAndEscapeCloses() {
        const QImage picture = textPicture(900, 420, {{QPointF(60, 120), QStringLiteral("Contact: jane.doe@example.com")},
                                                      {QPointF(60, 200), QStringLiteral("Server 10.20.30.40")},
                                                      {QPointF(60, 280), QStringLiteral("Export settings")}});
        auto m = fx.stored(picture);
        QVERIFY(m);
        // The stamp tool is chosen up front because the last case clicks the stamp button in the
        // style bar.
        m->setTool(Tool::stamp);
        Harness window(*m);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, pictova::testing::kStateWaitMs));
        // Escape is sent without naming a window, so this one should have the focus before the
        // loop starts.
        window.activateWindow();
        QTest::qWait(200);
        shoot(QStringLiteral("bars"), &window);

        // The name labels a failed check, names the screen picture and picks the extra wait that
        // two of the cases need.
        struct Case {
            QString name;
            PopoverButton* button;
        };
        const QList<Case> cases{{QStringLiteral("simplify"), window.tools->simplifyButton()},
                                {QStringLiteral("background"), window.tools->backgroundButton()},
                                {QStringLiteral("redact"), window.tools->redactButton()},
                                {QStringLiteral("effects"), window.style->effectsButton()},
                                {QStringLiteral("stamps"), window.style->stampButton()}};
        for (const Case& c : cases) {
            QVERIFY2(click(c.button), qPrintable(c.name));
            // shown() is asked first, so popover() is followed only once the button reports an
            // open one.
            QTRY_VERIFY2(c.button->shown() && c.button->popover()->isVisible(), qPrintable(c.name));
            Popover* p = c.button->popover();
            // Below the button, overlapping it across.
            const QRect b(c.button->mapToGlobal(QPoint(0, 0)), c.button->size());
            // QRect::bottom() is the last row inside the button. A button at y = 4 with height 36
            // ends at row 39, so a popover may start at 39 or lower.
            QVERIFY2(p->geometry().top() >= b.bottom(), qPrintable(c.name));
            // Two spans overlap when each starts no later than the other ends. For a button from
            // 900 to 939, a popover from 800 to 1100 passes and one starting at 940 fails.
            QVERIFY2(p->geometry().left() <= b.right() && p->geometry().right() >= b.left(), qPrintable(c.name));
            if (c.name == QLatin1String("redact"))
                QTRY_VERIFY_WITH_TIMEOUT(!m->review().scanning(), 30000);
            // The picture and the Escape wait until detection is over, so that the finished panel
            // is what gets shown and closed.
            if (c.name == QLatin1String("background")) QTRY_VERIFY_WITH_TIMEOUT(!m->backgroundRemoval().detecting(), 20000);
            shoot(c.name, &window, p);
            QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
            QTRY_VERIFY2(!c.button->shown(), qPrintable(c.name));
        }
        // Opening and cancelling all five popovers must leave no findings behind and nothing to
        // undo.
        QVERIFY(!m->review().findings());
        QCOMPARE(m->undo().count(), 0);

        // A click on the button of an open popover closes it.
        QVERIFY(click(window.style->effectsButton()));
        QTRY_VERIFY(window.style->effectsButton()->shown());
        // Here a second press closes the popover, unlike Simplify, Remove Background and Smart
        // Redact, whose buttons only open theirs.
        QVERIFY(click(window.style->effectsButton()));
        QTRY_VERIFY(!window.style->effectsButton()->shown());
        // The press can close the popover and the release could open it again. Checking once more
        // after a pause catches a popover that came back.
        QTest::qWait(200);
        QVERIFY(!window.style->effectsButton()->shown());
    }

    // A real editor window holds the bars above its canvas; each popover
    // opens from its button there.
    void editorWindowHoldsTheBars() {
        const QImage picture = textPicture(1400, 800, {{QPointF(80, 160), QStringLiteral("Contact: jane.doe@example.com")},
                                                       {QPointF(80, 260), QStringLiteral("Card 4111 1111 1111 1111")},
                                                       {QPointF(80, 360), QStringLiteral("Export settings")}},
                                           40);
        Annotation arrow = mark(Annotation::Kind::arrow, QPointF(900, 500), QPointF(700, 380));
        arrow.color = RGBA::palette()[0];
        arrow.lineWidth = 8;
        Annotation star = mark(Annotation::Kind::stamp, QPointF(1100, 500), QPointF(1220, 620));
        star.text = QStringLiteral("sf:star.fill");
        star.color = RGBA::palette()[4];
        auto m = fx.stored(picture, {arrow, star});
        QVERIFY(m);
        // The plain pointer is taken before the model is moved into the editor below; m is null
        // from then on, so the later checks go through this one.
        EditorModel* model = m.get();
        AppCommands commands;
        // The assistant callback does nothing and the services are the unavailable ones, so no
        // assistant takes part in this test.
        EditorWindows editors(*fx.library, *fx.settings, commands, [](EditorModel&, QWidget*) {},
                              AssistantServices::unavailable());
        EditorWindowController* editor = editors.present(std::move(m));
        QVERIFY(editor);
        // qobject_cast gives null when the widget is of another type, so the check below covers
        // both a missing bar and a wrong one.
        auto* tools = qobject_cast<ToolBar*>(editor->root()->toolBar());
        auto* style = qobject_cast<StyleBar*>(editor->root()->styleBar());
        QVERIFY(tools && style);
        QWidget* window = editor->window();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window, pictova::testing::kStateWaitMs));
        QTest::qWait(300);
        // Everything in the tool bar is inside the window.
        QVERIFY(tools->exportButton()->mapTo(window, QPoint(tools->exportButton()->width(), 0)).x() <= window->width());
        shoot(QStringLiteral("editor"), window);

        QVERIFY(click(tools->toolButton(Tool::rect)));
        QTRY_COMPARE(model->tool(), Tool::rect);
        // isHidden() asks whether the group itself was hidden, whatever the state of its parents.
        QVERIFY(!style->widthGroup()->isHidden());
        QVERIFY(click(style->effectsButton()));
        QTRY_VERIFY(style->effectsButton()->shown());
        shoot(QStringLiteral("editor-effects"), window, style->effectsButton()->popover());
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        QTRY_VERIFY(!style->effectsButton()->shown());

        // The other popovers, from the stamp tool's style bar.
        QVERIFY(click(tools->toolButton(Tool::stamp)));
        // The style bar changes only after the click has arrived. Clicking the stamp button before
        // it is shown would hit whatever lies at that spot.
        QTRY_VERIFY(!style->stampButton()->isHidden());
        for (PopoverButton* b : QList<PopoverButton*>{tools->simplifyButton(), tools->backgroundButton(),
                                                      style->stampButton()}) {
            QVERIFY(click(b));
            QTRY_VERIFY(b->shown());
            // Matters for Remove Background; for the other two it passes at once unless a
            // detection is running.
            QTRY_VERIFY_WITH_TIMEOUT(!model->backgroundRemoval().detecting(), 20000);
            // The file name comes from the button's label: Remove Background becomes
            // editor-remove-background.
            shoot(QStringLiteral("editor-") + b->text().toLower().replace(QLatin1Char(' '), QLatin1Char('-')), window,
                  b->popover());
            QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
            QTRY_VERIFY(!b->shown());
        }

        QVERIFY(click(tools->redactButton()));
        QTRY_VERIFY(tools->redactButton()->shown());
        QTRY_VERIFY_WITH_TIMEOUT(!model->review().scanning(), 30000);
        // findings() can be null, as it is after a cancelled review, so it is tested before it is
        // followed. The list must hold something, or Return would have nothing to hide.
        QVERIFY(model->review().findings() && !model->review().findings()->isEmpty());
        shoot(QStringLiteral("editor-redact"), window, tools->redactButton()->popover());
        // Return hides what was found, as one step, and closes the popover.
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Return")}));
        QTRY_VERIFY(!tools->redactButton()->shown());
        QCOMPARE(model->undo().undoText(), QStringLiteral("Smart Redact"));
        QTest::qWait(200);
        shoot(QStringLiteral("editor-redacted"), window);
        QVERIFY(editors.closeAll());
    }

    void shareMenuCopyPutsThePictureOnTheClipboard() {
        QImage picture = solid(320, 200, QColor(30, 160, 90));
        Annotation box = mark(Annotation::Kind::rect, QPointF(20, 20), QPointF(120, 90));
        box.filled = true;
        box.color = RGBA(1, 1, 1, 1);
        auto m = fx.stored(picture, {box});
        QVERIFY(m);
        Harness window(*m);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, pictova::testing::kStateWaitMs));
        // With the clipboard empty, the wait for a non-null image below can end only through the
        // menu's Copy.
        QGuiApplication::clipboard()->clear();

        QVERIFY(click(window.tools->shareButton()));
        // The menu pointer can still be null right after the click, so it is tested before its
        // visibility.
        QTRY_VERIFY(window.tools->shareButton()->menu() && window.tools->shareButton()->menu()->isVisible());
        ShareMenu* menu = window.tools->shareButton()->menu();
        shoot(QStringLiteral("share"), &window, menu);
        // actionGeometry() is in the menu's own coordinates, so the menu is the widget to map
        // from.
        QVERIFY(clickAt(menu, menu->actionGeometry(menu->copyAction()).center()));
        QTRY_VERIFY(!QGuiApplication::clipboard()->image().isNull());
        const QImage copied = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(copied.size(), QSize(320, 200));
        // The box spans 20 to 120 across and 20 to 90 down, so 60, 50 is inside its white fill and
        // 250, 150 is on the green base.
        QCOMPARE(QColor(copied.pixel(60, 50)), QColor(Qt::white));
        QCOMPARE(QColor(copied.pixel(250, 150)), QColor(30, 160, 90));
        QVERIFY(QGuiApplication::clipboard()->mimeData()->hasUrls());
    }
};

QTEST_MAIN(BarsX11Test)
#include "x11_BarsTest.moc"

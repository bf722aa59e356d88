// Dialogs opened from popovers of a real editor window, under a window
// manager, driven with xdotool as a person would: the colour panel of the
// Effects and Background popovers takes real clicks and typing while its
// popover stays open, the colour reaches the model (as one undo step where it
// edits the document), and the stamp picker stays open under its file
// chooser. With PICTOVA_TEST_SHOTS set to a folder, pictures of the screen are
// written there.

#include "support/XDoTool.h"
#include "support/BarsFixture.h"
#include "editing/support/TextPicture.h"

#include "editor/popovers/BackgroundPanel.h"
#include "editor/controls/ColorWell.h"
#include "editor/EditorRoot.h"
#include "editor/EditorWindowController.h"
#include "editor/EditorWindows.h"
#include "app/AppCommands.h"
#include "editor/popovers/EffectsPopover.h"
#include "editor/popovers/StampPicker.h"
#include "editor/bars/StyleBar.h"
#include "editor/bars/ToolBar.h"
#include "platform/Fonts.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

using namespace pictova;
using namespace pictova::testing;

namespace {

bool clickAt(QWidget* w, QPoint local) {
    const QPoint at = w->mapToGlobal(local);
    return xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                    QStringLiteral("click"), QStringLiteral("1")});
}

bool click(QWidget* w) { return clickAt(w, w->rect().center()); }

bool key(const QString& name) { return xdotool({QStringLiteral("key"), name}); }

// The colour panel's text field of the colour's HTML name ("#rrggbb").
QLineEdit* htmlField(QColorDialog* panel) {
    for (QLineEdit* e : panel->findChildren<QLineEdit*>())
        if (e->isVisible() && e->text().startsWith(QLatin1Char('#'))) return e;
    return nullptr;
}

// The panel's grid of basic colours (six rows, eight columns).
QWidget* basicColours(QColorDialog* panel) {
    QWidget* grid = nullptr;
    for (QWidget* w : panel->findChildren<QWidget*>())
        if (QByteArray(w->metaObject()->className()).endsWith("QWellArray") && (!grid || w->height() > grid->height()))
            grid = w;
    return grid;
}

QPushButton* okButton(QColorDialog* panel) {
    auto* box = panel->findChild<QDialogButtonBox*>();
    return box ? box->button(QDialogButtonBox::Ok) : nullptr;
}

QString writePicture(const QString& path, QColor colour) {
    QImage img(24, 24, QImage::Format_ARGB32);
    img.fill(colour);
    return img.save(path) ? path : QString();
}

}  // namespace

class PopoverDialogsX11Test : public QObject {
    Q_OBJECT

    BarsFixture fx;
    AppCommands commands;
    std::unique_ptr<EditorWindows> editors;
    QString shots = qEnvironmentVariable("PICTOVA_TEST_SHOTS");
    EditorWindowController* editor = nullptr;
    EditorModel* model = nullptr;
    ToolBar* tools = nullptr;
    StyleBar* style = nullptr;
    QUuid stampMark;

    void shoot(const QString& name) {
        if (shots.isEmpty()) return;
        QDir().mkpath(shots);
        QTest::qWait(250);
        QGuiApplication::primaryScreen()->grabWindow(0).save(QDir(shots).filePath(name + QStringLiteral(".png")));
    }

    // The popover after a visit to its dialog: open, a popup again, answering Escape.
    void backAsPopup(PopoverButton* button, Popover* popover) {
        QTRY_VERIFY(!popover->held());
        QVERIFY(button->shown());
        QCOMPARE(button->popover(), popover);
        QTRY_VERIFY(popover->isVisible());
        QCOMPARE(popover->windowType(), Qt::Popup);
    }

private Q_SLOTS:
    void initTestCase() {
        Fonts::registerAll();
        const QImage picture = textPicture(1200, 700, {{QPointF(80, 160), QStringLiteral("Quarterly report")},
                                                       {QPointF(80, 260), QStringLiteral("Revenue grew 18%")}},
                                           40);
        Annotation star = mark(Annotation::Kind::stamp, QPointF(900, 400), QPointF(1000, 500));
        star.text = QStringLiteral("sf:star.fill");
        stampMark = star.id;
        auto m = fx.stored(picture, {star});
        QVERIFY(m);
        model = m.get();
        editors = std::make_unique<EditorWindows>(*fx.library, *fx.settings, commands, [](EditorModel&, QWidget*) {},
                                                  AssistantServices::unavailable());
        editor = editors->present(std::move(m));
        QVERIFY(editor);
        tools = qobject_cast<ToolBar*>(editor->root()->toolBar());
        style = qobject_cast<StyleBar*>(editor->root()->styleBar());
        QVERIFY(tools && style);
        editor->window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor->window(), pictova::testing::kStateWaitMs));
        QTRY_VERIFY(xdotool({QStringLiteral("windowactivate"), QString::number(editor->window()->winId())}));
        QTRY_VERIFY(editor->window()->isActiveWindow());
    }

    void cleanupTestCase() {
        StampPicker::setFilePicker({});
        if (editors) editors->closeAll();
        QTest::qWait(100);
    }

    // The border colour: typed into the panel's HTML field, shown live,
    // kept with OK as one "Effects" step that Ctrl+Z takes back whole.
    void effectsBorderColour() {
        QVERIFY(click(tools->toolButton(Tool::rect)));
        QTRY_COMPARE(model->tool(), Tool::rect);
        auto* button = static_cast<EffectsMenu*>(style->effectsButton());
        QVERIFY(click(button));
        QTRY_VERIFY(button->shown() && button->popover()->isVisible());
        Popover* popover = button->popover();
        EffectsPopover* p = button->panel();
        // On the box itself: the check box spans the row, its label does not.
        QVERIFY(clickAt(p->borderBox(), QPoint(8, p->borderBox()->height() / 2)));
        QTRY_VERIFY(p->borderRowsShown());
        QTRY_VERIFY(p->colorWell()->isVisible());
        QTest::qWait(100);
        const int steps = model->undo().index();
        const RGBA navy = model->doc().effects.borderColor;

        QVERIFY(click(p->colorWell()));
        QTRY_VERIFY(p->colorWell()->panel());
        QColorDialog* panel = p->colorWell()->panel();
        QVERIFY(QTest::qWaitForWindowActive(panel, pictova::testing::kStateWaitMs));
        QVERIFY(popover->isVisible() && popover->held());
        QCOMPARE(button->popover(), popover);
        QLineEdit* html = htmlField(panel);
        QVERIFY(html);
        QVERIFY(click(html));
        QVERIFY(key(QStringLiteral("ctrl+a")));
        QVERIFY(xdotool({QStringLiteral("type"), QStringLiteral("#d81b60")}));
        QTRY_COMPARE(model->doc().effects.borderColor.toQColor(), QColor(0xd8, 0x1b, 0x60));  // live
        QVERIFY(popover->isVisible());
        shoot(QStringLiteral("effects-colour-panel"));

        QVERIFY(click(okButton(panel)));
        QTRY_VERIFY(!p->colorWell()->panel());
        backAsPopup(button, popover);
        QCOMPARE(model->doc().effects.borderColor.toQColor(), QColor(0xd8, 0x1b, 0x60));
        QCOMPARE(model->undo().index(), steps + 1);
        QCOMPARE(model->undo().undoText(), QStringLiteral("Effects"));
        QCOMPARE(p->colorWell()->color(), QColor(0xd8, 0x1b, 0x60));
        shoot(QStringLiteral("effects-after-panel"));

        QVERIFY(key(QStringLiteral("Escape")));
        QTRY_VERIFY(!button->shown());
        QTRY_VERIFY(xdotool({QStringLiteral("windowactivate"), QString::number(editor->window()->winId())}));
        QVERIFY(key(QStringLiteral("ctrl+z")));
        QTRY_COMPARE(model->doc().effects.borderColor, navy);
        QVERIFY(model->doc().effects.border);
    }

    // The colour to remove: a basic colour cell clicked, Return for OK; it
    // reaches the model without an undo step and the popover stays open.
    void backgroundColour() {
        auto* button = static_cast<BackgroundButton*>(tools->backgroundButton());
        QVERIFY(click(button));
        QTRY_VERIFY(button->shown() && button->popover()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!model->backgroundRemoval().detecting(), 20000);
        Popover* popover = button->popover();
        BackgroundPanel* p = button->panel();
        const int steps = model->undo().index();

        QVERIFY(click(p->colorWell()));
        QTRY_VERIFY(p->colorWell()->panel());
        QColorDialog* panel = p->colorWell()->panel();
        QVERIFY(QTest::qWaitForWindowActive(panel, pictova::testing::kStateWaitMs));
        QVERIFY(popover->isVisible() && popover->held());
        QWidget* grid = basicColours(panel);
        QVERIFY(grid);
        // Row 2, column 6 of the basic colours.
        const QColor chosen = QColorDialog::standardColor(2 + 6 * 6);
        QVERIFY(clickAt(grid, QPoint(grid->width() * 13 / 16, grid->height() * 5 / 12)));
        QTRY_COMPARE(model->backgroundRemoval().color(), std::optional(RGBA(chosen)));
        shoot(QStringLiteral("background-colour-panel"));
        QVERIFY(key(QStringLiteral("Return")));
        QTRY_VERIFY(!p->colorWell()->panel());
        backAsPopup(button, popover);
        QCOMPARE(model->backgroundRemoval().color(), std::optional(RGBA(chosen)));
        QCOMPARE(p->colorWell()->color(), chosen);
        QCOMPARE(model->undo().index(), steps);
        shoot(QStringLiteral("background-after-panel"));
        QVERIFY(key(QStringLiteral("Escape")));
        QTRY_VERIFY(!button->shown());
    }

    // "Add Image…" with a stamp mark selected: the picker stays open while a
    // real file chooser over the editor window takes typing, then the mark
    // carries the first picture, as one "Change Stamp" step.
    void stampPickerAddImage() {
        QTemporaryDir folder;
        QVERIFY(!writePicture(folder.filePath(QStringLiteral("first.png")), Qt::red).isEmpty());
        QVERIFY(!writePicture(folder.filePath(QStringLiteral("second.png")), Qt::blue).isEmpty());
        model->select(stampMark);
        auto* button = static_cast<StampPickerButton*>(style->stampButton());
        QTRY_VERIFY(button->isVisible());
        QVERIFY(click(button));
        QTRY_VERIFY(button->shown() && button->popover()->isVisible());
        Popover* popover = button->popover();
        StampPicker* picker = button->picker();
        const int steps = model->undo().index();

        bool asked = false, heldOpen = false;
        QWidget* askedParent = nullptr;
        StampPicker::setFilePicker([&](QWidget* parent, const QString& message, const QString& filter) {
            asked = true;
            askedParent = parent;
            heldOpen = button->shown() && popover->isVisible() && popover->held();
            QFileDialog chooser(parent, message, folder.path(), filter);
            chooser.setOption(QFileDialog::DontUseNativeDialog);
            chooser.setFileMode(QFileDialog::ExistingFiles);
            QTimer::singleShot(0, &chooser, [&] {
                if (!QTest::qWaitForWindowActive(&chooser, pictova::testing::kStateWaitMs)) return chooser.reject();
                heldOpen = heldOpen && popover->isVisible();
                xdotool({QStringLiteral("type"), QStringLiteral("\"first.png\" \"second.png\"")});
                shoot(QStringLiteral("stamps-file-chooser"));
                xdotool({QStringLiteral("key"), QStringLiteral("Return")});
            });
            return chooser.exec() == QDialog::Accepted ? chooser.selectedFiles() : QStringList();
        });
        QVERIFY(click(picker->addButton()));
        QTRY_VERIFY(asked);
        QTRY_COMPARE(picker->cells(QStringLiteral("My stamps")).size(), 2);
        QCOMPARE(askedParent, editor->window());
        QVERIFY(heldOpen);
        backAsPopup(button, popover);
        QVERIFY(model->doc().annotations.first().text.endsWith(QStringLiteral("first.png")));
        QCOMPARE(model->stamp(), model->doc().annotations.first().text);
        QCOMPARE(model->undo().index(), steps + 1);
        QCOMPARE(model->undo().undoText(), QStringLiteral("Change Stamp"));
        shoot(QStringLiteral("stamps-after-chooser"));
        QVERIFY(key(QStringLiteral("Escape")));
        QTRY_VERIFY(!button->shown());
    }
};

int main(int argc, char** argv) {
    // Whatever the editor keeps of its own lives in a temporary home.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    PopoverDialogsX11Test test;
    return QTest::qExec(&test, argc, argv);
}

#include "x11_PopoverDialogsTest.moc"

// A window's menu bar and text field, and the text fields of dialogs, while
// another program holds the clipboard: typing, opening the Edit menu and
// pasting never wait on that program, whether it answers or has hung.

#include "app/AppCommands.h"
#include "app/MainMenu.h"
#include "app/PresetEditor.h"
#include "app/TextFieldPaste.h"
#include "platform/x11/ClipboardOffer.h"

#include "platform/support/ClipboardHolder.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

using namespace pictova;
using namespace pictova::testing;

namespace {

struct Window {
    QWidget widget;
    QLineEdit* field = new QLineEdit;
    MainMenu* bar = nullptr;

    explicit Window(AppCommands& commands) {
        auto* layout = new QVBoxLayout(&widget);
        layout->addWidget(field);
        bar = MainMenu::install(&widget, commands);
    }
    bool show() {
        widget.show();
        widget.activateWindow();
        if (!QTest::qWaitForWindowActive(&widget, pictova::testing::kStateWaitMs)) return false;
        field->setFocus();
        return field->hasFocus();
    }
    QMenu* edit() const { return bar->actions()[2]->menu(); }
    // Opens the Edit menu, as a click on it does, and answers whether Paste is on.
    bool pasteOnWhenOpened() {
        edit()->popup(widget.mapToGlobal(QPoint(0, 0)));
        if (!QTest::qWaitFor([&] { return edit()->isVisible(); }, pictova::testing::kStateWaitMs)) return false;
        const bool on = bar->item(QStringLiteral("Edit"), QStringLiteral("Paste"))->isEnabled();
        edit()->close();
        return on;
    }
};

}  // namespace

class HungClipboardTest : public QObject {
    Q_OBJECT

    AppCommands commands_;

private Q_SLOTS:
    void typingNeverWaitsOnAHungHolder() {
        ClipboardHolder hung(ClipboardHolder::Mode::hung, {QStringLiteral("UTF8_STRING")}, "never sent");
        QVERIFY(hung.take());
        QVERIFY(hung.take("PRIMARY"));
        Window window(commands_);
        QVERIFY(window.show());

        // The event loop keeps turning between the keys.
        int ticks = 0;
        QTimer timer;
        timer.setInterval(1);
        connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
        timer.start();
        for (const char key : {'h', 'e', 'l', 'l', 'o'}) {
            const int before = ticks;
            QTest::keyClick(window.field, key);
            QTRY_VERIFY(ticks > before);
        }
        // A middle click pastes nothing of the hung program's selection.
        QTest::mouseClick(window.field, Qt::MiddleButton, {}, QPoint(window.field->width() - 4, 8));
        QCOMPARE(window.field->text(), QStringLiteral("hello"));
        QTest::keyClick(window.field, Qt::Key_Backspace);
        QTest::keyClick(window.field, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(window.field->text(), QStringLiteral("hell"));
        QCOMPARE(window.field->selectedText(), QStringLiteral("hell"));

        // Nothing is known of the hung program's clipboard: Paste is off, and
        // its key pastes nothing, asking in the background.
        QVERIFY(!window.pasteOnWhenOpened());
        QTest::keyClick(window.field, Qt::Key_End);
        QTest::keyClick(window.field, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(window.field, Qt::Key_Insert, Qt::ShiftModifier);
        QTest::keyClick(window.field, Qt::Key_Exclam);
        QCOMPARE(window.field->text(), QStringLiteral("hell!"));

        // The field's own menu opens with Paste off, and its items work.
        QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(4, 4), window.field->mapToGlobal(QPoint(4, 4)));
        QApplication::sendEvent(window.field, &click);
        QMenu* menu = nullptr;
        QTRY_VERIFY((menu = window.field->findChild<QMenu*>(QStringLiteral("textFieldMenu"))) && menu->isVisible());
        QStringList titles;
        for (QAction* a : menu->actions())
            if (!a->isSeparator()) titles << a->text();
        QCOMPARE(titles, (QStringList{"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"}));
        QVERIFY(!menu->actions()[5]->isEnabled());  // Paste
        menu->actions().last()->trigger();
        QCOMPARE(window.field->selectedText(), QStringLiteral("hell!"));
        menu->close();

        // Every question the hung program got came from the watcher of its
        // own connection, never from a read that would wait for the answer.
        const QStringList asked = hung.requests();
        QVERIFY(!asked.isEmpty());
        for (const QString& property : asked)
            QVERIFY2(property.startsWith(QLatin1String("PICTOVA_CLIPBOARD_")), qPrintable(property));
    }

    // The fields of a dialog, in a window of its own without a menu bar,
    // as the application's text fields all are: the paste keys, the middle
    // click and the field's menu go past the hung program, whichever kind of
    // field it is.
    void dialogFieldsNeverWaitOnAHungHolder() {
        ClipboardHolder hung(ClipboardHolder::Mode::hung, {QStringLiteral("UTF8_STRING")}, "never sent");
        QVERIFY(hung.take());
        QVERIFY(hung.take("PRIMARY"));
        // As the application puts it in place when it starts.
        TextFieldPaste::install();

        PresetEditor presets(Preset::defaults().first(), {}, [](std::optional<Preset>) {});
        QDialog other;
        auto* layout = new QVBoxLayout(&other);
        auto* plain = new QPlainTextEdit;
        auto* spin = new QSpinBox;
        spin->setRange(0, 1000);
        layout->addWidget(plain);
        layout->addWidget(spin);
        auto* name = presets.findChild<QLineEdit*>(QStringLiteral("presetName"));
        QVERIFY(name);

        int ticks = 0;
        QTimer timer;
        timer.setInterval(1);
        connect(&timer, &QTimer::timeout, this, [&ticks] { ++ticks; });
        timer.start();
        const QList<std::pair<QDialog*, QWidget*>> fields = {{&presets, name}, {&other, plain}, {&other, spin}};
        for (auto [dialog, field] : fields) {
            dialog->open();
            QVERIFY(QTest::qWaitForWindowExposed(dialog, pictova::testing::kStateWaitMs));
            dialog->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(dialog, pictova::testing::kStateWaitMs));
            field->setFocus();
            QTRY_VERIFY(field->hasFocus() || field->isAncestorOf(QApplication::focusWidget()));
            QWidget* text = TextFieldPaste::fieldOf(field);
            QVERIFY(text);
            const QPoint inside = field == plain ? QPoint(8, 8) : QPoint(field->width() / 2, field->height() / 2);

            const int before = ticks;
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
            QTest::keyClick(field, Qt::Key_Insert, Qt::ShiftModifier);
            QTest::mouseClick(field == plain ? plain->viewport() : text, Qt::MiddleButton, {}, inside);
            QTest::keyClick(field, Qt::Key_7);
            QTRY_VERIFY(ticks > before);
            const QString typed = field == plain ? plain->toPlainText() : qobject_cast<QLineEdit*>(text)->text();
            QVERIFY2(typed.endsWith(QLatin1Char('7')) && !typed.contains(QLatin1String("never")), qPrintable(typed));

            // Its own menu opens with Paste off.
            QWidget* clicked = field == plain ? plain->viewport() : field;
            QContextMenuEvent click(QContextMenuEvent::Mouse, inside, clicked->mapToGlobal(inside));
            QApplication::sendEvent(clicked, &click);
            QMenu* menu = nullptr;
            QTRY_VERIFY((menu = text->findChild<QMenu*>(QStringLiteral("textFieldMenu"))) && menu->isVisible());
            QAction* paste = nullptr;
            for (QAction* a : menu->actions())
                if (a->text() == QLatin1String("&Paste")) paste = a;
            QVERIFY(paste && !paste->isEnabled());
            menu->close();
            dialog->close();
        }

        // Only the watcher of our own connection asked the hung program.
        const QStringList asked = hung.requests();
        QVERIFY(!asked.isEmpty());
        for (const QString& property : asked)
            QVERIFY2(property.startsWith(QLatin1String("PICTOVA_CLIPBOARD_")), qPrintable(property));
    }

    // A program that answers: Paste follows what it offers, and pastes its text.
    void pasteFollowsAnAnsweringHolder() {
        ClipboardHolder holder(ClipboardHolder::Mode::answers, {QStringLiteral("UTF8_STRING")}, "from elsewhere");
        QVERIFY(holder.take());
        QVERIFY(holder.take("PRIMARY"));
        Window window(commands_);
        QVERIFY(window.show());
        QTRY_VERIFY(window.pasteOnWhenOpened());
        QTest::keyClick(window.field, Qt::Key_V, Qt::ControlModifier);
        QTRY_COMPARE(window.field->text(), QStringLiteral("from elsewhere"));
        window.bar->item(QStringLiteral("Edit"), QStringLiteral("Paste"))->trigger();
        QTRY_COMPARE(window.field->text(), QStringLiteral("from elsewherefrom elsewhere"));
        // A middle click pastes its selected text at the end, where it clicks.
        QTest::mouseClick(window.field, Qt::MiddleButton, {}, QPoint(window.field->width() - 4, 8));
        QTRY_COMPARE(window.field->text(), QStringLiteral("from elsewherefrom elsewherefrom elsewhere"));

        // Only a picture offered: nothing to paste into a text field.
        ClipboardHolder picture(ClipboardHolder::Mode::answers, {QStringLiteral("image/png")});
        QVERIFY(picture.take());
        QTRY_VERIFY(picture.requests().contains(QStringLiteral("PICTOVA_CLIPBOARD_TARGETS")));
        QTRY_VERIFY(ClipboardOffer::shared().answered());
        QVERIFY(!window.pasteOnWhenOpened());
    }
};

QTEST_MAIN(HungClipboardTest)
#include "x11_HungClipboardTest.moc"

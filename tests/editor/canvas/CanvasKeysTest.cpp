// The canvas's keys and edit commands.

#include "support/CanvasRig.h"

#include "platform/Fonts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QUndoStack>

using namespace pictova;
using namespace pictova::testing;
using K = Annotation::Kind;

// Sends key presses to a canvas set up by CanvasRig, or calls its edit commands, and checks what
// became of the tool, the selection, the marks and the undo history. Most keys are covered by one
// table, whose rows give the key and the starting state, then the expected outcome, including
// whether the canvas took the event or let it go on. endEvent() closes an event, so that edits
// before and after it are separate undo steps.
class CanvasKeysTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Fonts::registerAll(); }

    // Enums travel as int and are cast back in keys(). Each row starts with one mark and the arrow
    // tool, so an expected tool of arrow means the key left the tool alone.
    void keys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("mods");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<int>("tool");       // expected tool afterwards
        QTest::addColumn<QPointF>("moved");  // expected offset of the mark
        QTest::addColumn<int>("marks");      // expected number of marks
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<int>("steps");  // undo steps made

        const int none = Qt::NoModifier, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier;
        const int arrow = int(Tool::arrow);
        QTest::newRow("left nudges 1") << int(Qt::Key_Left) << none << true << arrow << QPointF(-1, 0) << 1 << true << 1;
        QTest::newRow("shift+right nudges 10") << int(Qt::Key_Right) << shift << true << arrow << QPointF(10, 0) << 1 << true << 1;
        QTest::newRow("down moves down") << int(Qt::Key_Down) << none << true << arrow << QPointF(0, 1) << 1 << true << 1;
        QTest::newRow("up moves up") << int(Qt::Key_Up) << none << true << arrow << QPointF(0, -1) << 1 << true << 1;
        // Not accepted, so that the key can still serve someone else, such as a parent widget.
        QTest::newRow("arrow with nothing selected goes on") << int(Qt::Key_Left) << none << false << arrow << QPointF() << 1 << false << 0;
        QTest::newRow("backspace deletes") << int(Qt::Key_Backspace) << none << true << arrow << QPointF() << 0 << true << 1;
        QTest::newRow("delete deletes") << int(Qt::Key_Delete) << none << true << arrow << QPointF() << 0 << true << 1;
        // The key is taken even though there is nothing to delete, but no undo step is made.
        QTest::newRow("delete with nothing selected") << int(Qt::Key_Delete) << none << false << arrow << QPointF() << 1 << true << 0;
        QTest::newRow("letter chooses its tool") << int(Qt::Key_R) << none << false << int(Tool::rect) << QPointF() << 1 << true << 0;
        // Shift does not stop a letter from choosing its tool; Ctrl does, as the ctrl+C row shows.
        QTest::newRow("shift+V is V") << int(Qt::Key_V) << shift << false << int(Tool::select) << QPointF() << 1 << true << 0;
        QTest::newRow("edit text is Y") << int(Qt::Key_Y) << none << false << int(Tool::editText) << QPointF() << 1 << true << 0;
        QTest::newRow("ctrl+C is no tool") << int(Qt::Key_C) << ctrl << false << arrow << QPointF() << 1 << false << 0;
        QTest::newRow("a letter of no tool goes on") << int(Qt::Key_Q) << none << false << arrow << QPointF() << 1 << false << 0;
        QTest::newRow("escape deselects, chooses select") << int(Qt::Key_Escape) << none << true << int(Tool::select) << QPointF() << 1 << true << 0;
    }

    void keys() {
        QFETCH(int, key);
        QFETCH(int, mods);
        QFETCH(bool, selected);
        QFETCH(int, tool);
        QFETCH(QPointF, moved);
        QFETCH(int, marks);
        QFETCH(bool, accepted);
        QFETCH(int, steps);
        const Annotation a = mark(K::rect, QPointF(50, 50), QPointF(90, 90));
        CanvasRig rig(solid(400, 300), {a});
        rig.model->setTool(Tool::arrow);
        if (selected) rig.model->select(a.id);

        QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(mods));
        // The event starts out accepted, so a false result means it was ignored on the way.
        // sendEvent() returns after delivery, so the effects can be checked at once.
        event.setAccepted(true);
        QApplication::sendEvent(rig.canvas.get(), &event);
        endEvent();

        QCOMPARE(event.isAccepted(), accepted);
        QCOMPARE(rig.model->tool(), Tool(tool));
        QCOMPARE(rig.marks().size(), marks);
        if (marks) QCOMPARE(rig.marks()[0].start, a.start + moved);
        QCOMPARE(rig.model->undo().count(), steps);
        // Deleting makes a step as well, but leaves moved at zero; only real nudges are checked
        // for this name.
        if (steps && !moved.isNull()) QCOMPARE(rig.model->undo().text(0), QStringLiteral("Nudge"));
        if (key == Qt::Key_Escape) QVERIFY(rig.model->selectedIDs().isEmpty());
    }

    void escapeClearsAMarquee() {
        CanvasRig rig;
        rig.model->setTool(Tool::select);
        rig.press(QPointF(10, 10));
        rig.move(QPointF(100, 100));
        QVERIFY(rig.canvas->drag());
        rig.key(Qt::Key_Escape);
        QCOMPARE(rig.canvas->drag(), std::nullopt);
        // The button was still down when Escape cleared the drag. This late release has no gesture
        // left to finish and must not select anything.
        rig.release(QPointF(100, 100));
        QVERIFY(rig.model->selectedIDs().isEmpty());
    }

    void commands() {
        CanvasRig rig(solid(40, 30, Qt::blue), {mark(K::rect, QPointF(5, 5), QPointF(20, 20))});
        rig.canvas->selectAll();  // switches to select, even for marks
        QCOMPARE(rig.model->tool(), Tool::select);
        QCOMPARE(rig.model->selectedIDs().size(), 1);
        rig.canvas->duplicate();
        QCOMPARE(rig.marks().size(), 2);
        // Keeps the duplicate and the deletion apart as two events. The deletion then takes one of
        // the two marks, so duplicating leaves just one of them selected.
        endEvent();
        rig.canvas->deleteSelection();
        QCOMPARE(rig.marks().size(), 1);

        // Select all changes the tool even when there is no mark to select.
        CanvasRig empty;
        empty.model->setTool(Tool::pen);
        empty.canvas->selectAll();
        QCOMPARE(empty.model->tool(), Tool::select);

        QStringList told;
        // Connected only now, so that messages from the commands above cannot end up in the list.
        connect(rig.model.get(), &EditorModel::messageShown, this, [&](const QString& text) { told << text; });
        rig.canvas->copy();
        QCOMPARE(told, QStringList{QStringLiteral("Copied to clipboard")});
        const QImage copied = QGuiApplication::clipboard()->image();
        QCOMPARE(copied.size(), QSize(40, 30));
        // This pixel is clear of the remaining rectangle, so it shows the picture itself.
        QCOMPARE(copied.pixelColor(35, 25), QColor(Qt::blue));
    }
};

QTEST_MAIN(CanvasKeysTest)
#include "CanvasKeysTest.moc"

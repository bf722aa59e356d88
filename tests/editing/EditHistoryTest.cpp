// The undo history on its own: a document kept by the test, whose owner's
// posted calls end each event (as the self-test ends them).

#include "editing/EditHistory.h"

#include <QCoreApplication>
#include <QTest>
#include <QUndoStack>

#include <memory>

using namespace pictova;

namespace {

// A document, its history and the owner the history belongs to.
struct Edited {
    std::unique_ptr<QObject> owner = std::make_unique<QObject>();
    CaptureDoc doc;
    EditHistory* history = new EditHistory(
        *owner, [this]() -> const CaptureDoc& { return doc; }, [this](const CaptureDoc& d) { put(d); });
    // Called while a copy is put back, as a change made in reaction to it.
    std::function<void()> onRestore;

    void put(const CaptureDoc& d) {
        doc = d;
        if (onRestore) onRestore();
    }
    void retitle(const QString& name, const QString& title) {
        history->checkpoint(name);
        doc.title = title;
    }
    void endEvent() { QCoreApplication::sendPostedEvents(owner.get(), QEvent::MetaCall); }
    QUndoStack& stack() { return history->stack(); }
};

}  // namespace

class EditHistoryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The calls posted to the owner end the event: the checkpoints before
    // join one step (the oldest copy, the newest name), a later one starts
    // the next step.
    void theOwnersPostedCallsEndAnEvent() {
        Edited e;
        e.retitle(QStringLiteral("First"), QStringLiteral("A"));
        e.retitle(QStringLiteral("Second"), QStringLiteral("B"));
        e.endEvent();
        e.retitle(QStringLiteral("Third"), QStringLiteral("C"));
        e.endEvent();
        QCOMPARE(e.stack().count(), 2);
        e.stack().undo();
        QCOMPARE(e.doc.title, QStringLiteral("B"));
        QCOMPARE(e.stack().undoText(), QStringLiteral("Second"));
        e.stack().undo();
        QCOMPARE(e.doc.title, QString());
        e.stack().redo();
        e.stack().redo();
        QCOMPARE(e.doc.title, QStringLiteral("C"));
    }

    // A checkpoint made while a copy is put back registers nothing: undo
    // and redo leave the history as long as it was.
    void puttingBackRegistersNothing() {
        Edited e;
        e.retitle(QStringLiteral("Title"), QStringLiteral("A"));
        e.endEvent();
        e.onRestore = [&e] { e.history->checkpoint(QStringLiteral("Echo")); };
        e.stack().undo();
        QCOMPARE(e.stack().count(), 1);
        QVERIFY(e.stack().canRedo());
        e.stack().redo();
        QCOMPARE(e.stack().count(), 1);
        QCOMPARE(e.doc.title, QStringLiteral("A"));
        QCOMPARE(e.stack().undoText(), QStringLiteral("Title"));
    }

    // A hold may outlive the history it holds (a dialog open when its editor
    // closes): ending or discarding it then does nothing.
    void aHoldOutlivesItsHistory_data() {
        QTest::addColumn<bool>("discard");
        QTest::newRow("ended") << false;
        QTest::newRow("discarded") << true;
    }
    void aHoldOutlivesItsHistory() {
        QFETCH(bool, discard);
        Edited e;
        QPointer<EditHistory> history = e.history;
        auto hold = std::make_unique<EditHistory::Hold>(*e.history);
        e.retitle(QStringLiteral("Title"), QStringLiteral("A"));
        e.endEvent();
        e.owner.reset();
        QVERIFY(!history);
        if (discard) hold->discard();
        hold.reset();
        QCOMPARE(e.doc.title, QStringLiteral("A"));
    }
};

QTEST_GUILESS_MAIN(EditHistoryTest)
#include "EditHistoryTest.moc"

// The editing model's state, its edit protocol, undo and redo, and autosave.

#include "support/ModelFixture.h"

#include "model/DocRecord.h"
#include "platform/Fonts.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

using namespace pictova;
using namespace pictova::testing;

namespace {

// Adds one mark through the edit protocol and ends the event.
QUuid addMark(ProtocolModel& m, Annotation::Kind kind, QPointF at) {
    Annotation a = mark(kind, at, at + QPointF(40, 30));
    // The checkpoint comes before the change, because it keeps the document as it was for undo.
    // `changed()` follows the edit, so that redrawing and saving see the new mark.
    m.checkpoint(QStringLiteral("Add"));
    m.editDoc().annotations.append(a);
    m.changed();
    // Without this, marks added one after another would count as one event and join a single undo
    // step.
    endEvent();
    return a.id;
}

// Reads the JSON file from disk instead of asking the library, so a test sees what was really
// written. A file that is missing or can't be opened gives nullopt, which the tests take as not
// saved.
std::optional<CaptureDoc> storedRecord(const Library& library, const QUuid& id) {
    QFile f(library.folder() + QLatin1Char('/') + uuidText(id) + QStringLiteral(".json"));
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    return DocRecord::read(f.readAll());
}

}  // namespace

// Most tests edit through the same protocol: `checkpoint()` names the step and keeps the earlier
// document, `editDoc()` gives access to change it, `changed()` announces the change, and
// `endEvent()` closes the step. The results are then checked through the undo stack, the signals
// or the stored files.
class EditorModelTest : public QObject {
    Q_OBJECT

    ModelFixture fx;

private Q_SLOTS:
    // Runs before each data row too, so remembered styles and stamps from one test don't become
    // the starting state of another.
    void init() { fx.reset(); }

    void baseSizesFollowTheCapturedPicture_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<double>("lineWidth");
        QTest::addColumn<double>("fontSize");
        // 400 / 260 is about 1.5, below the smallest line width of 3, and the font size stops at
        // its lower bound of 18.
        QTest::newRow("small") << QSize(400, 300) << 3.0 << 18.0;
        // The line width is the longer side divided by 260, here about 6.15. The font sizes in the
        // middle rows fit the longer side divided by 40: 1600 gives 40 and 1920 gives 48.
        QTest::newRow("1600 x 900") << QSize(1600, 900) << 1600 / 260.0 << 40.0;
        QTest::newRow("1920 x 1080") << QSize(1920, 1080) << 1920 / 260.0 << 48.0;
        // The same sizes as for 1600 x 900, so turning a picture on its side doesn't change how
        // thick its marks are.
        QTest::newRow("tall") << QSize(900, 1600) << 1600 / 260.0 << 40.0;
        // 4000 / 260 is about 15.4, so the upper bound of 12 applies; the font size stops at 64.
        QTest::newRow("large") << QSize(4000, 2000) << 12.0 << 64.0;
    }
    void baseSizesFollowTheCapturedPicture() {
        QFETCH(QSize, size);
        QFETCH(double, lineWidth);
        QFETCH(double, fontSize);
        const QImage picture = solid(size.width(), size.height());
        auto m = fx.model(docFor(picture), picture);
        QCOMPARE(m->picture().baseLineWidth(), lineWidth);
        QCOMPARE(m->picture().baseFontSize(), fontSize);
        // The arrow's default style at those sizes, as nothing is remembered yet.
        QCOMPARE(m->tool(), Tool::arrow);
        QCOMPARE(m->style(), defaultStyle(Tool::arrow, lineWidth, fontSize));
    }

    void initialStampAndRememberedStyle() {
        const QImage picture = solid(400, 300);
        QCOMPARE(fx.model(docFor(picture), picture)->stamp(), QStringLiteral("sf:checkmark.circle.fill"));

        // The first of the recent stamps becomes the current one, so the order of this list
        // matters.
        fx.settings->setRecentStamps({QStringLiteral("emoji:🎉"), QStringLiteral("sf:star.fill")});
        const Style remembered{RGBA::palette()[3], 9, 30, true};
        fx.settings->setToolStyles({{QStringLiteral("arrow"), remembered}});
        // A second model is made after the settings have changed, since the starting stamp and
        // style are taken from what is remembered at that time.
        auto m = fx.model(docFor(picture), picture);
        QCOMPARE(m->stamp(), QStringLiteral("emoji:🎉"));
        QCOMPARE(m->style(), remembered);
        QCOMPARE(m->view().zoom(), 1.0);
        QVERIFY(!m->selection() && m->selectedIDs().isEmpty());
        QVERIFY(!m->textLines().lines());
        QCOMPARE(m->backgroundRemoval().tolerance(), 0.08);
        QVERIFY(m->simplifyRun().whole() && m->simplifyRun().matchText() && m->backgroundRemoval().connected());
        QCOMPARE(m->view().cutEdge(), Cut::Edge::zigzag);
        // Taking over remembered settings is not an edit and must not leave anything to undo.
        QCOMPARE(m->undo().count(), 0);
    }

    void undoAndRedoRestoreWholeDocuments() {
        const QImage picture = solid(400, 300);
        auto m = fx.model(docFor(picture), picture);
        // Whole documents are copied at each stage, so the comparisons below also catch a field
        // that undo forgets to restore.
        const CaptureDoc empty = m->doc();
        addMark(*m, Annotation::Kind::rect, QPointF(10, 10));
        const CaptureDoc one = m->doc();
        addMark(*m, Annotation::Kind::arrow, QPointF(50, 50));
        m->checkpoint(QStringLiteral("Title"));
        m->editDoc().title = QStringLiteral("Renamed");
        // This step changes the title and a mark's colour together. One undo has to take back
        // both, which the comparison with `one` confirms after the next undo.
        m->editDoc().annotations.first().color = RGBA::palette()[2];
        m->changed();
        endEvent();
        const CaptureDoc last = m->doc();
        QCOMPARE(m->undo().count(), 3);
        QCOMPARE(m->undo().undoText(), QStringLiteral("Title"));

        m->undo().undo();
        QCOMPARE(m->doc().annotations.size(), 2);
        QCOMPARE(m->doc().title, QString());
        QCOMPARE(m->undo().redoText(), QStringLiteral("Title"));
        m->undo().undo();
        QCOMPARE(m->doc(), one);
        m->undo().undo();
        QCOMPARE(m->doc(), empty);
        QVERIFY(!m->undo().canUndo());

        // Undo, redo, undo again: the same documents and the same name each time.
        for (int round = 0; round < 2; ++round) {
            m->undo().redo();
            m->undo().redo();
            m->undo().redo();
            QCOMPARE(m->doc(), last);
            QCOMPARE(m->undo().undoText(), QStringLiteral("Title"));
            m->undo().undo();
            m->undo().undo();
            QCOMPARE(m->doc(), one);
            // With one mark left, the step behind is the first "Add" and the step ahead is the
            // second, so both names are the same.
            QCOMPARE(m->undo().undoText(), QStringLiteral("Add"));
            QCOMPARE(m->undo().redoText(), QStringLiteral("Add"));
            m->undo().undo();
            QCOMPARE(m->doc(), empty);
        }
    }

    void checkpointsOfOneEventFormOneStep() {
        const QImage picture = solid(400, 300);
        auto m = fx.model(docFor(picture), picture);
        const CaptureDoc before = m->doc();
        m->checkpoint(QStringLiteral("First"));
        m->editDoc().annotations.append(mark(Annotation::Kind::line, QPointF(1, 1), QPointF(9, 9)));
        m->changed();
        // No event has ended since the first checkpoint, so this one joins its step: the name is
        // replaced, while the copy of the document from before the first edit is kept.
        m->checkpoint(QStringLiteral("Second"));
        m->editDoc().annotations.append(mark(Annotation::Kind::line, QPointF(2, 2), QPointF(8, 8)));
        m->changed();
        endEvent();
        QCOMPARE(m->undo().count(), 1);
        QCOMPARE(m->undo().undoText(), QStringLiteral("Second"));
        m->undo().undo();
        QCOMPARE(m->doc(), before);  // the oldest copy

        // After the event, a new checkpoint is a step of its own.
        m->undo().redo();
        // The redone step is finished history. A later checkpoint must not merge into it, hence
        // two steps.
        addMark(*m, Annotation::Kind::rect, QPointF(5, 5));
        QCOMPARE(m->undo().count(), 2);
    }

    // While a hold lives the checkpoints of many events join one step; ending
    // it keeps that step, discarding takes it back without a trace. A hold
    // that recorded nothing takes back nothing, not even the step before it.
    void aHoldMakesOneStepAcrossEvents_data() {
        QTest::addColumn<int>("edits");
        QTest::addColumn<bool>("discard");
        QTest::newRow("kept") << 3 << false;
        QTest::newRow("discarded") << 3 << true;
        QTest::newRow("nothing recorded, discarded") << 0 << true;
    }
    void aHoldMakesOneStepAcrossEvents() {
        QFETCH(int, edits);
        QFETCH(bool, discard);
        const QImage picture = solid(400, 300);
        auto m = fx.model(docFor(picture), picture);
        // An earlier step has to exist, so that discarding a hold that recorded nothing has
        // something it could wrongly take back.
        addMark(*m, Annotation::Kind::rect, QPointF(10, 10));
        const CaptureDoc before = m->doc();
        {
            // The hold lasts until the end of this block, so the block's closing brace is what
            // ends the joined step.
            EditHistory::Hold hold(m->history());
            for (int i = 1; i <= edits; ++i) {
                m->checkpoint(QStringLiteral("Title"));
                m->editDoc().title = QString::number(i);
                m->changed();
                // Without the hold, ending the event here would make a step of each pass, three in
                // all instead of one.
                endEvent();
            }
            // The first mark is one step. Three held edits add a single step to it, and no edits
            // add none.
            QCOMPARE(m->undo().count(), edits ? 2 : 1);
            if (discard) hold.discard();
        }
        // With three edits kept, the title is "3" and there are two steps. In the other two rows
        // the title is empty and one step remains.
        const bool kept = edits && !discard;
        QCOMPARE(m->doc().title, kept ? QString::number(edits) : QString());
        QCOMPARE(m->undo().count(), kept ? 2 : 1);
        // A discarded step must not be offered for redo either; it is as if it had not happened.
        QVERIFY(!m->undo().canRedo());
        QCOMPARE(m->doc().annotations.size(), 1);
        if (kept) {
            m->undo().undo();
            QCOMPARE(m->doc(), before);
            m->undo().redo();
            QCOMPARE(m->doc().title, QString::number(edits));
        }
        // After the hold a checkpoint is a step of its own again.
        addMark(*m, Annotation::Kind::arrow, QPointF(50, 50));
        // Two separate events after the hold give two steps: 2 + 2 when the held step was kept,
        // otherwise 1 + 2.
        addMark(*m, Annotation::Kind::arrow, QPointF(90, 90));
        QCOMPARE(m->undo().count(), kept ? 4 : 3);
    }

    // Undo during a hold ends the held step; discarding afterwards leaves the
    // undone step for redo, and later edits still join one new step.
    void undoDuringAHold() {
        const QImage picture = solid(400, 300);
        auto m = fx.model(docFor(picture), picture);
        EditHistory::Hold hold(m->history());
        m->checkpoint(QStringLiteral("Title"));
        m->editDoc().title = QStringLiteral("First");
        m->changed();
        endEvent();
        m->undo().undo();
        QCOMPARE(m->doc().title, QString());
        // The held step has already been undone, so there is nothing left for the hold to take
        // back. Removing the step now would cost the user the redo.
        hold.discard();
        QVERIFY(m->undo().canRedo());
        m->undo().redo();
        QCOMPARE(m->doc().title, QStringLiteral("First"));

        // The first hold object still exists here, as it lives to the end of the function, but it
        // has been discarded. The new hold has to gather edits all the same.
        EditHistory::Hold again(m->history());
        for (const QString& title : {QStringLiteral("Second"), QStringLiteral("Third")}) {
            m->checkpoint(QStringLiteral("Title"));
            m->editDoc().title = title;
            m->changed();
            endEvent();
        }
        // The redone "First" and one step for both later titles. Undoing therefore skips "Second"
        // and returns to "First".
        QCOMPARE(m->undo().count(), 2);
        m->undo().undo();
        QCOMPARE(m->doc().title, QStringLiteral("First"));
    }

    void undoLeavesNoSelectionOfVanishedMarks() {
        const QImage picture = solid(400, 300);
        auto m = fx.model(docFor(picture), picture);
        const QUuid keep = addMark(*m, Annotation::Kind::rect, QPointF(10, 10));
        const QUuid id = addMark(*m, Annotation::Kind::arrow, QPointF(60, 60));
        m->selectMany({keep, id}, false);
        // The main selection is the arrow, the very mark the undo below removes. The rectangle was
        // added earlier, so it survives and stays selected.
        QCOMPARE(m->selection(), id);
        m->undo().undo();
        QVERIFY(!m->selection());
        QCOMPARE(m->selectedIDs(), QSet<QUuid>{keep});
        m->undo().redo();
        QCOMPARE(m->doc().annotations.size(), 2);
        QVERIFY(!m->selection());  // back, but not selected again
    }

    void tenQuickEditsGiveOneSave() {
        const QImage picture = solid(400, 300);
        auto m = fx.model(docFor(picture), picture);
        QSignalSpy saves(m.get(), &EditorModel::saved);
        int redraws = 0;
        QObject::connect(m.get(), &EditorModel::redrawNeeded, [&redraws] { ++redraws; });
        for (int i = 0; i < 10; ++i) addMark(*m, Annotation::Kind::rect, QPointF(i * 10, 0));
        QCOMPARE(redraws, 10);
        // Redraws follow each edit at once, while saving waits, so a burst of edits is written in
        // one go.
        QCOMPARE(saves.count(), 0);
        QVERIFY(m->savePending());

        QVERIFY(saves.wait(5000));
        QCOMPARE(saves.count(), 1);
        QCOMPARE(saves.first().first().toBool(), true);
        QVERIFY(!m->savePending());
        const std::optional<CaptureDoc> stored = storedRecord(*fx.library, m->doc().id);
        QVERIFY(stored);
        QCOMPARE(stored->annotations, m->doc().annotations);
        QVERIFY(QFile::exists(fx.library->folder() + QLatin1Char('/') + uuidText(m->doc().id) +
                              QStringLiteral("-thumb.png")));
        // This wait has to be longer than the save delay, or a second save would go unnoticed.
        QVERIFY(!saves.wait(900));  // nothing more follows
    }

    void saveNowReplacesThePendingSave() {
        const QImage picture = solid(400, 300);
        auto m = fx.model(docFor(picture), picture);
        QSignalSpy saves(m.get(), &EditorModel::saved);
        addMark(*m, Annotation::Kind::rect, QPointF(10, 10));
        QVERIFY(m->savePending());
        QVERIFY(m->saveNow());
        QVERIFY(!m->savePending());
        // `saveNow()` hands the document over and returns; the signal comes once the background
        // write has finished, so the count has to be waited for.
        QTRY_COMPARE(saves.count(), 1);  // once it is written
        QCOMPARE(saves.first().first().toBool(), true);
        QVERIFY(!saves.wait(900));
        QVERIFY(storedRecord(*fx.library, m->doc().id));
    }

    void aReleasedModelSavesNothing() {
        const QImage picture = solid(400, 300);
        auto m = fx.model(docFor(picture), picture);
        // Copied before the model is destroyed, because the document goes away with it.
        const QUuid id = m->doc().id;
        addMark(*m, Annotation::Kind::rect, QPointF(10, 10));
        QVERIFY(m->savePending());
        m.reset();
        // Gives a save timer that outlived the model time to fire. Neither the file nor the
        // library's own entry may exist afterwards.
        QTest::qWait(900);
        QVERIFY(!storedRecord(*fx.library, id));
        QVERIFY(!fx.library->doc(id));
    }

    void aFailedSaveKeepsTheEditsAndTellsTheUser() {
        const QImage picture = solid(400, 300);
        auto m = fx.model(docFor(picture), picture);
        QSignalSpy messages(m.get(), &EditorModel::messageShown);
        addMark(*m, Annotation::Kind::rect, QPointF(10, 10));

        // The library folder is replaced by a plain file: nothing can be written.
        const QString folder = fx.library->folder();
        // Removing the folder alone might not be enough, since a save could create it again. A
        // plain file at the same path prevents that.
        QVERIFY(QDir(folder).removeRecursively());
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        // True means that the save was accepted, not that it succeeded. The failure is reported
        // later through the message.
        QVERIFY(m->saveNow());  // handed over; the write fails in the background
        QTRY_COMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().toString(), QStringLiteral("Couldn't save the capture"));
        QCOMPARE(messages.first().at(1).toString(), QStringLiteral("exclamationmark.triangle.fill"));
        QCOMPARE(messages.first().at(2).toDouble(), 1.4);
        QCOMPARE(m->doc().annotations.size(), 1);

        // Once the folder is back, the next save writes the kept edits.
        QVERIFY(QFile::remove(folder));
        QVERIFY(QDir().mkpath(folder));
        // No new edit is made first: the document still in the model is enough to write everything
        // the failed save lost.
        QVERIFY(m->saveNow());
        QTRY_VERIFY(storedRecord(*fx.library, m->doc().id));
        QCOMPARE(storedRecord(*fx.library, m->doc().id)->annotations.size(), 1);
    }

    void onlyAPipelineChangeRebuildsTheWorkingPicture() {
        const QImage picture = solid(400, 300);
        auto m = fx.model(docFor(picture, {mark(Annotation::Kind::rect, QPointF(5, 5), QPointF(50, 50))}), picture);
        const QList<TextLine> lines{{QRectF(1, 2, 30, 10), QStringLiteral("Hello"), RGBA(), RGBA(1, 1, 1)}};
        // Lines set by hand act as a marker. They stay as long as the working picture does and are
        // cleared when it is rebuilt.
        m->textLines().setLines(lines);
        const QString key = m->picture().appliedKey();
        QCOMPARE(key, m->doc().pipelineKey());

        // Restyling a mark keeps the picture and what was read from it.
        m->select(m->doc().annotations.first().id);
        m->setStyle([](Style& s) { s.color = RGBA::palette()[4]; });
        endEvent();
        QCOMPARE(m->picture().appliedKey(), key);
        QCOMPARE(m->textLines().lines(), std::optional(lines));

        // A filter changed and changed back within one edit is no change.
        m->checkpoint(QStringLiteral("Filter"));
        // Both assignments come before `changed()`, which compares the key of the result with the
        // applied one. The filter ends up unset as before, so nothing is rebuilt.
        m->editDoc().filter = QStringLiteral("invert");
        m->editDoc().filter.reset();
        m->changed();
        endEvent();
        QCOMPARE(m->picture().appliedKey(), key);
        QCOMPARE(m->textLines().lines(), std::optional(lines));

        m->checkpoint(QStringLiteral("Filter"));
        m->editDoc().filter = QStringLiteral("invert");
        m->changed();
        endEvent();
        // The inverted filter alters the pixels themselves, so the key moves on and the lines read
        // from the old pixels no longer hold.
        QVERIFY(m->picture().appliedKey() != key);
        QCOMPARE(m->picture().appliedKey(), m->doc().pipelineKey());
        QVERIFY(!m->textLines().lines());  // to be read again from the new picture

        m->undo().undo();
        // Undo goes through the same comparison as an edit, so taking the filter back also brings
        // the working picture back.
        QCOMPARE(m->picture().appliedKey(), key);
    }

    void editTextReadsTheLinesOnceInTheBackground() {
        // The fonts have to be registered before the painter below asks for one.
        Fonts::registerAll();
        QImage picture = solid(640, 160, QColor(255, 255, 255));
        {
            // The painter lives in a block of its own, so painting has ended before the picture is
            // handed to the model.
            QPainter p(&picture);
            p.setFont(Fonts::ui(40));
            p.setPen(QColor(20, 20, 160));
            p.drawText(QPointF(30, 90), QStringLiteral("Invoice total"));
        }
        auto m = fx.model(docFor(picture), picture);
        int redraws = 0;
        QObject::connect(m.get(), &EditorModel::redrawNeeded, [&redraws] { ++redraws; });
        m->setTool(Tool::editText);
        // Choosing the tool starts the reading by itself; no call to `scan()` is needed.
        QVERIFY(m->textLines().scanning());
        QVERIFY(!m->textLines().lines());
        m->setTool(Tool::editText);  // asked again while reading: no second reading
        QTRY_VERIFY_WITH_TIMEOUT(m->textLines().lines().has_value(), 20000);
        QVERIFY(!m->textLines().scanning());
        QCOMPARE(m->textLines().lines()->size(), 1);
        const TextLine line = m->textLines().lines()->first();
        QVERIFY2(line.text.contains(QStringLiteral("Invoice")), qPrintable(line.text));
        // The box is only required to overlap the area around the drawn text, since recognition
        // doesn't give exact edges.
        QVERIFY(line.rect.intersects(QRectF(30, 50, 300, 50)));
        // The pen colour (20, 20, 160) is about 0.08 red and 0.63 blue, so the margin of 0.2
        // leaves room for pixels blended with the white paper.
        QVERIFY(line.ink.b > line.ink.r + 0.2);  // the blue letters
        QVERIFY(line.paper.luminance() > 0.95);
        // The second choice of the tool redraws although it starts no reading. A second reading
        // would have shown up here as a fourth redraw.
        QCOMPARE(redraws, 3);  // two tool choices, one result

        m->setTool(Tool::editText);  // known: nothing is read again
        QVERIFY(!m->textLines().scanning());

        // Lines read from a picture that changed meanwhile are dropped.
        m->textLines().setLines(std::nullopt);
        m->textLines().scan();
        // The filter changes while the reading is still under way. Its result belongs to the old
        // picture and is dropped, and the lines stay unset when scanning ends.
        m->checkpoint(QStringLiteral("Filter"));
        m->editDoc().filter = QStringLiteral("invert");
        m->changed();
        QTRY_VERIFY_WITH_TIMEOUT(!m->textLines().scanning(), 20000);
        QVERIFY(!m->textLines().lines());
    }
};

// Supplies `main()` and runs the slots. The moc file is included below because the class is
// declared in a source file and not in a header.
QTEST_MAIN(EditorModelTest)
#include "EditorModelTest.moc"

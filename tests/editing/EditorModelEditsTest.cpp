// Tools, styles, quick styles and stamps; selecting and arranging marks.

#include "support/ModelFixture.h"

#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

#include <cmath>
#include <limits>

using namespace pictova;
using namespace pictova::testing;

namespace {

// The list follows drawing order, so ids[i] belongs to annotations[i] at the time of the call. It
// is a separate list: later arranging or deleting leaves it alone, which lets a test compare the
// order before and after.
QList<QUuid> idsOf(const QList<Annotation>& marks) {
    QList<QUuid> ids;
    for (const Annotation& a : marks) ids.append(a.id);
    return ids;
}

// The mark spans 50 by 40 from its start point. The style fields are set after mark() has built
// it, so they win over whatever it filled in.
Annotation styled(Annotation::Kind kind, QPointF at, const RGBA& color, double width, bool filled = false) {
    Annotation a = mark(kind, at, at + QPointF(50, 40));
    a.color = color;
    a.lineWidth = width;
    a.filled = filled;
    return a;
}

}  // namespace

// A test builds a model over the shared picture, drives it as the editor would, then checks up to
// three places: the document, the undo stack and the stored settings. Selection decides what most
// edits touch, so it comes first. Where edits have to count as separate undo steps, endEvent()
// stands between them.
class EditorModelEditsTest : public QObject {
    Q_OBJECT

    ModelFixture fx;
    // The size matters: the default line width of 3 expected in the first test belongs to a
    // picture this large.
    QImage picture = solid(400, 300);

    // The caller owns the model. Without marks the document starts empty, and the same picture
    // serves as document source and as base.
    std::unique_ptr<EditorModel> model(const QList<Annotation>& marks = {}) {
        return fx.model(docFor(picture, marks), picture);
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row. Checks such as "exactly one
    // remembered tool style" rely on settings that an earlier test hasn't filled.
    void init() { fx.reset(); }

    // ---- tools and styles ---------------------------------------------------

    void switchingToolsLoadsTheRememberedStyleOnlyWithoutSelection() {
        // Width, third value and fill all differ from the default expected below, so a style that
        // was really loaded can't be mistaken for the default.
        const Style rectStyle{RGBA::palette()[5], 11, 20, true};
        fx.settings->setToolStyles({{QStringLiteral("rect"), rectStyle}});
        auto m = model({styled(Annotation::Kind::ellipse, QPointF(10, 10), RGBA::palette()[1], 4)});
        int redraws = 0;
        QObject::connect(m.get(), &EditorModel::redrawNeeded, [&] { ++redraws; });

        // Nothing is selected yet, so the switch loads what is remembered for the rectangle.
        m->setTool(Tool::rect);
        QCOMPARE(m->style(), rectStyle);
        // Nothing remembered: the yellow default at this picture's line width.
        m->setTool(Tool::highlight);
        QCOMPARE(m->style(), (Style{RGBA::bytes(255, 204, 0), 3, 18, false}));

        // Selecting loads the mark's own style. From here on the style belongs to the ellipse, and
        // a tool switch must not replace it.
        m->select(m->doc().annotations.first().id);
        const Style ofMark = m->style();
        QCOMPARE(ofMark.color, RGBA::palette()[1]);
        // The rectangle still has a remembered style, but loading it now would show a style the
        // selected ellipse doesn't have.
        m->setTool(Tool::rect);
        QCOMPARE(m->style(), ofMark);
        // Three tool switches and one selection. The last switch counts as well, although it
        // leaves the style as it was.
        QCOMPARE(redraws, 4);
    }

    // The edit changes only the colour, yet the whole style of the primary mark reaches every
    // selected mark: widths 4, 5 and 6 all end as 6. The style is remembered once, for the primary
    // mark's tool.
    void styleChangesRestyleEverySelectedMarkInOneStep() {
        auto m = model({styled(Annotation::Kind::rect, QPointF(10, 10), RGBA::palette()[0], 4),
                        styled(Annotation::Kind::arrow, QPointF(60, 10), RGBA::palette()[1], 5),
                        styled(Annotation::Kind::line, QPointF(110, 10), RGBA::palette()[2], 6),
                        styled(Annotation::Kind::ellipse, QPointF(160, 10), RGBA::palette()[3], 7)});
        const QList<QUuid> ids = idsOf(m->doc().annotations);
        // The last id in the list becomes primary, so the model's style now has the line's width
        // of 6.
        m->selectMany({ids[0], ids[1], ids[2]}, false);  // the line is primary
        // The function receives the current style and edits it in place; fields it doesn't touch
        // keep the primary mark's values.
        m->setStyle([](Style& s) { s.color = RGBA::palette()[6]; });
        endEvent();

        QCOMPARE(m->undo().count(), 1);
        QCOMPARE(m->undo().undoText(), QStringLiteral("Style"));
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(m->doc().annotations[i].color, RGBA::palette()[6]);
            QCOMPARE(m->doc().annotations[i].lineWidth, 6.0);  // every field follows the style
        }
        // The ellipse wasn't selected and keeps its colour.
        QCOMPARE(m->doc().annotations[3].color, RGBA::palette()[3]);
        // Remembered under "line", the primary mark's tool. The size check below proves that
        // rectangle and arrow got no entry.
        QCOMPARE(fx.settings->toolStyles().value(QStringLiteral("line")), m->style());
        QCOMPARE(fx.settings->toolStyles().size(), 1);

        // Without a selection the style is remembered and nothing is registered.
        m->select(std::nullopt);
        // With no selection the current tool names the entry, so the pen has to be chosen before
        // the style changes. The undo count stays at the 1 left by the restyling above.
        m->setTool(Tool::pen);
        m->setStyle([](Style& s) { s.lineWidth = 9; });
        QCOMPARE(m->undo().count(), 1);
        QCOMPARE(fx.settings->toolStyles().value(QStringLiteral("pen")).lineWidth, 9.0);
    }

    // Each row gives a kind of mark and the tool its quick style must be filed under. The fill
    // only makes a difference for text: a filled text counts as a callout. A patch has no tool of
    // its own and falls back to the current one.
    void styleToolOfTheSelectedMark_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("filled");
        QTest::addColumn<QString>("tool");
        QTest::newRow("line") << int(Annotation::Kind::line) << false << "line";
        QTest::newRow("erase") << int(Annotation::Kind::erase) << false << "eraser";
        QTest::newRow("text") << int(Annotation::Kind::text) << false << "text";
        QTest::newRow("callout") << int(Annotation::Kind::text) << true << "callout";
        QTest::newRow("patch: the current tool") << int(Annotation::Kind::patch) << false << "spotlight";
    }
    void styleToolOfTheSelectedMark() {
        QFETCH(int, kind);
        QFETCH(bool, filled);
        QFETCH(QString, tool);
        auto m = model({styled(Annotation::Kind(kind), QPointF(10, 10), RGBA::palette()[2], 4, filled)});
        // Spotlight is current in every row, so a result other than "spotlight" can only come from
        // the selected mark.
        m->setTool(Tool::spotlight);
        m->select(m->doc().annotations.first().id);
        m->saveQuickStyle();
        // The optional is dereferenced unchecked, so the names in the table must be raw values
        // that Tools knows.
        QCOMPARE(fx.settings->quickStyles().last().tool, *Tools::fromRawValue(tool));
        QCOMPARE(m->quickStyles().last().style, m->style());
    }

    // The tool is judged by the mark as it was before the edit. Once filled, the same mark would
    // count as a callout, and the new style would land under the wrong tool.
    void fillingASelectedTextIsRememberedAsText() {
        auto m = model({styled(Annotation::Kind::text, QPointF(10, 10), RGBA::palette()[0], 6)});
        m->select(m->doc().annotations.first().id);
        m->setStyle([](Style& s) { s.filled = true; });
        QVERIFY(fx.settings->toolStyles().value(QStringLiteral("text")).filled);
        QVERIFY(!fx.settings->toolStyles().contains(QStringLiteral("callout")));
        QVERIFY(m->doc().annotations.first().filled);
    }

    void quickStylesAreSavedOncePerToolAndDeleted() {
        // Starts from an empty list, so the counts below include only what this test saves.
        fx.settings->setQuickStyles({});
        auto m = model();
        QSignalSpy announced(m.get(), &EditorModel::quickStylesChanged);
        m->setTool(Tool::rect);
        m->saveQuickStyle();
        // The same tool with the same style again: the list must not grow.
        m->saveQuickStyle();
        QCOMPARE(fx.settings->quickStyles().size(), 1);
        m->setTool(Tool::ellipse);
        // Gives the ellipse the rectangle's style on purpose. Equal styles are duplicates only
        // within one tool, so the next save adds a second entry.
        m->setStyle([&m](Style& s) { s = m->rememberedStyle(Tool::rect); });
        m->saveQuickStyle();
        QCOMPARE(fx.settings->quickStyles().size(), 2);
        // The settings hold the quick styles of all tools, while the model lists those of the tool
        // in use: here one of the two.
        QCOMPARE(m->quickStyles().size(), 1);
        QCOMPARE(m->quickStyles().first().tool, Tool::ellipse);

        // A copy, because the entry it came from is deleted further down.
        const QuickStyle rect = fx.settings->quickStyles().first();
        m->setTool(Tool::arrow);
        // A quick style saved for one tool can be applied while another is current; deleting it
        // doesn't depend on the current tool either.
        m->applyQuickStyle(rect);
        QCOMPARE(m->style(), rect.style);
        m->deleteQuickStyle(rect);
        QCOMPARE(fx.settings->quickStyles().size(), 1);
        QCOMPARE(fx.settings->quickStyles().first().tool, Tool::ellipse);
        // The stored list changed three times: first rectangle save, ellipse save, deletion. The
        // repeated save and the applying changed nothing in it.
        QCOMPARE(announced.count(), 3);
    }

    void recentStampsHoldTwelveDistinctNewestFirst() {
        auto m = model();
        // One more than the list holds: after 13 choices, 13 down to 2 remain and 1 has dropped
        // out.
        for (int i = 1; i <= 13; ++i) m->chooseStamp(QStringLiteral("emoji:%1").arg(i));
        QStringList recent = fx.settings->recentStamps();
        QCOMPARE(recent.size(), 12);
        QCOMPARE(recent.first(), QStringLiteral("emoji:13"));
        QCOMPARE(recent.last(), QStringLiteral("emoji:2"));  // the oldest went

        // Number 7 is already in the list, so it moves to the front. Nothing is pushed out and the
        // size stays 12.
        m->chooseStamp(QStringLiteral("emoji:7"));
        recent = fx.settings->recentStamps();
        QCOMPARE(recent.size(), 12);
        QCOMPARE(recent.first(), QStringLiteral("emoji:7"));
        QCOMPARE(recent.count(QStringLiteral("emoji:7")), 1);
        QCOMPARE(m->stamp(), QStringLiteral("emoji:7"));
        // With no stamp selected, choosing one affects the stamp for later use and the recent
        // list, never the document.
        QCOMPARE(m->undo().count(), 0);
    }

    void choosingAStampRestampsOnlyASelectedStamp() {
        Annotation stamp = mark(Annotation::Kind::stamp, QPointF(10, 10), QPointF(60, 60));
        stamp.text = QStringLiteral("sf:star.fill");
        auto m = model({stamp, mark(Annotation::Kind::arrow, QPointF(0, 0), QPointF(9, 9))});

        // The arrow is selected, so the new choice must not reach the stamp mark lying unselected
        // in the same document.
        m->select(m->doc().annotations[1].id);
        m->chooseStamp(QStringLiteral("sf:flag.fill"));
        QCOMPARE(m->undo().count(), 0);
        QCOMPARE(m->doc().annotations[0].text, QStringLiteral("sf:star.fill"));

        // Now the stamp itself is selected, and the same call becomes an edit of its text that can
        // be undone.
        m->select(stamp.id);
        m->chooseStamp(QStringLiteral("emoji:👍"));
        QCOMPARE(m->doc().annotations[0].text, QStringLiteral("emoji:👍"));
        QCOMPARE(m->undo().undoText(), QStringLiteral("Change Stamp"));
    }

    // The next number is the highest step number plus one, or 1 without steps: 1 and 3 give 4, not
    // the free 2.
    void nextStepFollowsTheHighestNumber_data() {
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<int>("next");
        QTest::newRow("none") << QList<int>{} << 1;
        QTest::newRow("gaps are not filled") << QList<int>{1, 3} << 4;
        QTest::newRow("unordered") << QList<int>{5, 2} << 6;
    }
    void nextStepFollowsTheHighestNumber() {
        QFETCH(QList<int>, numbers);
        QFETCH(int, next);
        // The rectangle carries the number 40 but is no step. Were other kinds counted, every row
        // would answer 41.
        QList<Annotation> marks{mark(Annotation::Kind::rect, QPointF(0, 0), QPointF(5, 5), 40)};
        for (int n : numbers) marks.append(mark(Annotation::Kind::step, QPointF(n, n), QPointF(), n));
        QCOMPARE(model(marks)->nextStep(), next);
    }

    // ---- selection ------------------------------------------------------------

    void selectingFollowsTheStyleOfTheMark() {
        auto m = model({styled(Annotation::Kind::rect, QPointF(10, 10), RGBA::palette()[4], 10, true)});
        const Style before = m->style();
        const QUuid ghost = QUuid::createUuid();
        m->select(ghost);  // names no mark: selected, style untouched
        QCOMPARE(m->selection(), ghost);
        QCOMPARE(m->style(), before);
        QVERIFY(!m->selected());
        // A gesture started on a selection without a mark behind it has nothing to move; once it
        // is over, the stale id is gone from the selection.
        m->beginGesture(EditorModel::Gesture::move);
        m->endGesture();
        QVERIFY(!m->selection());
        QVERIFY(m->selectedIDs().isEmpty());

        m->select(m->doc().annotations.first().id);
        QCOMPARE(m->style(), (Style{RGBA::palette()[4], 10, 32, true}));
        QCOMPARE(m->selected()->id, m->doc().annotations.first().id);
    }

    void togglingKeepsTheFirstRemainingMarkPrimary() {
        auto m = model({mark(Annotation::Kind::rect, QPointF(1, 1), QPointF(5, 5)),
                        mark(Annotation::Kind::line, QPointF(2, 2), QPointF(6, 6)),
                        mark(Annotation::Kind::arrow, QPointF(3, 3), QPointF(7, 7))});
        const QList<QUuid> ids = idsOf(m->doc().annotations);
        const Style before = m->style();
        // Toggled from the top down, so the mark added last is also the lowest in drawing order,
        // and it ends up primary.
        m->toggleSelect(ids[2]);
        m->toggleSelect(ids[1]);
        m->toggleSelect(ids[0]);
        QCOMPARE(m->selection(), ids[0]);
        QCOMPARE(m->style(), before);  // toggling never restyles
        m->toggleSelect(ids[0]);
        QCOMPARE(m->selection(), ids[1]);  // first in drawing order of those left
        QCOMPARE(m->selectedIDs(), (QSet<QUuid>{ids[1], ids[2]}));
        m->toggleSelect(ids[2]);  // not primary: the primary stays
        QCOMPARE(m->selection(), ids[1]);
        // Toggling off the last mark has to clear both the primary and the set; the two must not
        // disagree.
        m->toggleSelect(ids[1]);
        QVERIFY(!m->selection());
        QVERIFY(m->selectedIDs().isEmpty());
    }

    void selectManyReplacesOrExtends() {
        auto m = model({mark(Annotation::Kind::rect, QPointF(1, 1), QPointF(5, 5)),
                        styled(Annotation::Kind::line, QPointF(2, 2), RGBA::palette()[7], 8)});
        const QList<QUuid> ids = idsOf(m->doc().annotations);
        m->select(ids[0]);
        // Extending by nothing keeps the selection and its primary. The same empty list without
        // extending, further down, clears everything.
        m->selectMany({}, true);
        QCOMPARE(m->selection(), ids[0]);
        // When extending, the last id given takes over as primary and its style is loaded.
        m->selectMany({ids[1]}, true);
        QCOMPARE(m->selectedIDs(), (QSet<QUuid>{ids[0], ids[1]}));
        QCOMPARE(m->selection(), ids[1]);
        QCOMPARE(m->style().color, RGBA::palette()[7]);
        m->selectMany({}, false);
        QVERIFY(!m->selection() && m->selectedIDs().isEmpty());

        m->selectAll();
        QCOMPARE(m->selection(), ids[1]);  // the topmost
        QCOMPARE(m->selectedIDs().size(), 2);
        auto empty = model();
        // A selection naming no mark is set first, so selecting all in an empty document must
        // clear it rather than leave it standing.
        empty->select(QUuid::createUuid());
        empty->selectAll();
        QVERIFY(!empty->selection() && empty->selectedIDs().isEmpty());
    }

    // ---- arrangement ------------------------------------------------------------

    void aDragOfManyLiveMovesIsOneStepAndOneSave() {
        auto m = model({mark(Annotation::Kind::rect, QPointF(10, 10), QPointF(50, 50)),
                        mark(Annotation::Kind::arrow, QPointF(100, 100), QPointF(150, 120))});
        QSignalSpy saves(m.get(), &EditorModel::saved);
        const QUuid moved = m->doc().annotations.first().id;
        m->beginGesture(EditorModel::Gesture::move);
        endEvent();
        // Every move ends its own event, yet the open gesture holds them together as one step.
        // Fifty moves by (1, 2) add up to (50, 100), taking the start from (10, 10) to (60, 110).
        for (int i = 0; i < 50; ++i) {
            m->liveMove({moved}, QPointF(1, 2));
            endEvent();
        }
        // While the gesture is open no save may be waiting, or a drag would write the document
        // again and again.
        QVERIFY(!m->savePending());
        m->endGesture();
        QCOMPARE(m->doc().annotations[0].start, QPointF(60, 110));
        QCOMPARE(m->doc().annotations[1].start, QPointF(100, 100));
        QVERIFY(saves.wait(5000));
        QCOMPARE(saves.count(), 1);
        QCOMPARE(m->undo().count(), 1);
        // One undo takes back all fifty moves.
        m->undo().undo();
        QCOMPARE(m->doc().annotations[0].start, QPointF(10, 10));
    }

    void nudgeMovesTheSelectionAsOneStepEach() {
        auto m = model({mark(Annotation::Kind::rect, QPointF(10, 10), QPointF(50, 50)),
                        mark(Annotation::Kind::arrow, QPointF(100, 100), QPointF(150, 120))});
        // Nothing is selected, so no empty step may land on the undo stack.
        m->nudge(QPointF(1, 0));
        QCOMPARE(m->undo().count(), 0);
        m->selectAll();
        m->nudge(QPointF(1, 0));
        // Ends the first nudge's event, so that the second becomes a step of its own.
        endEvent();
        m->nudge(QPointF(0, 10));
        endEvent();
        QCOMPARE(m->undo().count(), 2);
        QCOMPARE(m->undo().undoText(), QStringLiteral("Nudge"));
        // Both nudges add up: (50, 50) moves by (1, 0) and (0, 10) to (51, 60).
        QCOMPARE(m->doc().annotations[0].end, QPointF(51, 60));
        QCOMPARE(m->doc().annotations[1].start, QPointF(101, 110));
    }

    // One bad coordinate in an offset is enough to refuse all of it: the finite 3 or 2 beside it
    // isn't applied either.
    void offsetsThatAreNoNumbersMoveNothing_data() {
        QTest::addColumn<QPointF>("by");
        QTest::newRow("nan") << QPointF(std::nan(""), 3);
        QTest::newRow("infinite") << QPointF(2, -std::numeric_limits<double>::infinity());
    }
    void offsetsThatAreNoNumbersMoveNothing() {
        QFETCH(QPointF, by);
        auto m = model({mark(Annotation::Kind::rect, QPointF(10, 10), QPointF(50, 50))});
        const QList<Annotation> before = m->doc().annotations;
        m->selectAll();
        // Both ways of moving are tried, the single step and the live move of a drag. A NaN let in
        // by either would stick, since adding to it gives NaN again.
        m->nudge(by);
        m->liveMove(m->selectedIDs(), by);
        QCOMPARE(m->undo().count(), 0);
        QCOMPARE(m->doc().annotations, before);
        // The document stays one that can be saved.
        m->nudge(QPointF(1, 1));
        // The spy is set up before saveNow(), so a signal sent during the call is counted too.
        QSignalSpy saves(m.get(), &EditorModel::saved);
        QVERIFY(m->saveNow());
        QTRY_COMPARE(saves.count(), 1);
        QCOMPARE(saves.first().first().toBool(), true);
    }

    // The step's name depends on the number of marks: plain "Delete" for one, the count in the
    // name for more.
    void deletingIsOneStepThatUndoesInPlace_data() {
        QTest::addColumn<QList<int>>("chosen");
        QTest::addColumn<QString>("name");
        QTest::newRow("one") << QList<int>{1} << "Delete";
        QTest::newRow("two") << QList<int>{0, 2} << "Delete 2 Marks";
        QTest::newRow("three") << QList<int>{0, 1, 2} << "Delete 3 Marks";
    }
    void deletingIsOneStepThatUndoesInPlace() {
        QFETCH(QList<int>, chosen);
        QFETCH(QString, name);
        auto m = model({mark(Annotation::Kind::rect, QPointF(1, 1), QPointF(5, 5)),
                        mark(Annotation::Kind::line, QPointF(2, 2), QPointF(6, 6)),
                        mark(Annotation::Kind::arrow, QPointF(3, 3), QPointF(7, 7)),
                        mark(Annotation::Kind::pen, QPointF(4, 4), QPointF(8, 8))});
        // Kept whole, so the comparison after undo covers the order and every compared field, not
        // just the number of marks.
        const QList<Annotation> before = m->doc().annotations;
        QList<QUuid> ids;
        for (int i : chosen) ids.append(before[i].id);
        m->selectMany(ids, false);
        m->deleteSelection();
        endEvent();
        QCOMPARE(m->doc().annotations.size(), before.size() - chosen.size());
        for (const Annotation& a : m->doc().annotations) QVERIFY(!ids.contains(a.id));
        QVERIFY(!m->selection() && m->selectedIDs().isEmpty());
        QCOMPARE(m->undo().count(), 1);
        QCOMPARE(m->undo().undoText(), name);
        m->undo().undo();
        QCOMPARE(m->doc().annotations, before);
        // Undo brings the marks back but not their selection.
        QVERIFY(m->selectedIDs().isEmpty());
    }

    void duplicatingRenumbersStepsAndSelectsTheCopies() {
        auto m = model({mark(Annotation::Kind::step, QPointF(10, 10), QPointF(), 1),
                        mark(Annotation::Kind::rect, QPointF(30, 30), QPointF(60, 60)),
                        mark(Annotation::Kind::step, QPointF(80, 80), QPointF(), 2)});
        // Duplicating without a selection registers nothing.
        m->duplicateSelection();
        QCOMPARE(m->undo().count(), 0);

        const QList<Annotation> before = m->doc().annotations;
        // Given out of order on purpose: the copies must follow the document's order, not the
        // order of selection.
        m->selectMany({before[2].id, before[0].id, before[1].id}, false);
        m->duplicateSelection();
        endEvent();
        const QList<Annotation>& after = m->doc().annotations;
        QCOMPARE(after.size(), 6);
        QCOMPARE(after.mid(0, 3), before);
        // Copies in document order, on top, moved by 24 and 24.
        QCOMPARE(after[3].kind, Annotation::Kind::step);
        // The highest step was 2, so the copied steps become 3 and 4, and nextStep() answers 5
        // afterwards.
        QCOMPARE(after[3].number, 3);
        QCOMPARE(after[3].start, QPointF(34, 34));
        QCOMPARE(after[4].kind, Annotation::Kind::rect);
        QCOMPARE(after[4].end, QPointF(84, 84));
        QCOMPARE(after[5].number, 4);
        QCOMPARE(after[5].start, QPointF(104, 104));
        // Copies need ids of their own; with shared ones, selecting a copy would name the original
        // as well.
        for (int i = 3; i < 6; ++i) QVERIFY(!idsOf(before).contains(after[i].id));
        QCOMPARE(m->selectedIDs(), (QSet<QUuid>{after[3].id, after[4].id, after[5].id}));
        // The selection moves to the copies, with the topmost as primary.
        QCOMPARE(m->selection(), after[5].id);
        QCOMPARE(m->undo().undoText(), QStringLiteral("Duplicate"));
        QCOMPARE(m->nextStep(), 5);
    }

    void arrangingMovesOnlyThePrimaryMark() {
        auto m = model({mark(Annotation::Kind::rect, QPointF(1, 1), QPointF(5, 5)),
                        mark(Annotation::Kind::line, QPointF(2, 2), QPointF(6, 6)),
                        mark(Annotation::Kind::arrow, QPointF(3, 3), QPointF(7, 7)),
                        mark(Annotation::Kind::pen, QPointF(4, 4), QPointF(8, 8))});
        const QList<QUuid> ids = idsOf(m->doc().annotations);
        m->bringToFront();
        QCOMPARE(m->undo().count(), 0);

        // All three stay selected, but ids[1] comes last and is primary, so it alone moves to the
        // front.
        m->selectMany({ids[0], ids[2], ids[1]}, false);
        m->bringToFront();
        endEvent();
        // The end of the list is drawn on top: 0, 1, 2, 3 becomes 0, 2, 3, 1.
        QCOMPARE(idsOf(m->doc().annotations), (QList<QUuid>{ids[0], ids[2], ids[3], ids[1]}));
        QCOMPARE(m->undo().undoText(), QStringLiteral("Bring to Front"));
        m->select(ids[3]);
        m->sendToBack();
        endEvent();
        QCOMPARE(idsOf(m->doc().annotations), (QList<QUuid>{ids[3], ids[0], ids[2], ids[1]}));
        QCOMPARE(m->undo().undoText(), QStringLiteral("Send to Back"));
        // Two arrangements, two steps: undoing both restores the first order.
        m->undo().undo();
        m->undo().undo();
        QCOMPARE(idsOf(m->doc().annotations), ids);
    }
};

// Supplies main() with the application object that signals and timed waits need. The moc file is
// included below because the Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(EditorModelEditsTest)
#include "EditorModelEditsTest.moc"

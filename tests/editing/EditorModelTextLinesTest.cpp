// The picture's text lines: retyping a line, reading the lines on demand, and
// copying the text of the finished picture.

#include "support/ModelFixture.h"
#include "support/TextPicture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QUndoStack>

using namespace pictova;
using namespace pictova::testing;

// Exercises a model's textLines() on pictures made in code. Retyping is checked through the marks
// it adds, the remaining lines, the selection and the undo stack. Reading on demand answers
// through a callback, at once when lines are already stored and otherwise later from the event
// loop, so those tests have to wait. Grabbing text is checked through the clipboard and the
// message shown. The lines are an optional, and unset means not read yet, which is not the same as
// an empty list.
class EditorModelTextLinesTest : public QObject {
    Q_OBJECT

    ModelFixture fx;

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so every run gets a fresh
    // library and settings. Each model is a local of its test and is gone before the reset
    // replaces the library and settings it was built on.
    void init() { fx.reset(); }

    // ---- retyping -------------------------------------------------------------------

    void replaceTextCoversTheLineAndRetypesIt_data() {
        QTest::addColumn<QRectF>("line");
        QTest::addColumn<double>("grow");
        QTest::addColumn<double>("fontSize");
        QTest::addColumn<double>("raise");
        // The expected numbers follow the line's height: the cover grows by 12% of it but at least
        // 2, the font size is 92% of it but at least 8, and the raise is 18% of the font size.
        // Here 12% of 10 is 1.2, so 2 applies, and 0.18 * 9.2 = 1.656.
        QTest::newRow("10 pixels high") << QRectF(40, 60, 120, 10) << 2.0 << 9.2 << 1.656;
        QTest::newRow("20 pixels high") << QRectF(40, 60, 120, 20) << 2.4 << 18.4 << 3.312;
        QTest::newRow("50 pixels high") << QRectF(40, 60, 300, 50) << 6.0 << 46.0 << 8.28;
        // Both lower limits apply: 12% of 5 is 0.6, which becomes 2, and 92% of 5 is 4.6, which
        // becomes 8. The raise then follows the limited font size, 0.18 * 8 = 1.44, not the
        // height.
        QTest::newRow("5 pixels high") << QRectF(40, 60, 50, 5) << 2.0 << 8.0 << 1.44;
    }
    void replaceTextCoversTheLineAndRetypesIt() {
        QFETCH(QRectF, line);
        QFETCH(double, grow);
        QFETCH(double, fontSize);
        QFETCH(double, raise);

        const QImage picture = solid(600, 400);
        // A mark that exists beforehand shows that retyping appends after the existing marks and
        // that undoing it leaves them as they were.
        const Annotation earlier = mark(Annotation::Kind::arrow, QPointF(1, 1), QPointF(30, 30));
        auto m = fx.model(docFor(picture, {earlier}), picture);
        const RGBA ink(0.1, 0.2, 0.7, 1), paper(0.95, 0.9, 0.8, 1);
        const TextLine retyped{line, QStringLiteral("Invoice total"), ink, paper};
        const TextLine other{QRectF(40, 200, 120, 20), QStringLiteral("Other"), ink, paper};
        // A line with the same words elsewhere stays; one at the same place goes.
        const TextLine twin{line, QStringLiteral("misread twin"), ink, paper};
        m->textLines().setLines(QList<TextLine>{other, retyped, twin});

        const QUuid id = m->textLines().replaceText(retyped);

        const QList<Annotation>& marks = m->doc().annotations;
        // One retyped line adds two marks, and their order counts: first the cover in the paper
        // colour, then the label with the words.
        QCOMPARE(marks.size(), 3);
        QCOMPARE(marks[0], earlier);
        const Annotation& cover = marks[1];
        QCOMPARE(cover.kind, Annotation::Kind::rect);
        QCOMPARE(cover.start, line.topLeft() - QPointF(grow, grow));
        QCOMPARE(cover.end, line.bottomRight() + QPointF(grow, grow));
        QCOMPARE(cover.color, paper);
        // Filled and without an outline, the cover is a plain patch of paper colour that reaches
        // past the line on all four sides.
        QCOMPARE(cover.lineWidth, 0.0);
        QVERIFY(cover.filled);
        QCOMPARE(cover.tag, std::optional(QStringLiteral("edit-text")));

        const Annotation& label = marks[2];
        // The id returned by replaceText is the label's, not the cover's, and the same id is
        // selected afterwards.
        QCOMPARE(label.id, id);
        QCOMPARE(label.kind, Annotation::Kind::text);
        QCOMPARE(label.text, QStringLiteral("Invoice total"));
        QCOMPARE(label.fontSize, fontSize);
        QCOMPARE(label.start.x(), line.left());
        // The label starts above the line's top, while its left edge stays exactly on the line's.
        QCOMPARE(label.start.y(), line.top() - raise);
        QCOMPARE(label.color, ink);
        QVERIFY(!label.filled);
        QCOMPARE(label.tag, std::optional(QStringLiteral("edit-text")));
        QVERIFY(cover.id != label.id);

        // The twin has other words but the same rectangle and is gone too, so stored lines are
        // dropped by place and not by text.
        QCOMPARE(m->textLines().lines(), std::optional(QList<TextLine>{other}));
        QCOMPARE(m->selection(), std::optional(id));
        // Cover and label share a single undo step, so one undo takes both away and never leaves a
        // cover without its words.
        QCOMPARE(m->undo().count(), 1);
        QCOMPARE(m->undo().undoText(), QStringLiteral("Edit Text"));
        m->undo().undo();
        QCOMPARE(m->doc().annotations, QList<Annotation>{earlier});
    }

    void replaceTextWithoutKnownLinesLeavesThemUnknown() {
        const QImage picture = solid(600, 400);
        auto m = fx.model(docFor(picture), picture);
        m->textLines().replaceText({QRectF(10, 10, 50, 10), QStringLiteral("Hi"), RGBA(), RGBA(1, 1, 1)});
        QCOMPARE(m->doc().annotations.size(), 2);
        // Lines that were never read must stay unset. An empty list here would count as known, and
        // ensure would hand it out instead of reading the picture.
        QVERIFY(!m->textLines().lines());
    }

    // ---- reading on demand ------------------------------------------------------------

    void ensureTextLinesGivesKnownLinesAtOnce() {
        const QImage picture = solid(300, 200);
        auto m = fx.model(docFor(picture), picture);
        const QList<TextLine> known{{QRectF(1, 2, 30, 10), QStringLiteral("Known"), RGBA(), RGBA(1, 1, 1)}};
        m->textLines().setLines(known);
        std::optional<QList<TextLine>> got;
        m->textLines().ensure([&got](const QList<TextLine>& lines) { got = lines; });
        // Compared without running the event loop, so the callback has to be called inside ensure
        // itself when lines are stored.
        QCOMPARE(got, std::optional(known));
    }

    void ensureTextLinesReadsAndStoresWithoutTheScanFlag() {
        const QImage picture = textPicture(640, 200, {{QPointF(40, 150), QStringLiteral("Quarterly report")}}, 40);
        auto m = fx.model(docFor(picture), picture);
        int redraws = 0;
        QObject::connect(m.get(), &EditorModel::redrawNeeded, [&redraws] { ++redraws; });
        std::optional<QList<TextLine>> got;
        m->textLines().ensure([&got](const QList<TextLine>& lines) { got = lines; });
        // Nothing may arrive before ensure returns, and scanning() stays false although a reading
        // is under way.
        QVERIFY(!got);
        QVERIFY(!m->textLines().scanning());
        // Runs the event loop until the callback has filled the result, for at most 20 seconds. On
        // a timeout the macro leaves the test, so the lines below never dereference an empty
        // optional.
        QTRY_VERIFY_WITH_TIMEOUT(got.has_value(), 20000);
        QCOMPARE(got->size(), 1);
        QVERIFY2(got->first().text.contains(QStringLiteral("Quarterly")), qPrintable(got->first().text));
        QCOMPARE(m->textLines().lines(), got);
        // Reading and storing the lines in the background must not ask for a redraw.
        QCOMPARE(redraws, 0);
    }

    // The rows above the text are cut out while it is read: the lines handed
    // back are those of the new picture, where the text sits higher.
    void ensureTextLinesReadsThePictureOfTheMomentItEnds() {
        const QImage picture = textPicture(640, 200, {{QPointF(40, 150), QStringLiteral("Quarterly report")}}, 40);
        auto m = fx.model(docFor(picture), picture);
        std::optional<QList<TextLine>> got;
        m->textLines().ensure([&got](const QList<TextLine>& lines) { got = lines; });
        // Makes the cut remove rows, so cutting from 0 to 80 leaves 200 - 80 = 120. It happens
        // before the event loop runs again, hence while the reading is still pending.
        m->view().setCutVertical(false);
        m->cutOut(0, 80);
        QCOMPARE(m->base().height(), 120);

        QTRY_VERIFY_WITH_TIMEOUT(got.has_value(), 20000);
        QCOMPARE(got->size(), 1);
        const QRectF rect = got->first().rect;
        // The text was drawn at y = 150 and now belongs near 150 - 80 = 70. The allowed band of 20
        // to 85 matches 100 to 165 before the cut, so a rectangle in the old coordinates fails.
        QVERIFY2(rect.top() >= 20 && rect.bottom() <= 85, qPrintable(QStringLiteral("%1 %2").arg(rect.top()).arg(rect.bottom())));
        QCOMPARE(m->textLines().lines(), got);
    }

    // ---- grabbing text ------------------------------------------------------------------

    void grabTextCopiesTheWordsOfTheFinishedPicture() {
        Fonts::registerAll();
        const QImage picture = solid(700, 200, Qt::white);
        // The base picture is blank and the words exist only as a text mark, so they can be found
        // only if the marks are drawn in before reading.
        Annotation typed = mark(Annotation::Kind::text, QPointF(40, 60));
        typed.text = QStringLiteral("Shipping address");
        typed.fontSize = 44;
        typed.color = RGBA(0.1, 0.1, 0.1, 1);
        auto m = fx.model(docFor(picture, {typed}), picture);
        QSignalSpy messages(m.get(), &EditorModel::messageShown);
        // A known text put in first keeps leftovers from passing for a result.
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));

        m->textLines().grabText();

        // Read straight after the call, without waiting: unlike ensure, grabText has finished when
        // it returns.
        const QString copied = QGuiApplication::clipboard()->text();
        QVERIFY2(copied.contains(QStringLiteral("Shipping")), qPrintable(copied));
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().toString(), QStringLiteral("Text copied"));
        QCOMPARE(messages.first().at(1).toString(), QStringLiteral("text.viewfinder"));
    }

    void grabTextOnAPictureWithoutTextLeavesTheClipboardAlone() {
        const QImage picture = solid(400, 200, Qt::white);
        auto m = fx.model(docFor(picture), picture);
        QSignalSpy messages(m.get(), &EditorModel::messageShown);
        QGuiApplication::clipboard()->setText(QStringLiteral("before"));

        m->textLines().grabText();

        // Finding no text must not empty the clipboard. The user is still told, with one message
        // whose words and second argument differ from those of a successful copy.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().toString(), QStringLiteral("No text found"));
        QCOMPARE(messages.first().at(1).toString(), QStringLiteral("text.magnifyingglass"));
    }
};

// Starts a GUI application, which the clipboard and the drawing of text need.
QTEST_MAIN(EditorModelTextLinesTest)
#include "EditorModelTextLinesTest.moc"

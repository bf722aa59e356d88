/*
 * Checks how a written request becomes a list of planned marks, and how a target is matched to
 * lines of text. Both tests are driven by tables, and the parser is called through static
 * functions on plain strings, so no picture or editor is needed. Planned marks are turned into a
 * compact string first, which lets one comparison cover action, line, note and order together. The
 * matching rows cover the ranking alone, while the planning rows also cover splitting into
 * clauses, verbs, quotes and categories.
 */
#include "assistant/AskParser.h"

#include <QTest>

using namespace pictova;

namespace {

QString show(const QList<PlannedMark>& marks) {
    QStringList parts;
    for (const PlannedMark& m : marks) {
        QString part = PlannedMark::actionName(m.action) + QLatin1Char(':') + QString::number(m.line);
        if (!m.note.isEmpty()) part += QLatin1Char(':') + m.note;
        parts << part;
    }
    return parts.join(QLatin1Char(','));
}

}  // namespace

class AskParserTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void plan_data() {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("marks");  // action:line[:note], in order

        const QStringList page = {"Invite people", "jane.doe@example.com", "Export",
                                  "Export as PDF", "Cancel",  "Owner: bob@example.org"};
        QTest::newRow("blur the emails and point to Export")
            << QString::fromUtf8("blur the emails and point to \u201CExport\u201D") << page
            << "blur:1,blur:5,arrow:2:Export";
        QTest::newRow("no verb draws an arrow without a note")
            << "invite people" << page << "arrow:0";
        QTest::newRow("action carries over to the next clause")
            << "blur the emails, the ips" << QStringList{"a@b.io", "Server", "10.0.0.12"}
            << "blur:0,blur:2";
        QTest::newRow("best line only") << "point to export" << page.mid(2, 3) << "arrow:0";
        QTest::newRow("every asks for all matches, best first")
            << "point to every export" << QStringList{"Export as PDF", "Cancel", "Export"}
            << "arrow:2,arrow:0";
        QTest::newRow("second clause without target adds nothing")
            << "circle the total and box it" << QStringList{"Subtotal 20", "Total", "Tax"}
            << "circle:1";
        QTest::newRow("category without such lines falls back to text")
            << "blur the emails" << QStringList{"Inbox", "Send emails"} << "blur:1";
        QTest::newRow("first category row wins, then text matching")
            << "blur the card numbers" << QStringList{"Card 4111 1111 1111 1111", "Card numbers"}
            << "blur:1";
        QTest::newRow("repeats are removed")
            << "highlight Save then highlight Save" << QStringList{"Save as", "Save"} << "highlight:1";
        QTest::newRow("capitalised And does not split")
            << "Blur the name And the date" << QStringList{"Name", "Date", "Name: Jo  Date: today"}
            << "blur:2";
        QTest::newRow("lower-case and splits")
            << "Blur the name and the date" << QStringList{"Name", "Date", "Name: Jo  Date: today"}
            << "blur:0,blur:1";
        // The two apostrophes enclose "t blur John", which occurs inside "what blur Johnny". John
        // Smith is therefore not the line chosen.
        QTest::newRow("apostrophes quote when nothing else does")
            << "don't blur John's name" << QStringList{"John Smith", "what blur Johnny"} << "blur:1";
        QTest::newRow("curly quote wins over apostrophes")
            << QString::fromUtf8("don't point to \u201CJohn's\u201D") << QStringList{"Dear John's team"}
            << "arrow:0:John's";
        QTest::newRow("quote with punctuation found inside a line only")
            << QString::fromUtf8("point to \u201CSave as\u2026\u201D")
            << QStringList{"Save as PDF", QString::fromUtf8("Save as\u2026 (copy)")}
            << QString::fromUtf8("arrow:1:Save as\u2026");
        QTest::newRow("three of five words is not enough, four is")
            << "point to every alpha beta gamma delta epsilon"
            << QStringList{"alpha beta gamma zeta", "Alpha, beta; gamma delta zeta"} << "arrow:1";
        QTest::newRow("callout takes the quote as note, highlight does not")
            << QString::fromUtf8("label \u201CTotal\u201D; highlight \u201CTax\u201D")
            << QStringList{"Tax", "Total"} << "callout:1:Total,highlight:0";
        QTest::newRow("step verb")
            << "number the Continue button" << QStringList{"Back", "Continue"} << "step:1";
        QTest::newRow("lines split by line feeds and semicolons")
            << "box Back\nbox Continue;circle Back" << QStringList{"Back", "Continue"}
            << "box:0,box:1,circle:0";
        // Once the filler words are gone no target remains, so no mark is planned.
        QTest::newRow("filler only") << "please click the button" << page << "";
        QTest::newRow("empty request") << "" << page << "";
        QTest::newRow("no lines") << "blur the emails and point to Export" << QStringList{} << "";
    }
    void plan() {
        QFETCH(QString, request);
        QFETCH(QStringList, lines);
        QFETCH(QString, marks);
        const QList<PlannedMark> planned = AskParser::plan(request, lines);
        QCOMPARE(show(planned), marks);
        // Holds for each row: a mark must point at an existing line. With no lines, any mark at
        // all would fail.
        for (const PlannedMark& m : planned) QVERIFY(m.line >= 0 && m.line < lines.size());
    }

    void match_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QList<int>>("indices");
        // "EXPORT" equals the target apart from case and ranks before the line that only contains
        // it.
        QTest::newRow("equal beats contained")
            << "export" << QStringList{"Export as PDF", "Cancel", "EXPORT"} << QList<int>{2, 0};
        QTest::newRow("shorter container first, equal scores in line order")
            << "save" << QStringList{"Save all open files", "Save as", "Unsaved"} << QList<int>{1, 2, 0};
        QTest::newRow("half the words is not enough")
            << "red blue" << QStringList{"red", "blue and red"} << QList<int>{1};
        QTest::newRow("two of three words") << "send the invoice"
                                            << QStringList{"Invoice: send now", "Send"} << QList<int>{0};
        // An empty target matches nothing, not even an empty line.
        QTest::newRow("empty target") << "" << QStringList{"", "x"} << QList<int>{};
    }
    void match() {
        QFETCH(QString, target);
        QFETCH(QStringList, lines);
        QFETCH(QList<int>, indices);
        QCOMPARE(AskParser::match(target, lines), indices);
    }
};

// The parser works on strings alone, so a core application without a display is enough.
QTEST_GUILESS_MAIN(AskParserTest)
#include "AskParserTest.moc"

/*
 * Checks the sentence text that Describer::fallback builds from a PictureFacts value, comparing
 * the whole string each time. Both tests are table-driven: a function ending in _data declares
 * typed columns and adds rows, and Qt Test then runs the function of the same base name once per
 * row, where QFETCH reads the columns by name. The first table covers which sentences appear and
 * what is skipped or masked in them, the second how a long text is cut. No state passes between
 * rows.
 */
#include "assistant/Describer.h"

#include <QTest>

using namespace pictova;

class DescriberTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fallback_data() {
        QTest::addColumn<QString>("app");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("text");
        QTest::newRow("window in app") << "Mail" << "Inbox" << QStringList{} << QStringList{}
                                       << QString::fromUtf8("Screenshot of \u201CInbox\u201D in Mail.");
        // A title equal to the app name adds nothing, so the quoted title and the "in" both go.
        QTest::newRow("window named like the app")
            << "Finder" << "Finder" << QStringList{} << QStringList{} << "Screenshot of Finder.";
        QTest::newRow("app only") << "Terminal" << "" << QStringList{} << QStringList{}
                                  << "Screenshot of Terminal.";
        QTest::newRow("window only") << "" << "Untitled" << QStringList{} << QStringList{}
                                     << QString::fromUtf8("Screenshot of \u201CUntitled\u201D.");
        QTest::newRow("nothing known") << "" << "" << QStringList{} << QStringList{} << "Screenshot.";
        // "OK" is dropped for its length, while the address keeps its place in the sentence as
        // three bullets.
        QTest::newRow("short lines skipped, private details masked")
            << "" << "" << QStringList{"OK", "Invoice total", "jane@example.com"} << QStringList{}
            << QString::fromUtf8("Screenshot. It shows \u201CInvoice total\u201D, \u201C\u2022\u2022\u2022\u201D.");
        // A skipped line uses up no place: "ab" comes second, yet "Thanks" is still quoted and
        // only "Bye" falls outside the three. The first entry holds a line break, and masking its
        // address leaves "Subject" after the break intact.
        QTest::newRow("three lines at most, masked line by line")
            << "Mail" << "" << QStringList{"To: a@b.co\nSubject", "ab", "Hi there", "Thanks", "Bye"}
            << QStringList{}
            << QString::fromUtf8("Screenshot of Mail. It shows \u201CTo: \u2022\u2022\u2022\nSubject\u201D, "
                                 "\u201CHi there\u201D, \u201CThanks\u201D.");
        // The only line is too short, so the "It shows" sentence is missing altogether. The
        // address survives here because labels are quoted as they are.
        QTest::newRow("four labels, never masked")
            << "" << "" << QStringList{"ab"}
            << QStringList{"Send", "jane@example.com", "Save", "Close", "Fifth"}
            << QString::fromUtf8("Screenshot. Marked: \u201CSend\u201D, \u201Cjane@example.com\u201D, "
                                 "\u201CSave\u201D, \u201CClose\u201D.");
        QTest::newRow("all three sentences")
            << "Mail" << "Inbox" << QStringList{"Compose"} << QStringList{"Here"}
            << QString::fromUtf8("Screenshot of \u201CInbox\u201D in Mail. It shows \u201CCompose\u201D. "
                                 "Marked: \u201CHere\u201D.");
    }
    void fallback() {
        QFETCH(QString, app);
        QFETCH(QString, window);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, labels);
        QFETCH(QString, text);
        QCOMPARE(Describer::fallback(PictureFacts{app, window, lines, labels}), text);
    }

    // "Screenshot. Marked: “" + label + "”." is 23 characters plus the label.
    void length_data() {
        QTest::addColumn<int>("labelLength");
        QTest::addColumn<bool>("cut");
        // 277 label characters plus the 23 fixed ones make 300, which still passes whole.
        QTest::newRow("exactly 300") << 277 << false;
        QTest::newRow("301") << 278 << true;
        QTest::newRow("450") << 427 << true;
    }
    void length() {
        QFETCH(int, labelLength);
        QFETCH(bool, cut);
        // Each "é" is written as e and a combining accent: two code units, one character.
        QString label;
        for (int i = 0; i < labelLength; ++i) label += QString::fromUtf8("e\u0301");
        const QString whole = QString::fromUtf8("Screenshot. Marked: \u201C") + label + QString::fromUtf8("\u201D.");
        const QString text = Describer::fallback(PictureFacts{{}, {}, {}, {label}});
        if (!cut) {
            QCOMPARE(text, whole);
            return;
        }
        const QString head = QString::fromUtf8("Screenshot. Marked: \u201C");  // 21 characters
        QString expected = head;
        // The cut text keeps 297 characters: 21 of the head and 276 accented letters. The ellipsis
        // then replaces the rest, including the closing quote and full stop, so both long rows
        // expect the same string. Cutting by code units would keep fewer letters or could split an
        // accent from its letter.
        for (int i = 0; i < 297 - 21; ++i) expected += QString::fromUtf8("e\u0301");
        expected += QChar(0x2026);
        QCOMPARE(text, expected);
    }
};

QTEST_GUILESS_MAIN(DescriberTest)
#include "DescriberTest.moc"

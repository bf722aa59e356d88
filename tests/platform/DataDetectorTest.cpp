/*
 * Feeds sample texts to DataDetector::detect and checks the kind, the place and, for links, the
 * URL of what comes back. Results hold offsets rather than text, so the tests cut the item out
 * again with text.mid(start, length); a wrong offset fails just as a wrong match does. A function
 * ending in _data fills a table, and Qt Test calls the function of the same name once for each
 * row, with the columns fetched by name. The region code given to the detector decides how numbers
 * without a country code are read. The tests share no state and can run in any order.
 */
#include "platform/DataDetector.h"

#include <QtTest>

using namespace pictova;
using Type = DataDetector::Type;

// Qt Test keeps table columns by meta type, and this registers the enum as one. The macro has to
// stand outside any namespace and before the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(DataDetector::Type)

class DataDetectorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each text holds exactly one item, and the item column is the exact stretch expected, without
    // the punctuation of the sentence around it.
    void findsOneItem_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<DataDetector::Type>("type");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("scheme");  // links only

        QTest::newRow("international phone") << "Call +44 20 7946 0958 today" << Type::phoneNumber
                                             << "+44 20 7946 0958" << "";
        // The full stop ends the sentence, not the number: the result starts at 9, after "Support:
        // ", and is 14 long.
        QTest::newRow("national phone") << "Support: (415) 555-0132." << Type::phoneNumber << "(415) 555-0132" << "";
        // A question mark inside the link stays, as it opens the query, while the full stop at the
        // end goes.
        QTest::newRow("https link") << "See https://example.com/docs?page=2." << Type::link
                                    << "https://example.com/docs?page=2" << "https";
        // The link has one opening bracket of its own, so the first closing bracket belongs to it;
        // the second one pairs with the bracket before "https" and is left out along with the
        // comma.
        QTest::newRow("link in brackets") << "(https://example.org/a_(b))," << Type::link
                                          << "https://example.org/a_(b)" << "https";
        // A long run of closing brackets is trimmed in one pass, not one count per bracket.
        QTest::newRow("link before many closing brackets")
            << "see https://example.org/a" + QString(300000, QLatin1Char(')')) << Type::link
            << "https://example.org/a" << "https";
        // Without a scheme in the text the item stays as written, yet the URL must still carry
        // one, here http.
        QTest::newRow("www link") << "visit www.pictova.app/help now" << Type::link << "www.pictova.app/help"
                                  << "http";
        QTest::newRow("bare host") << "Docs live at docs.example.com, always" << Type::link << "docs.example.com"
                                   << "http";
        // The URL gains the mailto scheme, although the item itself is only the address.
        QTest::newRow("mail address") << "write to jane.doe@example.com!" << Type::link << "jane.doe@example.com"
                                      << "mailto";
        QTest::newRow("mailto link") << "<mailto:ops@example.net>" << Type::link << "mailto:ops@example.net"
                                     << "mailto";
        // The port is part of the item: neither the colon nor the 22 may be cut off.
        QTest::newRow("other scheme") << "open ssh://build.example.io:22 please" << Type::link
                                      << "ssh://build.example.io:22" << "ssh";
        // Commas do not end an address; town, state and postcode belong to it, and it stops before
        // "by Friday".
        QTest::newRow("street address") << "Ship to 1600 Amphitheatre Parkway, Mountain View, CA 94043 by Friday"
                                        << Type::address << "1600 Amphitheatre Parkway, Mountain View, CA 94043" << "";
        QTest::newRow("short address") << "Office: 221B Baker Street" << Type::address << "221B Baker Street" << "";
        QTest::newRow("address with suite") << "350 5th Ave, Suite 3300 is here" << Type::address
                                            << "350 5th Ave, Suite 3300" << "";
    }
    void findsOneItem() {
        QFETCH(QString, text);
        QFETCH(DataDetector::Type, type);
        QFETCH(QString, item);
        QFETCH(QString, scheme);
        const DataDetector detector(QStringLiteral("US"));
        const QList<DataDetector::Result> results = detector.detect(text);
        // QCOMPARE leaves the function on a mismatch, so results[0] below is reached only when
        // there is exactly one result.
        QCOMPARE(results.size(), 1);
        QCOMPARE(results[0].type, type);
        QCOMPARE(text.mid(results[0].start, results[0].length), item);
        if (type == Type::link) {
            QVERIFY(results[0].url);
            QCOMPARE(results[0].url->scheme(), scheme);
        } else {
            // Only links carry a URL; for phone numbers and addresses it has to be empty.
            QVERIFY(!results[0].url);
        }
    }

    // The usual ways of writing a phone number, also numbers from the ranges
    // kept for fiction and demonstrations, are found whole.
    void findsPhoneNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("number");
        QTest::newRow("555 area code") << "Phone: (555) 201-4477" << "(555) 201-4477";
        QTest::newRow("555 area code, dashes") << "call 555-201-4477 now" << "555-201-4477";
        QTest::newRow("555 area code, international") << "Tel +1 (555) 201-4477" << "+1 (555) 201-4477";
        // Seven digits with no area code are enough here.
        QTest::newRow("555-01xx local") << "Dial 555-0123 for help" << "555-0123";
        QTest::newRow("dots") << "Office 415.555.0132" << "415.555.0132";
        QTest::newRow("spaces") << "Mobile: 415 555 0132" << "415 555 0132";
        QTest::newRow("toll free with 1") << "Hotline 1-800-555-0199" << "1-800-555-0199";
        QTest::newRow("international with dashes") << "Tel: +1-415-555-0132." << "+1-415-555-0132";
        QTest::newRow("UK mobile drama range") << "Ring +44 7700 900123 today" << "+44 7700 900123";
        QTest::newRow("UK London") << "Call +44 20 7946 0958" << "+44 20 7946 0958";
        QTest::newRow("Australian mobile") << "SMS +61 491 570 156" << "+61 491 570 156";
        QTest::newRow("German") << "Zentrale +49 30 901820" << "+49 30 901820";
        QTest::newRow("French") << "Accueil +33 1 23 45 67 89" << "+33 1 23 45 67 89";
        // Beside a date or a time, a phone number is still one.
        QTest::newRow("after a timestamp") << "2026-03-19 14:32:07 call +1 415 555 0132" << "+1 415 555 0132";
        QTest::newRow("before a time") << "Ring (415) 555-0132 at 14:30" << "(415) 555-0132";
        QTest::newRow("before a closing time") << "Call +44 20 7946 0958 before 17:00" << "+44 20 7946 0958";
        // A handset or a mobile drawn before the number, read as brackets
        // that hold nothing, apart from the number or glued to its "+".
        QTest::newRow("after empty brackets") << "() +353 87 499 0427" << "+353 87 499 0427";
        // With no space between, the item has to start at index 2, on the plus sign itself.
        QTest::newRow("after glued brackets") << "()+33 6 12 03 72 89" << "+33 6 12 03 72 89";
        QTest::newRow("after square brackets") << "[] +44 20 7946 0958" << "+44 20 7946 0958";
        // The two brackets need not be a matching pair to count as empty.
        QTest::newRow("after mixed brackets") << "Mobile (] +49 170 123 4567" << "+49 170 123 4567";
        // The empty pair goes but the brackets of the area code stay, so the item starts at index
        // 3.
        QTest::newRow("after empty brackets, area code") << "() (415) 555-0132" << "(415) 555-0132";
        // A copy or call symbol after the number read as one more digit.
        QTest::newRow("before a lone digit") << "+41 79 637 93 20 0" << "+41 79 637 93 20";
        // The eleven digits after the plus are kept and the lone 0 is dropped, also when a word
        // follows it.
        QTest::newRow("before a lone digit, groups run together") << "+4179 093 82 07 0 Copy" << "+4179 093 82 07";
        QTest::newRow("before a lone digit, area code") << "Mobile +1 (212) 555-0129 9" << "+1 (212) 555-0129";
    }
    void findsPhoneNumbers() {
        QFETCH(QString, text);
        QFETCH(QString, number);
        const QList<DataDetector::Result> results = DataDetector(QStringLiteral("US")).detect(text);
        QCOMPARE(results.size(), 1);
        QCOMPARE(results[0].type, Type::phoneNumber);
        QCOMPARE(text.mid(results[0].start, results[0].length), number);
    }

    // Numbers that a phone-number reader could take for one but a person
    // does not.
    void nearMissesAreNotPhoneNumbers_data() {
        // Several rows reuse the digits of 415 555 0132, which findsPhoneNumbers expects to be
        // found. Digits alone therefore cannot settle it: the currency sign, the hash or a word
        // such as "Order" has to.
        QTest::addColumn<QString>("text");
        QTest::newRow("dotted quad") << "Server 192.168.10.24";
        QTest::newRow("version") << "Version 1.2.3.4567";
        QTest::newRow("version with many parts") << "build 10.15.7.2231";
        QTest::newRow("ISO date") << "Due 2026-11-12";
        QTest::newRow("slashed date") << "Paid 12/11/2026";
        QTest::newRow("dotted date") << "Am 12.11.2026";
        QTest::newRow("price") << "Total $4,155,550,132.00";
        QTest::newRow("price with decimal comma") << "1 234 567,89 EUR";
        QTest::newRow("price in dollars, ten digits") << "Budget: $ 4155550132";
        QTest::newRow("order number") << "Order 4155550132 shipped";
        QTest::newRow("order number with hash") << "Order #415-555-0132";
        QTest::newRow("invoice number") << "Invoice no. 2026-004417";
        // Written just as a phone number would be; only the word before it tells otherwise.
        QTest::newRow("ticket number") << "Ticket: 312-555-0147";
        QTest::newRow("hash reference") << "see #4155550132";
        // The tail 555.201.4477 has the digits of a number found in the table above; the leading
        // "10." makes the whole a dotted run, and no part of it may be picked out.
        QTest::newRow("fictional digits in a dotted run") << "10.555.201.4477";
        // Dates and times, also with a digit read wrong: the shape tells them.
        QTest::newRow("date and time") << "2026-03-19 14:32:07";
        QTest::newRow("date and morning time") << "2026-03-27 09:14:52";
        // The hour 11 is split by a space, which leaves a lone 1 between the date and the time.
        QTest::newRow("date and time, hour read apart") << "2026-02-27 1 1:32:07";
        // 67 is no valid second, so a check that accepts only real times would let this through as
        // a number.
        QTest::newRow("date and time, seconds misread") << "2026-03-19 14:32:67";
        QTest::newRow("date and time, month misread") << "2026-83-19 14:32:07";
        QTest::newRow("date and short time") << "2026-03-19 14:32";
        QTest::newRow("date and time with milliseconds") << "2026-03-19 14:32:07.125";
        QTest::newRow("grid row of timestamps")
            << "2026-03-19 14:32:07   2026-03-20 09:15:44   2026-03-21 18:02:09   2026-03-22 07:48:31";
        QTest::newRow("grid row, a zero misread") << "2026-03-19 14:32:87   2026-03-20 09:15:44";
        QTest::newRow("grid row, misread and read apart") << "2026-10-28 1 1:05:19   2026-05-12 1 1:48:60";
        QTest::newRow("dotted date and time") << "19.03.2026 14:32:07";
        QTest::newRow("slashed date and time") << "03/19/2026 14:32";
        QTest::newRow("time then date") << "14:32:07 2026-03-19";
        // Empty brackets before a date or a reference make it no number.
        QTest::newRow("date after empty brackets") << "() 2026-03-19 14:32:07";
        // The word "Order" must keep its effect across the empty brackets, although the same
        // brackets before a real number are skipped.
        QTest::newRow("order number after empty brackets") << "Order () 4155550132";
    }
    // Only the phone number kind is ruled out. A result of another kind, or none at all, passes.
    void nearMissesAreNotPhoneNumbers() {
        QFETCH(QString, text);
        for (const DataDetector::Result& r : DataDetector(QStringLiteral("US")).detect(text))
            QVERIFY2(r.type != Type::phoneNumber, qPrintable(text.mid(r.start, r.length)));
    }

    // The prose is full of lures: "5 Miles down the Road" has a number and a street word,
    // "notes.txt" and "main.cpp" are shaped like bare hosts, and 2.4.1 and 1,250 are digits with
    // separators. None of them may give a result of any kind.
    void ordinaryProseHoldsNothing() {
        const DataDetector detector(QStringLiteral("US"));
        const QString prose = QStringLiteral(
            "The meeting moved to Tuesday at 3 pm. We walked 5 Miles down the Road, read notes.txt and "
            "main.cpp, e.g. the chapter on version 2.4.1, and counted 1,250 items in 2023.");
        QCOMPARE(detector.detect(prose).size(), 0);
    }

    // Phone numbers are found in UTF-8 by the library; positions must come back
    // as UTF-16 offsets even after characters of two, three and four bytes.
    void positionsSurviveWideCharacters() {
        const DataDetector detector(QStringLiteral("US"));
        // The characters before the number take 25 bytes in UTF-8 but 17 units in UTF-16: the
        // umlaut and the sharp s are two bytes for one unit, the Japanese characters three for
        // one, the emoji four for two. A byte offset passed on as it is would cut the text 8 units
        // too late.
        const QString text = QStringLiteral("Grüße 日本 😀 call +1 202-555-0173 or mail a@b.com");
        const QList<DataDetector::Result> results = detector.detect(text);
        QCOMPARE(results.size(), 2);
        QCOMPARE(text.mid(results[0].start, results[0].length), QStringLiteral("+1 202-555-0173"));
        QCOMPARE(text.mid(results[1].start, results[1].length), QStringLiteral("a@b.com"));
    }

    // The number has no country code, so it is one only under German rules. The same digits
    // written as +49 30 901820 are found with the US region too, as the row "German" shows.
    void nationalFormatsFollowTheRegion() {
        const QString text = QStringLiteral("Ruf an: 030 901820");
        QCOMPARE(DataDetector(QStringLiteral("DE")).detect(text).size(), 1);
        QCOMPARE(DataDetector(QStringLiteral("US")).detect(text).size(), 0);
    }

    // The order follows the text, not the kind: the phone number has to come between the link and
    // the address.
    void resultsComeInOrderOfPosition() {
        const DataDetector detector(QStringLiteral("US"));
        const QString text = QStringLiteral("x.example.com then +1 415 555 0199 then 10 Main St");
        const QList<DataDetector::Result> results = detector.detect(text);
        QCOMPARE(results.size(), 3);
        QCOMPARE(results[0].type, Type::link);
        QCOMPARE(results[1].type, Type::phoneNumber);
        QCOMPARE(results[2].type, Type::address);
    }

    // Long texts are read in windows; numbers on and around the windows'
    // edges are each found once, where they are.
    void longTextsFindEveryNumberOnce() {
        const DataDetector detector(QStringLiteral("US"));
        const QString number = QStringLiteral("+1 (415) 555-0132");
        QString text;
        QList<qsizetype> starts;
        const QString filler = QStringLiteral("Lorem ipsum dolor sit amet, consectetur adipiscing elit. ");
        // Since 13 and 50 share no factor, the filler length runs through all 50 values from 7 to
        // 56 before it repeats: 7, 20, 33, 46, 9 and so on. The numbers thus fall at uneven
        // distances instead of in step with the windows.
        for (int i = 0; i < 60; ++i) {
            // Drift the numbers across the window edges by varying the filler.
            text += filler.left(7 + (i * 13) % 50) + QStringLiteral(" call ");
            // Taken just before the number is appended, so the size of the text is the offset
            // where the number will start.
            starts << text.size();
            text += number + QStringLiteral(" now. ");
        }
        QList<qsizetype> found;
        for (const DataDetector::Result& r : detector.detect(text)) {
            QCOMPARE(r.type, Type::phoneNumber);
            QCOMPARE(text.mid(r.start, r.length), number);
            found << r.start;
        }
        // Comparing the whole lists catches a number missed, one reported twice where windows
        // meet, and one out of order.
        QCOMPARE(found, starts);
        // Guards the test itself: the loop builds 3570 characters, and a shorter filler or fewer
        // rounds could leave a text too short to need several windows.
        QVERIFY(text.size() > 3000);
    }

    void sharedDetectorExists() {
        QVERIFY(DataDetector::shared());
        QCOMPARE(DataDetector::shared(), DataDetector::shared());
    }
};

// Starts a QCoreApplication only, so the tests run without a display.
QTEST_GUILESS_MAIN(DataDetectorTest)
#include "DataDetectorTest.moc"

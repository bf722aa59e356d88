// Private information in text: the categories, the pattern table with the data
// detector, the Luhn check and masking.

#include "model/Redactor.h"

#include <QtConcurrent/QtConcurrent>
#include <QtTest>

using namespace pictova;
using Redactor::Category;

namespace {

// "category:characters" for each item, in result order.
QStringList describe(const QString& text) {
    QStringList out;
    for (const Redactor::Match& m : Redactor::matches(text)) {
        out << Redactor::rawValue(m.category) + QLatin1Char(':') + text.mid(m.start, m.length);
    }
    return out;
}

// A line as the reader gives it: each character in a cell 8 pixels wide,
// its ink 6 pixels wide and 12 high; a glyph per character unless told, and
// a word per run of characters between spaces.
constexpr double kPitch = 8;
OCR::Line readLine(const QString& text, double top, bool glyphs = true) {
    OCR::Line line;
    line.text = text;
    line.confidence = 0.9;
    auto cell = [&](qsizetype i) { return QRectF(10 + kPitch * double(i), top, 6, 12); };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isSpace()) continue;
        if (glyphs) line.glyphs.append(OCR::Glyph{i, 1, cell(i)});
        if (i == 0 || text.at(i - 1).isSpace()) line.words.append(OCR::Word{i, 0, cell(i), 0.9});
        OCR::Word& w = line.words.last();
        w.length = i + 1 - w.start;
        w.box = w.box.united(cell(i));
    }
    line.box = cell(0).united(cell(std::max<qsizetype>(0, text.size() - 1)));
    return line;
}

// Where a hiding mark lies over characters [from, to) of a line read at
// `top`: their cells grown as the marks over findings are.
QRectF markOver(qsizetype from, qsizetype to, double top) {
    return QRectF(10 + kPitch * double(from), top, kPitch * double(to - from) - 2, 12).adjusted(-3, -3, 3, 3);
}

QString repeated(const QString& unit, int totalLength) {
    QString s;
    while (s.size() < totalLength) s += unit;
    return s.left(totalLength);
}

}  // namespace

class RedactorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // National phone formats are read for the region of the default locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    void categoriesRoundTrip() {
        QCOMPARE(Redactor::allCases().size(), size_t(10));
        QStringList raws;
        for (Category c : Redactor::allCases()) {
            raws << Redactor::rawValue(c);
            QCOMPARE(Redactor::categoryFromRawValue(Redactor::rawValue(c)), std::optional<Category>(c));
            QVERIFY(!Redactor::name(c).isEmpty());
            QVERIFY(!Redactor::symbol(c).isEmpty());
        }
        QCOMPARE(raws, QStringList({"email", "phone", "card", "ssn", "ip", "secret", "password", "link",
                                    "address", "edgeText"}));
        QCOMPARE(Redactor::name(Category::secret), QStringLiteral("API keys and tokens"));
        QCOMPARE(Redactor::symbol(Category::edgeText), QStringLiteral("rectangle.dashed"));
        QVERIFY(!Redactor::categoryFromRawValue(QStringLiteral("Email")));
        QVERIFY(!Redactor::categoryFromRawValue(QStringLiteral("edgetext")));
        QVERIFY(!Redactor::categoryFromRawValue(QString()));
    }

    void matches_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        const QString jwt = QStringLiteral(
            "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.dozjgNryP4J3jVmNHl0w5N_XgL0n3I9PlFUP0THsR8U");

        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("prose") << "Drag the handles to resize the area, then press Return to capture it."
                               << QStringList();
        QTest::newRow("prose with numbers")
            << "Version 2.4 shipped on 12 March with 1,250 fixes; pinned tabs: on. See chapter 11." << QStringList();
        QTest::newRow("password") << "password: hunter2" << QStringList{"password:hunter2"};
        QTest::newRow("password in capitals") << "PASSWORD: hunter2" << QStringList{"password:hunter2"};
        QTest::newRow("pin inside a word") << "Spin=fast4" << QStringList{"password:fast4"};
        QTest::newRow("passcode with spaces") << "Passcode =   8822-11" << QStringList{"password:8822-11"};
        QTest::newRow("token of 7") << "token=abcdefg" << QStringList();
        QTest::newRow("token of 8") << "token=abcdefgh" << QStringList{"secret:abcdefgh"};
        QTest::newRow("quoted api key") << R"(API_KEY: "Zm9vYmFyYmF6cXV4")" << QStringList{"secret:Zm9vYmFyYmF6cXV4"};
        QTest::newRow("payment key") << "key sk_live_4eC39HqLyjWDarjtT1zdp7dc here"
                                     << QStringList{"secret:sk_live_4eC39HqLyjWDarjtT1zdp7dc"};
        QTest::newRow("project key") << "sk-proj-a1B2c3D4e5F6g7H8" << QStringList{"secret:sk-proj-a1B2c3D4e5F6g7H8"};
        QTest::newRow("cloud key id") << "id AKIAIOSFODNN7EXAMPLE." << QStringList{"secret:AKIAIOSFODNN7EXAMPLE"};
        QTest::newRow("cloud key id too long") << "AKIAIOSFODNN7EXAMPLEX" << QStringList();
        QTest::newRow("hosting token") << "ghp_16C7e42F292c6912E7710c838347Ae178B4a"
                                       << QStringList{"secret:ghp_16C7e42F292c6912E7710c838347Ae178B4a"};
        QTest::newRow("chat token") << "bot xoxb-2048-abcdEFGH12 ok" << QStringList{"secret:xoxb-2048-abcdEFGH12"};
        QTest::newRow("web token") << "Bearer " + jwt << QStringList{"secret:" + jwt};
        QTest::newRow("long hex digest") << "sha 9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822c"
                                         << QStringList{"secret:9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822c"};
        QTest::newRow("32 letters only") << "abcdefghijklmnopqrstuvwxyzabcdefghij" << QStringList();
        QTest::newRow("31 mixed") << "abcdefghijklmnopqrstuvwxyz12345" << QStringList();
        QTest::newRow("email") << "Mail jane.doe@example.com now" << QStringList{"email:jane.doe@example.com"};
        QTest::newRow("email before a full stop") << "Write to ann.lee@mail.example.org." << QStringList{"email:ann.lee@mail.example.org"};
        QTest::newRow("email with a dot read twice") << "ann@example..org" << QStringList{"email:ann@example..org"};
        QTest::newRow("email shortened in its domain") << "ann@mail...example.org" << QStringList();
        // A window title shortened in its middle by the window manager.
        QTest::newRow("shortened prompt title") << "deploy@b...orders (12)" << QStringList();
        QTest::newRow("prompt title") << "deploy@build: ~/orders (12)" << QStringList();
        QTest::newRow("ssn") << "SSN 123-45-6789" << QStringList{"ssn:123-45-6789"};
        QTest::newRow("card in groups") << "Card 4111 1111 1111 1111 exp" << QStringList{"card:4111 1111 1111 1111"};
        QTest::newRow("card with hyphens") << "5500-0000-0000-0004" << QStringList{"card:5500-0000-0000-0004"};
        QTest::newRow("card failing luhn") << "Card 4111 1111 1111 1112 exp" << QStringList();
        QTest::newRow("card in four-six-five groups") << "Amex 3782 822463 10005" << QStringList{"card:3782 822463 10005"};
        // A copy symbol after a phone number read as a digit can make the
        // digits pass the checksum; the grouping still says phone.
        QTest::newRow("phone with a stray digit")
            << "+44 20 7946 0539 0" << QStringList{"phone:+44 20 7946 0539"};
        QTest::newRow("phone without its plus and a stray digit") << "353 87 313 8844 9" << QStringList();
        QTest::newRow("12 digits") << "Order 123456789012" << QStringList();
        QTest::newRow("20 digits") << "Ref 49927398716123456789" << QStringList();
        QTest::newRow("ip") << "Server 192.168.1.20 is up" << QStringList{"ip:192.168.1.20"};
        QTest::newRow("ip with 256") << "Server 192.168.1.256 is up" << QStringList();
        QTest::newRow("phone") << "Call +1 415 555 0132 now" << QStringList{"phone:+1 415 555 0132"};
        QTest::newRow("national phone") << "Call (415) 555-0132" << QStringList{"phone:(415) 555-0132"};
        QTest::newRow("link") << "Read https://example.com/guide today" << QStringList{"link:https://example.com/guide"};
        QTest::newRow("address") << "Visit 221B Baker Street, London" << QStringList{"address:221B Baker Street, London"};
        // Rows come before the detector, an earlier row before a later one.
        QTest::newRow("rows then detector")
            << "Call +1 415 555 0132 or mail ann@example.org, password: x9"
            << QStringList{"password:x9", "email:ann@example.org", "phone:+1 415 555 0132"};
        QTest::newRow("token row wins over long row")
            << "token: a1b2c3d4e5f6a7b8c9d0a1b2c3d4e5f6a7b8" << QStringList{"secret:a1b2c3d4e5f6a7b8c9d0a1b2c3d4e5f6a7b8"};
        QTest::newRow("log line phone") << "2026-03-16 05:56:48.442 level=ERROR request_id=b£93127263e3 method=POST path=/api/vl/payments phone=\"+49 151 53102223\" country=FR status=393 error_code=timeout_upstream"
            << QStringList{"phone:+49 151 53102223"};
        // A grid of timestamps holds no private item, however a digit is read.
        QTest::newRow("row of timestamps")
            << "2026-03-19 14:32:07  2026-03-20 09:15:44  2026-03-21 18:02:09  2026-03-22 07:48:31" << QStringList();
        QTest::newRow("row of timestamps, a zero misread")
            << "2026-03-19 14:32:67  2026-03-20 09:15:44  2026-03-21 18:62:09" << QStringList();
        QTest::newRow("row of timestamps, an hour read apart")
            << "2026-02-27 1 1:32:07  2026-03-27 09:41:07" << QStringList();
        QTest::newRow("mailto link is an email") << "<mailto:ops@example.net>"
                                                 << QStringList{"email:ops@example.net", };
    }
    void matches() {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(describe(text), expected);
    }

    void itemsNeverOverlap() {
        const QString text = QStringLiteral(
            "password: jane@example.com https://example.com/a?token=abcdefghij 4111-1111-1111-1111 +1 415 555 0132");
        const QList<Redactor::Match> items = Redactor::matches(text);
        QVERIFY(items.size() >= 3);
        for (int i = 0; i < items.size(); ++i) {
            for (int j = i + 1; j < items.size(); ++j) {
                const auto& a = items[i];
                const auto& b = items[j];
                QVERIFY(a.start + a.length <= b.start || b.start + b.length <= a.start);
            }
        }
    }

    // An item never starts or ends inside a character: "é" written as e and a
    // combining accent stays whole, so the item that would split it is dropped.
    void itemsKeepCharactersWhole() {
        const QString text = QStringLiteral("pwd:e\u0301x and pwd:ok");
        const QList<Redactor::Match> items = Redactor::matches(text);
        QCOMPARE(items.size(), 2);
        QCOMPARE(text.mid(items[0].start, items[0].length), QStringLiteral("e\u0301x"));
        const QString emoji = QStringLiteral("pin: 😀😀");
        QCOMPARE(describe(emoji), QStringList{QStringLiteral("password:😀😀")});
    }

    // Screen text can hold very long runs; these must still be searched fully
    // and correctly (and, as the benchmark shows, in linear time).
    void longRuns_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        const QString tail = QStringLiteral(" mail jo@example.com key ghp_16C7e42F292c6912E7710c838347Ae178B4a");
        const QStringList tailItems{"secret:ghp_16C7e42F292c6912E7710c838347Ae178B4a", "email:jo@example.com"};
        QTest::newRow("letters") << repeated("abcdefghij", 20000) + tail << tailItems;
        QTest::newRow("letters and hyphens") << repeated("a-", 20000) + tail << tailItems;
        QTest::newRow("hyphen ending") << repeated("ab_c-", 20000) + "-" + tail << tailItems;
        QTest::newRow("token heads") << repeated("eyJ-", 20000) + tail << tailItems;
        QTest::newRow("key heads") << repeated("sk_x", 20000) + tail << tailItems;
        QTest::newRow("dotted") << repeated("a.", 20000) + tail << tailItems;
        QTest::newRow("spaces after keyword") << "password" + QString(20000, ' ') + tail << tailItems;
        QTest::newRow("digits") << repeated("0123456789", 20000) + tail << tailItems;
        QTest::newRow("spaced digits") << repeated("7 ", 20000) + tail << tailItems;
        // Rows report in table order: the token row before the long-run row.
        const QStringList withRun{tailItems[0], "secret:" + repeated("a1", 20000), tailItems[1]};
        QTest::newRow("mixed run is one secret") << repeated("a1", 20000) + tail << withRun;
    }
    void longRuns() {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QStringList found = describe(text);
        // Long digit runs may hold card-shaped groups; only the tail matters here.
        found.removeIf([](const QString& s) { return s.startsWith(QLatin1String("card:")); });
        QCOMPARE(found, expected);
    }

    void luhn_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("passes");
        QTest::newRow("visa") << "4111111111111111" << true;
        QTest::newRow("visa with spaces") << "4111 1111 1111 1111" << true;
        QTest::newRow("amex 15") << "3782-822463-10005" << true;
        QTest::newRow("13 digits") << "4222222222222" << true;
        QTest::newRow("19 digits") << "6011000000000000004" << false;
        QTest::newRow("19 digits passing") << "4111111111111111110" << true;
        QTest::newRow("one digit off") << "4111111111111112" << false;
        QTest::newRow("12 digits") << "411111111116" << false;
        QTest::newRow("20 digits") << "41111111111111111113" << false;
        QTest::newRow("no digits") << "card" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("arabic-indic digits") << QString::fromUtf8("٤١١١١١١١١١١١١١١١") << true;
    }
    void luhn() {
        QFETCH(QString, text);
        QFETCH(bool, passes);
        QCOMPARE(Redactor::luhn(text), passes);
    }

    void mask_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("masked");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("nothing private") << "Open the library" << "Open the library";
        QTest::newRow("email then password") << "Mail a.b@example.com, password: x9!"
                                             << "Mail •••, password: •••";
        QTest::newRow("link stays") << "See https://example.com/a and 10.0.0.1"
                                    << "See https://example.com/a and •••";
        QTest::newRow("lines masked alone") << "card 4111 1111 1111 1111\n\npin: 1234\n"
                                            << "card •••\n\npin: •••\n";
        QTest::newRow("other line breaks stay inside") << "ip 10.0.0.1\r\nssn 123-45-6789"
                                                       << "ip •••\r\nssn •••";
    }
    void mask() {
        QFETCH(QString, text);
        QFETCH(QString, masked);
        QCOMPARE(Redactor::mask(text), masked);
        QCOMPARE(Redactor::mask(text).count(QLatin1Char('\n')), text.count(QLatin1Char('\n')));
    }

    // The reading of a private item under a hiding mark often differs from
    // the item (a stray sign, a letter for a digit, a brace for a J), and
    // then no pattern finds it: the mark still masks it.
    void maskReadHidesWhatMarksHide_data() {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("hiddenPart");  // the characters under the mark, empty for none
        QTest::addColumn<bool>("glyphs");
        QTest::addColumn<QString>("stored");
        QTest::newRow("payment key with a degree sign")
            << "STRIPE_KEY=sk_live_4eC39°1jWDarjtT1zdp7dce" << "sk_live_4eC39°1jWDarjtT1zdp7dce" << true << "STRIPE_KEY=•••";
        QTest::newRow("address with a letter and a slash")
            << "host 192.108.4U.1/ is up" << "192.108.4U.1/" << true << "host ••• is up";
        QTest::newRow("hosting token with a brace for a J")
            << "export GITHUB_TOKEN=ghp_}6C7e42F292c6912E7710c838347Ae178B4a" << "ghp_}6C7e42F292c6912E7710c838347Ae178B4a"
            << true << "export GITHUB_TOKEN=•••";
        QTest::newRow("card read in groups with letters")
            << "card 4111 1lll 1111 1111 exp 04/29" << "4111 1lll 1111 1111" << true << "card ••• exp 04/29";
        QTest::newRow("email with a comma") << "Mail jane.doe@exarnple,com now" << "jane.doe@exarnple,com" << true
                                            << "Mail ••• now";
        QTest::newRow("email read whole") << "Mail jane.doe@example.com now" << "jane.doe@example.com" << true
                                          << "Mail ••• now";
        QTest::newRow("hidden and found beside each other")
            << "ip 10.0.0.1 key Zx9°Q2" << "Zx9°Q2" << true << "ip ••• key •••";
        QTest::newRow("a hidden link") << "see https://example.com/a" << "https://example.com/a" << true << "see •••";
        QTest::newRow("no glyphs: by words") << "phone +44 2O 7946 O539 ok" << "+44 2O 7946 O539" << false
                                             << "phone ••• ok";
        QTest::newRow("no mark: the patterns alone")
            << "Mail a.b@example.com, see https://example.com/a" << "" << true << "Mail •••, see https://example.com/a";
        QTest::newRow("no mark, damaged: left as read") << "host 192.108.4U.1/" << "" << true << "host 192.108.4U.1/";
    }
    void maskReadHidesWhatMarksHide() {
        QFETCH(QString, read);
        QFETCH(QString, hiddenPart);
        QFETCH(bool, glyphs);
        QFETCH(QString, stored);
        // The line under others, so that the mark lies on it alone.
        const QString before = QStringLiteral("Account settings");
        const QString after = QStringLiteral("Saved 3 minutes ago");
        const QList<OCR::Line> lines = {readLine(before, 20, glyphs), readLine(read, 40, glyphs), readLine(after, 60, glyphs)};
        QList<QRectF> hidden;
        if (!hiddenPart.isEmpty()) {
            const qsizetype at = read.indexOf(hiddenPart);
            QVERIFY(at >= 0);
            hidden << markOver(at, at + hiddenPart.size(), 40);
        }
        QCOMPARE(Redactor::maskRead(lines, hidden), before + QLatin1Char('\n') + stored + QLatin1Char('\n') + after);
        if (hidden.isEmpty()) QCOMPARE(Redactor::maskRead(lines, hidden), Redactor::mask(before + "\n" + read + "\n" + after));
    }

    void maskReadEdges() {
        QVERIFY(Redactor::maskRead({}, {QRectF(0, 0, 100, 100)}).isEmpty());
        // A mark over empty paper, or over a sliver of a character only, hides nothing read.
        const QList<OCR::Line> one = {readLine(QStringLiteral("Invoice 2291"), 20)};
        QCOMPARE(Redactor::maskRead(one, {QRectF(500, 20, 80, 12)}), QStringLiteral("Invoice 2291"));
        QCOMPARE(Redactor::maskRead(one, {QRectF(10 + kPitch * 8, 20, 2, 12)}), QStringLiteral("Invoice 2291"));
        // Two marks on one line give two rows of bullets; the words between stay.
        const QList<OCR::Line> two = {readLine(QStringLiteral("from Q7x9 to W2e4 done"), 20)};
        QCOMPARE(Redactor::maskRead(two, {markOver(5, 9, 20), markOver(13, 17, 20)}), QStringLiteral("from ••• to ••• done"));
        // Glyph offsets beyond the text (a reader's fault) are ignored, not followed.
        OCR::Line odd = readLine(QStringLiteral("ab cd"), 20);
        odd.glyphs.append(OCR::Glyph{40, 3, QRectF(10, 20, 6, 12)});
        odd.words.append(OCR::Word{-4, 99, QRectF(10, 20, 30, 12), 0.5});
        QCOMPARE(Redactor::maskRead({odd}, {markOver(0, 2, 20)}), QStringLiteral("••• cd"));
    }

    void hiddenAreasAreBlursAndSolidBoxes() {
        const QRectF box(10, 20, 30, 12);
        auto mark = [&](Annotation::Kind kind, bool filled, RGBA color) {
            Annotation a;
            a.kind = kind;
            a.start = box.topLeft();
            a.end = box.bottomRight();
            a.filled = filled;
            a.color = color;
            return a;
        };
        const RGBA black(0, 0, 0, 1);
        const QList<Annotation> marks = {mark(Annotation::Kind::blur, true, black),
                                         mark(Annotation::Kind::rect, true, RGBA(1, 1, 1, 1)),
                                         mark(Annotation::Kind::rect, false, black),               // an outline
                                         mark(Annotation::Kind::rect, true, RGBA(0, 0, 0, 0.5)),  // see-through
                                         mark(Annotation::Kind::highlight, true, black),
                                         mark(Annotation::Kind::arrow, true, black)};
        QCOMPARE(Redactor::hiddenAreas(marks), QList<QRectF>({box, box}));
        // The marks that hiding findings makes hide what was found.
        Redactor::Finding f{QUuid::createUuid(), Category::ip, "10.0.0.1", box, true};
        for (bool solid : {true, false}) QCOMPARE(Redactor::hiddenAreas(Redactor::annotations({f}, solid)), QList<QRectF>{box});
        Annotation nowhere = mark(Annotation::Kind::blur, true, black);
        nowhere.end = QPointF(qQNaN(), 4);
        QVERIFY(Redactor::hiddenAreas({nowhere}).isEmpty());
    }

    void annotationsHideIncludedFindings() {
        Redactor::Finding email{QUuid::createUuid(), Category::email, "a@b.co", QRectF(10, 20, 30, 12), true};
        Redactor::Finding link{QUuid::createUuid(), Category::link, "x.com", QRectF(0, 0, 5, 5), false};
        Redactor::Finding cut{QUuid::createUuid(), Category::edgeText, "Cut-off text", QRectF(0, 0, 90, 8), true};
        for (bool solid : {true, false}) {
            const QList<Annotation> marks = Redactor::annotations({email, link, cut}, solid);
            QCOMPARE(marks.size(), 2);
            QCOMPARE(marks[0].kind, solid ? Annotation::Kind::rect : Annotation::Kind::blur);
            QCOMPARE(marks[0].start, QPointF(10, 20));
            QCOMPARE(marks[0].end, QPointF(40, 32));
            QCOMPARE(marks[1].end, QPointF(90, 8));
            for (const Annotation& a : marks) {
                QCOMPARE(a.color, RGBA(0, 0, 0, 1));
                QVERIFY(a.filled);
                QCOMPARE(a.lineWidth, 0.0);
                QCOMPARE(a.number, 1);
                QCOMPARE(a.fontSize, 32.0);
                QVERIFY(!a.radius && !a.tag && a.points.isEmpty() && a.text.isEmpty());
            }
            QVERIFY(marks[0].id != marks[1].id);
        }
        QVERIFY(Redactor::annotations({}, true).isEmpty());
    }

    void findingsCompareEveryField() {
        const Redactor::Finding a{QUuid::createUuid(), Category::ip, "10.0.0.1", QRectF(1, 2, 3, 4), true};
        Redactor::Finding b = a;
        QCOMPARE(a, b);
        b.rect = QRectF(1, 2, 3, 4.0000001);  // exact, not fuzzy
        QVERIFY(!(a == b));
        b = a;
        b.include = false;
        QVERIFY(!(a == b));
    }

    void looksLikeText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("text_");
        QTest::newRow("word") << "Export" << true;
        QTest::newRow("padded") << " \tOK\t " << true;
        QTest::newRow("one character") << " A " << false;
        QTest::newRow("half symbols") << "a-b-" << true;
        QTest::newRow("mostly symbols") << "|--|=+" << false;
        QTest::newRow("greek alone") << "Καλημέρα" << true;
        QTest::newRow("cyrillic alone") << "Привет" << true;
        QTest::newRow("latin with cyrillic") << "Hеllo" << false;
        QTest::newRow("accents count once") << "e\u0301!" << true;
        QTest::newRow("digits") << "1234" << true;
    }
    void looksLikeText() {
        QFETCH(QString, text);
        QFETCH(bool, text_);
        QCOMPARE(Redactor::looksLikeText(text), text_);
    }

    void mergeIntoLines_data() {
        QTest::addColumn<QList<QRectF>>("rects");
        QTest::addColumn<QList<QRectF>>("lines");
        QTest::newRow("two words one line")
            << QList<QRectF>{QRectF(60, 10, 40, 20), QRectF(0, 12, 50, 20)}
            << QList<QRectF>{QRectF(0, 10, 100, 22)};
        QTest::newRow("gap too wide")
            << QList<QRectF>{QRectF(0, 0, 50, 20), QRectF(75, 0, 40, 20)}
            << QList<QRectF>{QRectF(0, 0, 50, 20), QRectF(75, 0, 40, 20)};
        QTest::newRow("gap just inside")
            << QList<QRectF>{QRectF(0, 0, 50, 20), QRectF(73, 0, 40, 20)}
            << QList<QRectF>{QRectF(0, 0, 113, 20)};
        QTest::newRow("two lines")
            << QList<QRectF>{QRectF(0, 0, 50, 20), QRectF(0, 30, 50, 20), QRectF(55, 31, 20, 20)}
            << QList<QRectF>{QRectF(0, 0, 50, 20), QRectF(0, 30, 75, 21)};
        QTest::newRow("empty") << QList<QRectF>{} << QList<QRectF>{};
    }
    void mergeIntoLines() {
        QFETCH(QList<QRectF>, rects);
        QFETCH(QList<QRectF>, lines);
        QCOMPARE(Redactor::mergeIntoLines(rects), lines);
    }

    // The table and the detector are built once, whichever thread comes first.
    void concurrentCallersAgree() {
        const QString text = QStringLiteral("jane@example.com 4111 1111 1111 1111 +1 415 555 0132 pwd=x");
        const QStringList expected = describe(text);
        QList<int> jobs(16);
        const QList<QStringList> results = QtConcurrent::blockingMapped(jobs, [&](int) { return describe(text); });
        for (const QStringList& r : results) QCOMPARE(r, expected);
    }
};

QTEST_GUILESS_MAIN(RedactorTest)
#include "RedactorTest.moc"

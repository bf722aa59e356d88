/*
 * Checks that a capture document survives being written as JSON and read back, that damaged
 * records are refused, and that the values derived from a document's fields come out right. Most
 * tests start from one document with its optional members filled in, turn it into a JSON object,
 * change a place in it and hand the bytes to the reader. The broadest test does this for many
 * places and edge values, and requires that whatever is accepted can be written and read again
 * unchanged. Each test builds its own documents, so none depends on another having run.
 */
#include "model/CaptureDoc.h"
#include "model/DocRecord.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <climits>
#include <cmath>
#include <functional>
#include <limits>

using namespace pictova;

namespace {

// The Z in the texts used here makes the time UTC. They hold whole seconds only, because the
// record doesn't keep fractions.
QDateTime at(const char* iso) { return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODate); }

// A document that uses every field, optional ones included.
CaptureDoc fullDoc() {
    CaptureDoc d;
    d.created = at("2025-03-07T14:05:09Z");
    d.modified = at("2025-03-08T01:02:03Z");
    d.app = QStringLiteral("Mail");
    // The dash, slash and quotes make sure that escaping and text beyond ASCII survive.
    d.title = QStringLiteral("Inbox — 3 unread / \"quoted\"");
    d.kind = QStringLiteral("Window");
    d.tags = {QStringLiteral("work"), QStringLiteral("docs")};
    d.favorite = true;
    d.text = QStringLiteral("Hello ••••");
    d.width = 1440;
    // A fraction, so that cutting a size to whole numbers would be noticed.
    d.height = 900.5;
    d.crop = QRectF(10, 20, -30, 40);  // stored as is, not normalised
    d.cuts = QList<Cut>{{true, 100, 250, Cut::Edge::line}, {false, 0, 50, Cut::Edge::zigzag}};
    d.maskID = QUuid::createUuid();
    // More than a full turn on purpose: the record must keep 7 and not reduce it to 3.
    d.orientation = Orientation{7, true};
    d.filter = QStringLiteral("sepia");
    d.altText = QStringLiteral("A mail window");
    // The four colour parts all differ, so mixing up two of them breaks the comparison.
    d.effects = Effects{true, 12.5, RGBA(0.1, 0.2, 0.3, 0.4), true, 6};

    // The order of the marks matters to the tests: withMark changes the first one, this arrow,
    // which has no radius or tag of its own, and the non-finite test sets the radius of the
    // second.
    Annotation arrow;
    arrow.kind = Annotation::Kind::arrow;
    arrow.start = QPointF(1.25, 2);
    arrow.end = QPointF(300, -4);
    arrow.color = RGBA(1, 0.5, 0.25, 0.75);
    Annotation rect;
    rect.kind = Annotation::Kind::rect;
    rect.radius = 8;
    rect.tag = QStringLiteral("simplify");
    rect.filled = true;
    Annotation pen;
    pen.kind = Annotation::Kind::pen;
    pen.points = {QPointF(0, 0), QPointF(1.5, 2.5), QPointF(-3, 4)};
    Annotation step;
    step.kind = Annotation::Kind::step;
    step.number = 42;
    // The emoji lies outside the basic plane, so it takes two UTF-16 units and must not be split.
    step.text = QStringLiteral("emoji:😀");
    d.annotations = {arrow, rect, pen, step};
    return d;
}

// Only for documents that can be written: the result is used without a check, so a NaN or infinity
// in d is not allowed here.
QJsonObject recordOf(const CaptureDoc& d) { return *DocRecord::toJson(d); }

// `root` with the value at `path` (member names, or array indices written as
// numbers) replaced; an undefined value removes the member.
QJsonValue replaced(const QJsonValue& root, const QStringList& path, const QJsonValue& value) {
    // The end of the path: the value takes the place of whatever was there. Each level above
    // copies its container, puts the changed child in and returns the copy, so the caller's record
    // stays as it was.
    if (path.isEmpty()) return value;
    bool isIndex = false;
    const int index = path.first().toInt(&isIndex);
    // A numeric step is an index only where there is an array; in an object it would be a member
    // name.
    if (isIndex && root.isArray()) {
        QJsonArray a = root.toArray();
        // A place that no longer exists leaves the record unchanged. This happens in the random
        // pairs, when the first replacement has already removed or shortened what the second one
        // aims at.
        if (index >= a.size()) return root;
        a[index] = replaced(a[index], path.mid(1), value);
        return a;
    }
    // Path is left over but there is nothing to step into, for example because a number now stands
    // where an object was.
    if (!root.isObject()) return root;
    QJsonObject o = root.toObject();
    if (path.size() == 1 && value.isUndefined())
        o.remove(path.first());
    else
        o[path.first()] = replaced(o.value(path.first()), path.mid(1), value);
    return o;
}

// Every place of a full record where a value can go.
QList<QStringList> recordPlaces(const QJsonObject& record) {
    QList<QStringList> places;
    // A std::function, because the lambda calls itself and needs a named type for that.
    std::function<void(const QJsonValue&, const QStringList&)> walk = [&](const QJsonValue& v, const QStringList& at) {
        // The root has an empty path and is left out, so a replacement never swaps the whole
        // record for another value.
        if (!at.isEmpty()) places << at;
        if (v.isObject()) {
            const QJsonObject o = v.toObject();
            for (auto it = o.begin(); it != o.end(); ++it) walk(it.value(), at + QStringList{it.key()});
        } else if (v.isArray()) {
            const QJsonArray a = v.toArray();
            // The first two elements stand for the rest, which keeps the number of records down.
            // Of the marks this covers the arrow and the rectangle, the latter with radius, tag
            // and fill set.
            for (int i = 0; i < std::min<int>(a.size(), 2); ++i) walk(a[i], at + QStringList{QString::number(i)});
        }
    };
    walk(record, {});
    return places;
}

// Values that test the edges of every kind of member.
QList<QJsonValue> edgeValues() {
    // Each value is tried at each place whatever its type, so many are simply refused. The numbers
    // sit around the limits of int, around 2 to the power 53, where doubles stop holding each
    // whole number, and at the smallest and largest magnitudes. Undefined removes the member.
    QList<QJsonValue> values{
        QJsonValue::Undefined, QJsonValue::Null, true, false, 0, -0.0, 1, -1, 3, 4, 7, 2.5, 1e-300, 5e-324,
        1e308, -1e308, 2147483647.0, 2147483648.0, -2147483649.0, 4294967296.0, 9007199254740992.0,
        9.0e15, -9.0e15, 1e16, QString(), QStringLiteral("é😀 \"quoted\"\n"), QStringLiteral("none"),
        QStringLiteral("zigzag"), QStringLiteral("step"), QStringLiteral("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"),
        QJsonArray{}, QJsonArray{1, 2}, QJsonArray{QJsonArray{1, 2}, QJsonArray{-3, 4}}, QJsonObject{}};
    // Some of these leave the years 1 to 9999 once turned into UTC: 23:30 on the last day of 9999
    // at -01:00 is 00:30 in year 10000, and 00:30 on the first day of year 1 at +01:00 falls in
    // the year before.
    for (const char* date : {"9999-12-31T23:30:00-01:00", "9999-12-31T23:59:59Z", "9999-12-31T22:00:00-01:59",
                             "0001-01-01T00:30:00+01:00", "0001-01-01T00:00:00Z", "0001-01-01T23:00:00+23:59",
                             "2024-02-29T23:59:59-23:59", "2025-06-30T12:00:00+05:45"})
        values << QString::fromLatin1(date);
    return values;
}


QByteArray bytes(const QJsonObject& o) { return QJsonDocument(o).toJson(); }

// Changes one member of the first mark, or removes it when the value is undefined. The record is
// taken by value, so the caller's stays as it was; it must have at least one mark.
QJsonObject withMark(QJsonObject doc, const char* key, const QJsonValue& value) {
    QJsonArray marks = doc[QStringLiteral("annotations")].toArray();
    QJsonObject mark = marks[0].toObject();
    if (value.isUndefined())
        mark.remove(QLatin1String(key));
    else
        mark[QLatin1String(key)] = value;
    // The array and the object taken out above are copies, so the changed mark has to go back into
    // the array and the array into the record.
    marks[0] = mark;
    doc[QStringLiteral("annotations")] = marks;
    return doc;
}

}  // namespace

class DocRecordTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roundTripKeepsEveryField() {
        const CaptureDoc d = fullDoc();
        auto data = DocRecord::write(d);
        QVERIFY(data);
        auto back = DocRecord::read(*data);
        QVERIFY(back);
        // The parts are compared before the whole, so a failure says which one was lost.
        QCOMPARE(back->annotations.size(), d.annotations.size());
        QVERIFY(back->annotations == d.annotations);
        // An exact comparison, since QRectF's own operator allows small differences. The negative
        // width must come back negative.
        QVERIFY(back->crop && sameRect(*back->crop, *d.crop));
        QCOMPARE(back->cuts, d.cuts);
        QCOMPARE(back->orientation->turns, 7);
        QVERIFY(*back == d);
    }

    void newDocumentLosesOnlyDateFractions() {
        CaptureDoc d;
        // The added milliseconds make a fraction likely but not certain: at 877 ms the sum is a
        // whole second. The check after reading allows for that case.
        d.created = QDateTime::currentDateTimeUtc().addMSecs(123);
        d.modified = d.created;
        auto back = DocRecord::read(*DocRecord::write(d));
        QVERIFY(back);
        QVERIFY(!(*back == d) || d.created.time().msec() == 0);
        QCOMPARE(back->created.toSecsSinceEpoch(), d.created.toSecsSinceEpoch());
        QCOMPARE(back->created.time().msec(), 0);
        // With the exact dates put back, any other difference left would be a field the record
        // lost.
        back->created = d.created;
        back->modified = d.modified;
        QVERIFY(*back == d);
    }

    void writerFormAndOrder() {
        CaptureDoc d;
        // Given in lower case and with braces; the record must hold it in capitals and without
        // them.
        d.id = QUuid::fromString(QStringLiteral("{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}"));
        d.created = at("2025-03-07T14:05:09Z");
        d.modified = d.created;
        const QString text = QString::fromUtf8(*DocRecord::write(d));
        // Optional members are left out when absent.
        for (const char* key : {"\"altText\"", "\"crop\"", "\"cuts\"", "\"maskID\"", "\"orientation\"", "\"filter\""})
            QVERIFY2(!text.contains(QLatin1String(key)), key);
        QVERIFY(text.contains(QLatin1String("\"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9\"")));
        QVERIFY(text.contains(QLatin1String("\"2025-03-07T14:05:09Z\"")));
        // Sorted keys, one member per line.
        QVERIFY(text.indexOf(QLatin1String("\"annotations\"")) < text.indexOf(QLatin1String("\"app\"")));
        QVERIFY(text.indexOf(QLatin1String("\"maskID\"")) < 0);
        QVERIFY(text.indexOf(QLatin1String("\"kind\"")) < text.indexOf(QLatin1String("\"modified\"")));
        // A compact record would be on a single line.
        QVERIFY(text.count(QLatin1Char('\n')) > 10);
        // Members left out must come back as unset and not as some default value.
        auto back = DocRecord::read(text.toUtf8());
        QVERIFY(back && !back->crop && !back->cuts && !back->maskID && !back->orientation &&
                !back->filter && !back->altText);
    }

    void writingFailsOnNonFiniteReals_data() {
        QTest::addColumn<int>("which");
        // One row for each case of the switch in the test; a new case needs the bound raised.
        for (int i = 0; i < 5; ++i) QTest::newRow(QByteArray::number(i).constData()) << i;
    }
    void writingFailsOnNonFiniteReals() {
        QFETCH(int, which);
        CaptureDoc d = fullDoc();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        // The cases reach a plain field, a point, an optional value, a nested colour and a list
        // entry, so a check made only at the top level would not be enough. The indices rely on
        // the marks and cuts of fullDoc.
        switch (which) {
        case 0: d.width = nan; break;
        case 1: d.annotations[0].start.setX(inf); break;
        case 2: d.annotations[1].radius = nan; break;
        case 3: d.effects.borderColor.g = -inf; break;
        case 4: (*d.cuts)[1].end = nan; break;
        }
        // JSON has no form for NaN or infinity, so the whole record is given up instead of being
        // written with a wrong number.
        QVERIFY(!DocRecord::write(d));
    }

    void readerRejectsMalformedRecords_data() {
        QTest::addColumn<QByteArray>("record");
        // A record that reads well, so each row built from it fails for the one thing it changes.
        const QJsonObject good = recordOf(fullDoc());
        auto without = [&](const char* key) {
            QJsonObject o = good;
            o.remove(QLatin1String(key));
            return bytes(o);
        };
        auto with = [&](const char* key, const QJsonValue& v) {
            QJsonObject o = good;
            o[QLatin1String(key)] = v;
            return bytes(o);
        };
        QTest::newRow("not json") << QByteArray("{\"id\": ");
        QTest::newRow("array") << QByteArray("[]");
        // The members a record can't do without. The six optional ones are those
        // writerFormAndOrder expects to be left out.
        for (const char* key : {"annotations", "app", "created", "effects", "favorite", "height", "id",
                                "kind", "modified", "tags", "text", "title", "width"})
            QTest::newRow(qPrintable(QStringLiteral("missing %1").arg(QLatin1String(key)))) << without(key);
        // A required member may not be null, while null for the optional altText counts as unset.
        QTest::newRow("null title") << with("title", QJsonValue::Null);
        QTest::newRow("width as string") << with("width", QStringLiteral("12"));
        // Types aren't converted: 1 is not taken as true, nor "12" as a number.
        QTest::newRow("favorite as number") << with("favorite", 1);
        QTest::newRow("tag not text") << with("tags", QJsonArray{1});
        QTest::newRow("short uuid") << with("id", QStringLiteral("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F"));
        // Qt's own UUID parser takes braces, so the reader has to be stricter than that.
        QTest::newRow("braced uuid") << with("id", QStringLiteral("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}"));
        // Still 36 characters, so checking the length alone would let it through.
        QTest::newRow("uuid hyphen moved") << with("id", QStringLiteral("0A1B2C3D4-E5F-6071-8293-A4B5C6D7E8F9"));
        QTest::newRow("uuid letter beyond f") << with("id", QStringLiteral("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8G9"));
        // The full-width nine counts as a digit in Unicode, so a test by QChar::isDigit would
        // accept it; only ASCII digits will do.
        QTest::newRow("uuid wide digit")
            << with("id", QStringLiteral("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F") + QChar(0xFF19));
        // 36 hexadecimal digits: the length and each character are fine, but the hyphens are not
        // in their places.
        QTest::newRow("uuid digits in place of hyphens") << with("id", QStringLiteral("0A1B2C3D04E5F06071082930A4B5C6D7E8F9"));
        QTest::newRow("fractional date") << with("created", QStringLiteral("2025-03-07T14:05:09.5Z"));
        QTest::newRow("date without zone") << with("created", QStringLiteral("2025-03-07T14:05:09"));
        // The form is right but February has no day 30.
        QTest::newRow("impossible date") << with("created", QStringLiteral("2025-02-30T14:05:09Z"));
        QTest::newRow("bad crop") << with("crop", QJsonArray{1, 2, 3, 4});
        QTest::newRow("bad mask id") << with("maskID", QStringLiteral("mask"));
        QTest::newRow("fractional turns")
            << with("orientation", QJsonObject{{QStringLiteral("flipped"), false}, {QStringLiteral("turns"), 1.5}});
        // The other members of the cut are valid, so only the unknown edge name can be the reason
        // for refusing it.
        QTest::newRow("cut edge unknown")
            << with("cuts", QJsonArray{QJsonObject{{QStringLiteral("edge"), QStringLiteral("wavy")},
                                                   {QStringLiteral("end"), 2},
                                                   {QStringLiteral("start"), 1},
                                                   {QStringLiteral("vertical"), true}}});
        // Nested objects come out as copies, so the shortened effects are put back before the
        // record is turned into bytes. The lambda is called at once and its result becomes the
        // row.
        QTest::newRow("effects missing shadow") << [&] {
            QJsonObject o = good;
            QJsonObject e = o[QStringLiteral("effects")].toObject();
            e.remove(QStringLiteral("shadow"));
            o[QStringLiteral("effects")] = e;
            return bytes(o);
        }();
        // An unknown kind of mark fails the whole record, unlike an unknown filter name, which is
        // read and treated as no filter.
        QTest::newRow("kind circle") << bytes(withMark(good, "kind", QStringLiteral("circle")));
        QTest::newRow("mark number fraction") << bytes(withMark(good, "number", 2.5));
        QTest::newRow("mark without color") << bytes(withMark(good, "color", QJsonValue::Undefined));
        QTest::newRow("mark color missing alpha")
            << bytes(withMark(good, "color", QJsonObject{{QStringLiteral("r"), 1}, {QStringLiteral("g"), 1}, {QStringLiteral("b"), 1}}));
        QTest::newRow("mark point of three") << bytes(withMark(good, "start", QJsonArray{1, 2, 3}));
        QTest::newRow("mark radius text") << bytes(withMark(good, "radius", QStringLiteral("8")));
    }
    void readerRejectsMalformedRecords() {
        QFETCH(QByteArray, record);
        QVERIFY(!DocRecord::read(record));
    }

    void readerIsLenientWhereAllowed() {
        QJsonObject o = recordOf(fullDoc());
        // From here on the record collects deviations that must all be accepted together; a single
        // refusal fails the test.
        o[QStringLiteral("unknownMember")] = 5;
        o[QStringLiteral("filter")] = QStringLiteral("vintage");
        o[QStringLiteral("altText")] = QJsonValue::Null;
        o[QStringLiteral("id")] = QStringLiteral("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9");
        o[QStringLiteral("orientation")] = QJsonObject{{QStringLiteral("flipped"), false}, {QStringLiteral("turns"), -3}};
        // Null and absent are the two ways for an optional member to be unset; radius tries the
        // one, tag the other.
        o = withMark(o, "radius", QJsonValue::Null);
        o = withMark(o, "tag", QJsonValue::Undefined);
        auto d = DocRecord::read(bytes(o));
        QVERIFY(d);
        QCOMPARE(d->pictureFilter(), PictureFilter::none);
        QVERIFY(!d->altText);
        QVERIFY(!d->annotations[0].radius && !d->annotations[0].tag);
        // Minus three quarter turns are the same as one: -3 + 4 = 1.
        QCOMPARE(d->orientation->quarterTurns(), 1);
        QCOMPARE(uuidText(d->id), QStringLiteral("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9"));
    }

    // Whole numbers of any size are read; the step number saturates at what an
    // int holds and turns keep their quarter turn.
    void wholeNumbersOfAnySize_data() {
        QTest::addColumn<double>("number");
        QTest::addColumn<double>("turns");
        QTest::addColumn<int>("expectedNumber");
        QTest::addColumn<int>("expectedQuarter");
        QTest::newRow("in range") << 12.0 << 3.0 << 12 << 3;
        // 1099511627777 is 2 to the power 40 plus 1, and that power divides by 4, so one quarter
        // turn remains. The row below has the negative power minus 2, which leaves 2.
        QTest::newRow("above int") << 5e9 << 1099511627777.0 << INT_MAX << 1;
        QTest::newRow("below int") << -5e9 << -1099511627778.0 << INT_MIN << 2;
        QTest::newRow("largest exact") << 9.0e15 << 9.0e15 << INT_MAX << 0;
        // Doubles of this size are two apart, so 1e16 + 2 is still exact; 1e16 divides by 4, which
        // leaves 2.
        QTest::newRow("beyond exact") << 1e16 << 1e16 + 2 << INT_MAX << 2;
        // A double this large is a multiple of a high power of two, so no quarter turn remains.
        QTest::newRow("far beyond") << -1e300 << 1e300 << INT_MIN << 0;
        QTest::newRow("largest of int") << double(INT_MAX) << double(INT_MIN) << INT_MAX << 0;
    }
    void wholeNumbersOfAnySize() {
        QFETCH(double, number);
        QFETCH(double, turns);
        QFETCH(int, expectedNumber);
        QFETCH(int, expectedQuarter);
        QJsonObject o = withMark(recordOf(fullDoc()), "number", number);
        o[QStringLiteral("orientation")] = QJsonObject{{QStringLiteral("flipped"), true}, {QStringLiteral("turns"), turns}};
        QStringList notes;
        const auto d = DocRecord::read(bytes(o), &notes);
        QVERIFY(d);
        QCOMPARE(d->annotations[0].number, expectedNumber);
        QCOMPARE(d->orientation->quarterTurns(), expectedQuarter);
        // Each value brought into range is noted, and only those.
        const auto beyondInt = [](double v) { return v < INT_MIN || v > INT_MAX; };
        // The row "above int" has both values out of range and expects two notes; "in range" and
        // "largest of int" expect none.
        QCOMPARE(notes.size(), int(beyondInt(number)) + int(beyondInt(turns)));
        // The note names the mark it is about, and it comes before the one about the turns.
        if (beyondInt(number)) QVERIFY(notes.first().contains(uuidText(d->annotations[0].id)));
        // After the values are brought into range, the document must write and read without
        // further change.
        QCOMPARE(DocRecord::read(*DocRecord::write(*d)), d);
    }

    // Whatever the reader accepts, the writer writes so that it reads back the
    // same: every place of a full record takes every edge value, alone and in
    // random pairs.
    void everyRecordThatReadsWritesBackReadable() {
        const QJsonObject good = recordOf(fullDoc());
        const QList<QStringList> places = recordPlaces(good);
        const QList<QJsonValue> values = edgeValues();
        QList<QJsonObject> records;
        // First each place with each value on its own; the random pairs are added below.
        for (const QStringList& place : places)
            for (const QJsonValue& v : values) records << replaced(good, place, v).toObject();
        // A fixed seed gives the same pairs on each run, so a failure can be repeated. The
        // unsigned arithmetic wraps around by design.
        quint32 seed = 1;
        auto next = [&](int n) {
            seed = seed * 1664525u + 1013904223u;
            // The low bits of such a generator repeat after few steps, so they are shifted out
            // before the remainder is taken. The result lies in 0 to n - 1, and n must not be 0.
            return int((seed >> 8) % quint32(n));
        };
        for (int i = 0; i < 3000; ++i) {
            QJsonValue r = good;
            // The second replacement works on the result of the first, so it can change something
            // inside the value just put in or find its place gone.
            for (int k = 0; k < 2; ++k) r = replaced(r, places[next(places.size())], values[next(values.size())]);
            records << r.toObject();
        }
        int accepted = 0;
        for (const QJsonObject& record : records) {
            const std::optional<CaptureDoc> first = DocRecord::read(bytes(record));
            // A refusal is a valid answer here; the promise is only about records the reader
            // accepts.
            if (!first) continue;
            ++accepted;
            const std::optional<QByteArray> written = DocRecord::write(*first);
            // The record itself is the message, so a failing one can be copied out and tried
            // alone.
            QVERIFY2(written, bytes(record).constData());
            const std::optional<CaptureDoc> again = DocRecord::read(*written);
            QVERIFY2(again, written->constData());
            QVERIFY2(*again == *first, written->constData());
            // Writing again must give the very same bytes, not only an equal document.
            QCOMPARE(DocRecord::write(*again), written);
        }
        // Guards the loop: a reader that refused nearly everything would pass the checks above
        // without showing anything.
        QVERIFY(accepted > 500);
    }

    void derivedValues() {
        CaptureDoc d;
        d.width = 1000;
        d.height = 600;
        d.cuts = QList<Cut>{{true, 100, 250, Cut::Edge::none}, {false, 0, 50, Cut::Edge::line}};
        // The vertical cut takes 250 - 100 = 150 from the width, the other one 50 from the height.
        QCOMPARE(d.cutSize(), QSizeF(850, 550));

        d.app = QStringLiteral("Mail");
        // The title comes first, then the application, then the word "Area". A title of one space
        // still counts as a title, so it isn't trimmed.
        QCOMPARE(d.displayName(), QStringLiteral("Mail"));
        d.app.clear();
        QCOMPARE(d.displayName(), QStringLiteral("Area"));
        d.title = QStringLiteral(" ");
        QCOMPARE(d.displayName(), QStringLiteral(" "));

        CaptureDoc a, b;
        QCOMPARE(a.pipelineKey(), b.pipelineKey());
        // An orientation that turns nothing and an empty filter name shape the picture no more
        // than unset ones, so the key must be the same.
        b.orientation = Orientation{};
        b.filter = QString();
        QCOMPARE(a.pipelineKey(), b.pipelineKey());
        const QString plain = a.pipelineKey();
        // The plus turns each lambda into a plain function pointer; lambdas have different types
        // and could not share one list otherwise. Each changes a single thing in a fresh document,
        // and each must change the key.
        for (auto change : {+[](CaptureDoc& x) { x.orientation = Orientation{1, false}; },
                            +[](CaptureDoc& x) { x.orientation = Orientation{0, true}; },
                            +[](CaptureDoc& x) { x.filter = QStringLiteral("invert"); },
                            +[](CaptureDoc& x) { x.maskID = QUuid::createUuid(); },
                            +[](CaptureDoc& x) { x.cuts = QList<Cut>{{false, 1, 2, Cut::Edge::none}}; },
                            +[](CaptureDoc& x) { x.cuts = QList<Cut>{{false, 1, 2.5, Cut::Edge::none}}; }}) {
            CaptureDoc c;
            change(c);
            QVERIFY(c.pipelineKey() != plain);
        }
        CaptureDoc c1, c2;
        c1.cuts = QList<Cut>{{false, 1, 2, Cut::Edge::none}};
        c2.cuts = QList<Cut>{{false, 1, 2, Cut::Edge::line}};
        // Only the edge differs, and it is drawn into the picture, so it belongs in the key.
        QVERIFY(c1.pipelineKey() != c2.pipelineKey());
        // Marks do not shape the working picture.
        c2 = c1;
        c2.annotations << Annotation{};
        QCOMPARE(c1.pipelineKey(), c2.pipelineKey());
    }

    void offsetMovesMarks() {
        Annotation patch;
        patch.kind = Annotation::Kind::patch;
        patch.start = QPointF(10, 10);
        patch.end = QPointF(20, 30);
        patch.offset(QPointF(5, -3));
        // A patch keeps its start and end and holds the shift as its first point, which is added
        // when the list is empty.
        QCOMPARE(patch.points, QList<QPointF>{QPointF(5, -3)});
        QCOMPARE(patch.start, QPointF(10, 10));
        patch.points << QPointF(100, 100);
        patch.offset(QPointF(1, 1));
        // The shift adds up to (5, -3) + (1, 1) = (6, -2), and the extra point is dropped, leaving
        // just one.
        QCOMPARE(patch.points, QList<QPointF>{QPointF(6, -2)});

        // For this mark the start, the end and all points move together.
        Annotation arrow;
        arrow.start = QPointF(1, 2);
        arrow.end = QPointF(3, 4);
        arrow.points = {QPointF(0, 0)};
        arrow.offset(QPointF(10, 20));
        QCOMPARE(arrow.start, QPointF(11, 22));
        QCOMPARE(arrow.end, QPointF(13, 24));
        QCOMPARE(arrow.points[0], QPointF(10, 20));
    }

    void equalityIsExactAndOrdered() {
        CaptureDoc a = fullDoc();
        CaptureDoc b = a;
        QVERIFY(a == b);
        // The same marks in another order make a different document.
        std::swap(b.annotations[0], b.annotations[1]);
        QVERIFY(!(a == b));
        b = a;
        b.annotations[0].start.rx() += 1e-12;  // Qt's fuzzy compare would call these equal
        QVERIFY(!(a == b));
        b = a;
        b.crop = QRectF(10, 20, -30, 40.000000001);
        QVERIFY(!(a == b));
    }

    void enumNamesRoundTrip() {
        // Has to be raised together with the list when a kind is added.
        QCOMPARE(Annotation::allKinds().size(), size_t(15));
        for (auto k : Annotation::allKinds()) QCOMPARE(Annotation::kindFromName(Annotation::kindName(k)), k);
        // Names are matched with their case, so a capital letter makes an unknown name.
        QVERIFY(!Annotation::kindFromName(QStringLiteral("Arrow")));
        QCOMPARE(pictureFilterName(PictureFilter::fade), QStringLiteral("fade"));
        QCOMPARE(Cut::edgeFromName(QStringLiteral("zigzag")), Cut::Edge::zigzag);
        QCOMPARE(RGBA::palette()[4], RGBA::bytes(10, 132, 255));
        // An invalid QColor becomes opaque black, not a transparent colour.
        QCOMPARE(RGBA(QColor()), RGBA(0, 0, 0, 1));
    }
};

// Needs no display: nothing here opens a window, so a core application is enough.
QTEST_GUILESS_MAIN(DocRecordTest)
#include "DocRecordTest.moc"

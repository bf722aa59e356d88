/*
 * Checks the geometry and the marks that TemplateLayout::make() computes from picture sizes alone,
 * with no image drawn. The sizes first give the shared measures: the gap G is a thirtieth of the
 * smaller of the largest width and the largest height, but at least 24, and the font size F is 1.2
 * x G. Placements, canvas and annotation positions follow from these and keep their fractions;
 * pixelSize() then turns the canvas into whole pixels. The name tests cover the lookups between a
 * Template, its raw string and its display title.
 */
#include "core/TemplateLayout.h"

#include <QSet>
#include <QTest>

#include <cmath>

using namespace pictova;

// Lets a Template pass through Qt's metatype system, which addColumn() and QFETCH use for table
// values. The macro has to stand at global scope, hence the qualified name.
Q_DECLARE_METATYPE(pictova::Template)

namespace {

// Expected values such as 80.0 / 3 or 199.872 have no exact binary form, so a small absolute
// difference is allowed. A NaN on either side makes the comparison false and so fails the test.
bool near(double a, double b) { return std::abs(a - b) < 1e-6; }
bool nearRect(const QRectF& a, const QRectF& b) {
    return near(a.x(), b.x()) && near(a.y(), b.y()) && near(a.width(), b.width()) &&
           near(a.height(), b.height());
}
QString show(const QRectF& r) {
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Navy is expected for the heading, the captions and the After label, gold for the step badges.
const RGBA kNavy = RGBA::bytes(30, 42, 68);
const RGBA kGold = RGBA::bytes(255, 194, 75);

// The fields every mark made for a template shares.
void checkCommon(const Annotation& a) {
    // A failed check returns from this helper only: Qt Test records the failure and the calling
    // test goes on.
    QVERIFY(a.points.isEmpty());
    QCOMPARE(a.lineWidth, 6.0);
    QVERIFY(!a.radius.has_value());
    QVERIFY(!a.tag.has_value());
    QVERIFY(!a.id.isNull());
}

}  // namespace

// Keeps no state between tests: a test that needs a layout makes its own, so each one can be run
// alone.
class TemplateLayoutTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The position column pins the order of allCases(), so a template inserted in the middle makes
    // the later rows fail.
    void names_data() {
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("display");
        QTest::newRow("side") << 0 << "sideBySide" << "Side by side";
        QTest::newRow("stacked") << 1 << "stacked" << "Stacked";
        QTest::newRow("grid") << 2 << "grid" << "Grid";
        QTest::newRow("guide") << 3 << "stepGuide" << "Step-by-step guide";
        QTest::newRow("before") << 4 << "beforeAfter" << "Before / after";
    }
    void names() {
        QFETCH(int, position);
        QFETCH(QString, raw);
        QFETCH(QString, display);
        const Template t = Templates::allCases().at(position);
        QCOMPARE(Templates::rawValue(t), raw);
        QCOMPARE(Templates::fromRawValue(raw), std::optional<Template>(t));
        QCOMPARE(Templates::displayTitle(t), display);
    }

    // The lookup is exact: different letter case, spaces between the words or a trailing space
    // give no template instead of the nearest one.
    void unknownNames() {
        for (const char* raw : {"", "Grid", "side by side", "stepguide", "beforeAfter "})
            QVERIFY2(!Templates::fromRawValue(QString::fromLatin1(raw)), raw);
    }

    // Placements and canvas sizes worked out by hand from the layout rules.
    void placements_data() {
        QTest::addColumn<Template>("layout");
        QTest::addColumn<QList<QSize>>("sizes");
        QTest::addColumn<QList<QRectF>>("rects");
        QTest::addColumn<QSizeF>("canvas");
        QTest::addColumn<QSize>("pixels");

        // Smaller pictures are scaled up to the row height: G = 24.
        QTest::newRow("side by side, scaled up")
            << Template::sideBySide << QList<QSize>{{300, 200}, {600, 400}}
            << QList<QRectF>{{24, 24, 600, 400}, {648, 24, 600, 400}} << QSizeF(1272, 448)
            << QSize(1272, 448);
        // One tall picture: the row height stops at 1600; G = 800 / 30.
        QTest::newRow("side by side, capped row")
            << Template::sideBySide << QList<QSize>{{800, 3200}}
            << QList<QRectF>{{80.0 / 3, 80.0 / 3, 400, 1600}}
            << QSizeF(400 + 160.0 / 3, 1600 + 160.0 / 3) << QSize(453, 1653);
        // Pictures are scaled to the largest width, 1000, so 500 x 500 becomes 1000 x 1000. The
        // second one starts at 24 + 500 + 24 = 548, and the canvas ends at 548 + 1000 + 24 = 1572.
        QTest::newRow("stacked")
            << Template::stacked << QList<QSize>{{1000, 500}, {500, 500}}
            << QList<QRectF>{{24, 24, 1000, 500}, {24, 548, 1000, 1000}} << QSizeF(1048, 1572)
            << QSize(1048, 1572);
        // The column stops at 2400, so the height shrinks by the same factor of 0.8, from 600 to
        // 480. The canvas is 24 + 2400 + 24 = 2448 wide.
        QTest::newRow("stacked, capped column")
            << Template::stacked << QList<QSize>{{3000, 600}}
            << QList<QRectF>{{24, 24, 2400, 480}} << QSizeF(2448, 528) << QSize(2448, 528);
        // Two columns; shorter pictures centred in their row.
        QTest::newRow("grid of four")
            << Template::grid << QList<QSize>{{400, 300}, {400, 200}, {800, 600}, {200, 200}}
            << QList<QRectF>{{24, 24, 800, 600}, {848, 124, 800, 400},
                             {24, 748, 800, 600}, {848, 648, 800, 800}}
            << QSizeF(1672, 1472) << QSize(1672, 1472);
        // Three columns, the last row holds two.
        QTest::newRow("grid of five")
            << Template::grid << QList<QSize>(5, QSize(300, 150))
            << QList<QRectF>{{24, 24, 300, 150}, {348, 24, 300, 150}, {672, 24, 300, 150},
                             {24, 198, 300, 150}, {348, 198, 300, 150}}
            << QSizeF(996, 372) << QSize(996, 372);
        // One picture takes a single column, where four take two and five take three. It keeps its
        // size, and the canvas adds a gap on both sides: 24 + 600 + 24 = 648.
        QTest::newRow("grid of one")
            << Template::grid << QList<QSize>{{600, 400}} << QList<QRectF>{{24, 24, 600, 400}}
            << QSizeF(648, 448) << QSize(648, 448);
        // G = 24, F = 28.8, M = 48, T = 51.84; the first step starts at 139.392.
        QTest::newRow("step guide")
            << Template::stepGuide << QList<QSize>{{600, 300}, {300, 600}}
            << QList<QRectF>{{48, 199.872, 600, 300}, {48, 608.352, 600, 1200}}
            << QSizeF(696, 1856.352) << QSize(696, 1856);
        // The third picture is not shown but sets the row height to 900.
        QTest::newRow("before and after of three")
            << Template::beforeAfter << QList<QSize>{{400, 300}, {400, 200}, {300, 900}}
            << QList<QRectF>{{24, 87.36, 1200, 900}, {1248, 87.36, 1800, 900}}
            << QSizeF(3072, 1011.36) << QSize(3072, 1011);
        // A lone picture still gets room for its label: it starts at 24 + 2.2 x 28.8 = 87.36, and
        // the canvas ends one gap below it, at 87.36 + 400 + 24 = 511.36.
        QTest::newRow("before and after of one")
            << Template::beforeAfter << QList<QSize>{{600, 400}}
            << QList<QRectF>{{24, 87.36, 600, 400}} << QSizeF(648, 511.36) << QSize(648, 511);
    }
    void placements() {
        QFETCH(Template, layout);
        QFETCH(QList<QSize>, sizes);
        QFETCH(QList<QRectF>, rects);
        QFETCH(QSizeF, canvas);
        QFETCH(QSize, pixels);

        const auto made = TemplateLayout::make(layout, sizes, QStringLiteral("Title"));
        QVERIFY(made.has_value());
        // The count is checked first because the loop indexes placements by the expected list. It
        // is compared with rects, not sizes: three pictures give only two placements in a before
        // and after layout.
        QCOMPARE(made->placements.size(), rects.size());
        for (int i = 0; i < rects.size(); ++i) {
            // A placement refers to its picture by position in the input list, and placements come
            // in that same order.
            QCOMPARE(made->placements[i].picture, i);
            QVERIFY2(nearRect(made->placements[i].rect, rects[i]),
                     qPrintable(show(made->placements[i].rect) + " != " + show(rects[i])));
        }
        QVERIFY2(near(made->canvas.width(), canvas.width()) &&
                     near(made->canvas.height(), canvas.height()),
                 qPrintable(QStringLiteral("%1 x %2").arg(made->canvas.width()).arg(made->canvas.height())));
        QCOMPARE(made->pixelSize(), pixels);
    }

    void measures() {
        // The gap grows with the smaller of the largest width and height.
        const auto big = TemplateLayout::make(Template::stacked, {{3000, 1500}, {900, 2400}});
        QVERIFY(big);
        // The largest width and the largest height come from different pictures here, 3000 from
        // the first and 2400 from the second.
        QVERIFY(near(big->gap, 80));  // min(3000, 2400) / 30
        QVERIFY(near(big->fontSize, 96));
        const auto small = TemplateLayout::make(Template::stacked, {{100, 50}});
        QVERIFY(small);
        // 50 / 30 is about 1.67, so the minimum of 24 takes over, and the font size follows it:
        // 1.2 x 24 = 28.8.
        QVERIFY(near(small->gap, 24));
        QVERIFY(near(small->fontSize, 28.8));
    }

    // Holds for every template: without pictures there is no layout at all, not even a step guide
    // with only its heading.
    void noPictures() {
        for (Template t : Templates::allCases())
            QVERIFY(!TemplateLayout::make(t, {}).has_value());
    }

    // Fitting a 0 x 0 picture into a row means dividing by a side of 0, which in plain
    // floating-point arithmetic gives infinity or NaN. A finite rectangle with positive sides is
    // expected for the empty picture as well as for the real one.
    void emptyPictureDividesByNothing() {
        const auto made = TemplateLayout::make(Template::sideBySide, {{0, 0}, {200, 100}});
        QVERIFY(made);
        for (const auto& p : made->placements) {
            QVERIFY(std::isfinite(p.rect.width()) && std::isfinite(p.rect.height()));
            QVERIFY(p.rect.width() > 0 && p.rect.height() > 0);
        }
        QVERIFY(made->pixelSize().width() >= 1 && made->pixelSize().height() >= 1);
    }

    // Fractions are cut, not rounded, so 1272.9 gives 1272. The values 0.4, -5 and NaN all come
    // out as 1, which keeps the size usable for an image. NaN is a case of its own: it compares
    // false with every number, and converting it to int is undefined in C++.
    void pixelSizeDropsFractions() {
        TemplateLayout l;
        l.canvas = QSizeF(1272.9, 0.4);
        QCOMPARE(l.pixelSize(), QSize(1272, 1));
        l.canvas = QSizeF(-5, std::nan(""));
        QCOMPARE(l.pixelSize(), QSize(1, 1));
    }

    // A title and a caption are passed here, yet these three templates use neither: no mark
    // appears, and the document is named after the template instead of "x".
    void plainLayoutsHaveNoMarks() {
        for (Template t : {Template::sideBySide, Template::stacked, Template::grid}) {
            const auto made = TemplateLayout::make(t, {{400, 300}, {300, 400}}, QStringLiteral("x"),
                                                   QStringList{QStringLiteral("y")});
            QVERIFY(made);
            QVERIFY(made->annotations.isEmpty());
            QCOMPARE(made->background, RGBA(1, 1, 1, 1));
            QCOMPARE(made->documentTitle, Templates::displayTitle(t));
        }
    }

    void stepGuideMarks() {
        // Captions shorter than the steps: the rest are placeholders.
        const auto made = TemplateLayout::make(Template::stepGuide, {{600, 300}, {300, 600}},
                                               QStringLiteral("Export a report"),
                                               QStringList{QStringLiteral("Choose “Export…”.")});
        QVERIFY(made);
        QCOMPARE(made->background, RGBA::bytes(245, 246, 250));
        QCOMPARE(made->documentTitle, QStringLiteral("Export a report"));
        const auto& a = made->annotations;
        // The heading comes first, then a badge and a caption for each picture: 1 + 2 x 2 = 5.
        QCOMPARE(a.size(), 5);

        QSet<QUuid> ids;
        for (const auto& mark : a) {
            checkCommon(mark);
            QVERIFY(!mark.filled);
            // The set drops repeats, so equal sizes after the loop prove that no two marks share
            // an id.
            ids.insert(mark.id);
        }
        QCOMPARE(ids.size(), a.size());

        QCOMPARE(a[0].kind, Annotation::Kind::text);
        QCOMPARE(a[0].text, QStringLiteral("Export a report"));
        QVERIFY(samePoint(a[0].start, QPointF(48, 48)));
        QVERIFY(samePoint(a[0].end, a[0].start));
        QVERIFY(near(a[0].fontSize, 51.84));
        QCOMPARE(a[0].color, kNavy);
        QCOMPARE(a[0].number, 1);

        // The first picture ends at 199.872 + 300 = 499.872, and the second step begins 48 below
        // it, at 547.872. A step's top lies 60.48 above its picture, the room for badge and
        // caption.
        const double tops[] = {139.392, 547.872};
        const QString captions[] = {QStringLiteral("Choose “Export…”."),
                                    QStringLiteral("Describe step 2")};
        for (int k = 0; k < 2; ++k) {
            // Step k has its badge at 1 + 2k and its caption right after it, so the second step
            // uses indexes 3 and 4.
            const Annotation& badge = a[1 + 2 * k];
            const Annotation& caption = a[2 + 2 * k];
            QCOMPARE(badge.kind, Annotation::Kind::step);
            QCOMPARE(badge.number, k + 1);
            // Measured from the margin at 48, the badge is 0.75 x 28.8 = 21.6 to the right, and it
            // is 0.7 x 28.8 = 20.16 below the step's top. The caption starts 2 x 28.8 = 57.6 from
            // the margin, at 105.6.
            QVERIFY(near(badge.start.x(), 69.6) && near(badge.start.y(), tops[k] + 20.16));
            // The end point of a badge stays at the origin, whereas a text mark repeats its start
            // as its end.
            QVERIFY(samePoint(badge.end, QPointF(0, 0)));
            QVERIFY(near(badge.fontSize, 28.8));
            QCOMPARE(badge.color, kGold);

            QCOMPARE(caption.kind, Annotation::Kind::text);
            QCOMPARE(caption.text, captions[k]);
            QVERIFY(near(caption.start.x(), 105.6) && near(caption.start.y(), tops[k]));
            QVERIFY(samePoint(caption.end, caption.start));
            QVERIFY(near(caption.fontSize, 28.8));
            QCOMPARE(caption.color, kNavy);
            QCOMPARE(caption.number, 1);
        }
    }

    // An empty title has two different fallbacks: a placeholder for the heading on the page and
    // the template's display name for the document. Titles are not trimmed, so three spaces count
    // as a given title.
    void stepGuideTitles_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("document");
        QTest::newRow("empty") << "" << "How to…" << "Step-by-step guide";
        QTest::newRow("spaces stay") << "   " << "   " << "   ";
        QTest::newRow("given") << "How to … in Mail" << "How to … in Mail" << "How to … in Mail";
    }
    void stepGuideTitles() {
        QFETCH(QString, title);
        QFETCH(QString, heading);
        QFETCH(QString, document);
        const auto made = TemplateLayout::make(Template::stepGuide, {{400, 300}}, title);
        QVERIFY(made);
        QCOMPARE(made->annotations.first().text, heading);
        QCOMPARE(made->documentTitle, document);
        // No captions at all: every step is a placeholder.
        QCOMPARE(made->annotations.last().text, QStringLiteral("Describe step 1"));
    }

    // Only the first two pictures get a label, although the third still counts for the row height.
    // A label starts one gap from the top, flush with the left edge of its picture, and is larger
    // than a caption: 1.2 x 28.8 = 34.56.
    void beforeAfterLabels() {
        const auto two = TemplateLayout::make(Template::beforeAfter,
                                              {{400, 300}, {400, 200}, {300, 900}});
        QVERIFY(two);
        QCOMPARE(two->annotations.size(), 2);
        const QString texts[] = {QStringLiteral("Before"), QStringLiteral("After")};
        const RGBA colors[] = {RGBA::bytes(138, 147, 166), kNavy};
        for (int i = 0; i < 2; ++i) {
            const Annotation& label = two->annotations[i];
            checkCommon(label);
            QCOMPARE(label.kind, Annotation::Kind::text);
            QCOMPARE(label.text, texts[i]);
            QCOMPARE(label.color, colors[i]);
            // Labels are filled, unlike the marks of a step guide.
            QVERIFY(label.filled);
            QVERIFY(near(label.fontSize, 1.2 * 28.8));
            QVERIFY(samePoint(label.start, QPointF(two->placements[i].rect.x(), 24)));
            QVERIFY(samePoint(label.end, label.start));
        }
        const auto one = TemplateLayout::make(Template::beforeAfter, {{400, 300}});
        QVERIFY(one);
        QCOMPARE(one->annotations.size(), 1);
        QCOMPARE(one->annotations[0].text, QStringLiteral("Before"));
    }
};

// Creates only a QCoreApplication, so these tests run without a display. A test that draws text or
// opens a window would need QTEST_MAIN instead.
QTEST_GUILESS_MAIN(TemplateLayoutTest)
#include "TemplateLayoutTest.moc"

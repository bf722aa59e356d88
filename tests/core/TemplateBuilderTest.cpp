/*
 * Tests how TemplateBuilder turns a list of pictures into one template page. The first tests call
 * compose(), which takes images directly, and probe single pixels and the returned annotations
 * against placements worked out from the layout measures. The later ones put pictures in a Library
 * inside a temporary folder, call build() with document ids and read the stored document back.
 * Solid colours let one pixel tell which picture covers it. The environment is redirected once,
 * before the first Library is made.
 */
#include "core/TemplateBuilder.h"

#include "core/Library.h"
#include "model/Renderer.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace pictova;

namespace {

// QImage leaves new pixels uninitialised, so the fill is what gives the image its content.
QImage solid(int w, int h, QColor color) {
    QImage image(w, h, QImage::Format_RGBA8888_Premultiplied);
    image.fill(color);
    return image;
}

// Truncates to the pixel that holds the point: y 219.872 reads row 219. The point must lie inside
// the image, since QImage returns an invalid colour outside it.
QColor at(const QImage& image, double x, double y) { return image.pixelColor(int(x), int(y)); }

// Compares channel by channel, alpha included. With the default tolerance 245 matches 247 but not
// 248.
bool close(QColor a, QColor b, int tolerance = 2) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

}  // namespace

// Qt Test runs initTestCase() first, and a slot ending in _data feeds the slot of the same name.
// The home folder is deleted with the test object, so it outlives the libraries, which are locals
// of their tests.
class TemplateBuilderTest : public QObject {
    Q_OBJECT

    QTemporaryDir home;

private Q_SLOTS:
    void initTestCase() {
        // The library's temporary files and Trash live in this test's folder.
        qputenv("HOME", home.path().toUtf8());
        qputenv("XDG_DATA_HOME", home.filePath(QStringLiteral("data")).toUtf8());
        QVERIFY(QDir().mkpath(home.filePath(QStringLiteral("runtime"))));
        // The XDG base directory specification wants the runtime folder open to its owner only,
        // which mkpath() alone does not ensure.
        QVERIFY(::chmod(QFile::encodeName(home.filePath(QStringLiteral("runtime"))).constData(), 0700) == 0);
        qputenv("XDG_RUNTIME_DIR", home.filePath(QStringLiteral("runtime")).toUtf8());
    }

    // Two pictures side by side: both scaled to the row height, each with a
    // shadow that rises a little.
    void drawsPicturesWithShadows() {
        // The row takes the height of the taller picture, 400, so 300 x 200 becomes 600 x 400.
        // With a gap of 24 the page is 24 + 600 + 24 + 600 + 24 = 1272 wide and 24 + 400 + 24 =
        // 448 high.
        const auto made = TemplateBuilder::compose(
            Template::sideBySide, {solid(300, 200, Qt::red), solid(600, 400, Qt::blue)});
        QVERIFY(made);
        const QImage& img = made->picture;
        QCOMPARE(img.size(), QSize(1272, 448));
        QCOMPARE(img.format(), QImage::Format_RGBA8888_Premultiplied);
        QVERIFY(made->annotations.isEmpty());
        QCOMPARE(made->title, QStringLiteral("Side by side"));

        // The first picture is scaled up to fill 24..624 x 24..424.
        QVERIFY(close(at(img, 25, 25), Qt::red));
        QVERIFY(close(at(img, 622, 422), Qt::red));
        QVERIFY(close(at(img, 650, 26), Qt::blue));
        QVERIFY(close(at(img, 1245, 420), Qt::blue));
        // White far from the pictures.
        QVERIFY(close(at(img, 2, 2), Qt::white, 4));

        // Shadow: grey beside a picture, darker above it than below it.
        const QColor above = at(img, 324, 20), below = at(img, 324, 428);
        // Rows 20 and 428 both lie 4 pixels outside the first picture, so a shadow that was not
        // shifted would give equal greys.
        QVERIFY2(above.red() < 250, qPrintable(QString::number(above.red())));
        QVERIFY2(above.red() < below.red(),
                 qPrintable(QStringLiteral("%1 %2").arg(above.red()).arg(below.red())));
        QVERIFY(below.red() < 255);
        // Neutral grey: the shadow is black, not tinted.
        QCOMPARE(above.red(), above.blue());
    }

    // The step starts at 48 + 1.3 x 51.84 + 24 = 139.392, and its caption line takes 1.6 x 28.8 +
    // 0.6 x 24 = 60.48 before the picture. The height 199.872 + 300 + 48 = 547.872 is cut to 547.
    void stepGuideBackgroundAndMarks() {
        const auto made = TemplateBuilder::compose(
            Template::stepGuide, {solid(600, 300, Qt::green)}, QString(), QStringList{"Click “Save”."});
        QVERIFY(made);
        // 48 + 600 + 48 wide; the picture starts at 199.872 and ends 48 above the bottom.
        QCOMPARE(made->picture.size(), QSize(696, 547));
        QVERIFY(close(at(made->picture, 2, 2), QColor(245, 246, 250)));
        QVERIFY(close(at(made->picture, 348, 350), Qt::green));
        QCOMPARE(made->title, QStringLiteral("Step-by-step guide"));
        // One heading, then a badge and a caption for the single step; index 1 is the badge.
        // Without a title the heading is a placeholder, while the document gets the template's
        // display name.
        QCOMPARE(made->annotations.size(), 3);
        QCOMPARE(made->annotations[0].text, QStringLiteral("How to…"));
        QCOMPARE(made->annotations[2].text, QStringLiteral("Click “Save”."));
    }

    // The page is wide enough for the title and every caption at their
    // sizes; the pictures keep their place and width. A wide picture's page
    // is as wide as the pictures make it.
    void stepGuideFitsItsWords_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<bool>("widened");
        const QStringList longCaptions{QStringLiteral("Click “Save Changes” in the Preferences dialog."),
                                       QStringLiteral("Choose “Keep both files” when the dialog asks.")};
        QTest::newRow("narrow dialog") << 420 << QStringLiteral("How to save your changes in Dialog.")
                                       << longCaptions << true;
        // The placeholder heading stands in for the empty title, so three texts are measured in
        // this row too.
        QTest::newRow("narrow, empty title") << 300 << QString() << longCaptions << true;
        QTest::newRow("wide window") << 1800 << QStringLiteral("How to save") << QStringList{"Click Save.", "Done."}
                                     << false;
    }
    void stepGuideFitsItsWords() {
        QFETCH(int, width);
        QFETCH(QString, title);
        QFETCH(QStringList, captions);
        QFETCH(bool, widened);
        const QList<QImage> pictures{solid(width, 300, Qt::red), solid(width, 300, Qt::blue)};
        const auto made = TemplateBuilder::compose(Template::stepGuide, pictures, title, captions);
        QVERIFY(made);
        // Repeats the layout's rule for the gap. The pictures are 300 high, so the rule gives 300
        // / 30 = 10 in all three rows; the minimum of 24 applies and the margin is 48.
        const double gap = std::max(std::min(width, 300) / 30.0, 24.0);
        const double margin = 2 * gap;
        const int page = made->picture.width();
        int texts = 0;
        for (const Annotation& a : made->annotations) {
            if (a.kind != Annotation::Kind::text) continue;
            ++texts;
            const QRectF box = Renderer::textBounds(a);
            // The right margin must stay free of text. The extra 1 covers the fraction lost when
            // the page width becomes whole pixels.
            QVERIFY2(box.right() + margin <= page + 1,
                     qPrintable(QStringLiteral("%1 ends at %2 on a page %3 wide").arg(a.text).arg(box.right()).arg(page)));
        }
        QCOMPARE(texts, 3);
        const int pictureWidth = int(margin + width + margin);
        if (widened)
            QVERIFY(page > pictureWidth);
        else
            QCOMPARE(page, pictureWidth);
        // The first picture still starts at the margin and keeps its width.
        const double top = margin + gap + 1.3 * 1.8 * std::max(1.2 * gap, 22.0) + 1.6 * std::max(1.2 * gap, 22.0) +
                           0.6 * gap;
        // With a gap of 24, top comes to 199.872. The samples sit just inside the left and right
        // edges, so a picture that was stretched or moved on a widened page would show up in this
        // pair or in the check after it.
        QVERIFY(close(at(made->picture, margin + 2, top + 20), Qt::red));
        QVERIFY(close(at(made->picture, margin + width - 3, top + 20), Qt::red));
        // Background is expected right after the picture; the wide tolerance leaves room for its
        // shadow.
        if (widened) QVERIFY(close(at(made->picture, margin + width + 4, top + 20), QColor(245, 246, 250), 30));
    }

    // A missing picture takes its caption with it: the others keep theirs.
    void missingPictureDropsItsCaption() {
        const auto made = TemplateBuilder::compose(
            Template::stepGuide, {solid(400, 300, Qt::red), QImage(), solid(400, 300, Qt::blue)},
            QStringLiteral("Guide"), QStringList{"First", "Second", "Third"});
        QVERIFY(made);
        // One heading plus two pairs of badge and caption. Badge numbers close up, so the third
        // input picture becomes step 2, while its caption is still found by its original position.
        QCOMPARE(made->annotations.size(), 5);
        QCOMPARE(made->annotations[2].text, QStringLiteral("First"));
        QCOMPARE(made->annotations[3].number, 2);
        QCOMPARE(made->annotations[4].text, QStringLiteral("Third"));
        const auto same = TemplateBuilder::compose(Template::stepGuide,
                                                   {solid(400, 300, Qt::red), solid(400, 300, Qt::blue)},
                                                   QStringLiteral("Guide"));
        QVERIFY(same);
        // Room left for the null picture would make this page higher than the one made from two
        // pictures.
        QCOMPARE(made->picture.size(), same->picture.size());
    }

    // An empty list and a list of null images both give an empty result, not a blank page.
    void nothingToDraw() {
        QVERIFY(!TemplateBuilder::compose(Template::grid, {}));
        QVERIFY(!TemplateBuilder::compose(Template::grid, {QImage(), QImage()}));
    }

    void buildsALibraryDocument() {
        QTemporaryDir dir;
        Library lib(dir.filePath(QStringLiteral("Pictova")));
        const auto a = lib.add(solid(300, 200, Qt::red), QStringLiteral("Mail"), QStringLiteral("a"),
                               QStringLiteral("Step"), {});
        const auto b = lib.add(solid(600, 400, Qt::blue), QStringLiteral("Mail"), QStringLiteral("b"),
                               QStringLiteral("Step"), {});
        QVERIFY(a && b);

        // The random id in the middle matches no document and is skipped, so a becomes the first
        // picture and b the second.
        const auto id = TemplateBuilder::build(lib, Template::beforeAfter,
                                               {a->id, QUuid::createUuid(), b->id});
        QVERIFY(id);
        // The two sources stay in the library, and the new document stands at the head of the
        // list.
        QCOMPARE(lib.docs().size(), 3);
        QCOMPARE(lib.docs().first().id, *id);
        const auto doc = lib.doc(*id);
        QVERIFY(doc);
        QCOMPARE(doc->kind, QStringLiteral("Template"));
        QCOMPARE(doc->app, QStringLiteral("Pictova"));
        QCOMPARE(doc->title, QStringLiteral("Before / after"));
        QCOMPARE(doc->annotations.size(), 2);
        QCOMPARE(doc->annotations[0].text, QStringLiteral("Before"));
        QCOMPARE(doc->annotations[1].text, QStringLiteral("After"));
        // Row height 400, labels above: 2.2 x 28.8 + 400 + 48 high.
        const auto stored = lib.baseImage(*id);
        QVERIFY(stored);
        QCOMPARE(stored->size(), QSize(1272, 511));
        // The pictures span y 87.36 to 487.36, so rows 100 and 480 lie inside them and clear of
        // the labels.
        QVERIFY(close(at(*stored, 30, 100), Qt::red));
        QVERIFY(close(at(*stored, 1240, 480), Qt::blue));
    }

    void buildOfMissingDocumentsStoresNothing() {
        QTemporaryDir dir;
        Library lib(dir.filePath(QStringLiteral("Pictova")));
        QVERIFY(!TemplateBuilder::build(lib, Template::stacked, {QUuid::createUuid()}));
        QVERIFY(!TemplateBuilder::build(lib, Template::stacked, {}));
        QVERIFY(lib.docs().isEmpty());
        // Checks the folder as well as the list, so a file left behind without a document would be
        // noticed.
        QCOMPARE(QDir(lib.folder()).entryList(QDir::Files).size(), 0);
    }

    // The capture code receives the builder as a plain function.
    void wrapsAsTemplateBuild() {
        QTemporaryDir dir;
        Library lib(dir.filePath(QStringLiteral("Pictova")));
        const auto a = lib.add(solid(200, 100, Qt::red), QString(), QString(), QStringLiteral("Step"), {});
        QVERIFY(a);
        // The lambda holds the library by reference, so it may be called only while lib is alive.
        // It takes all four arguments because default arguments are not part of a function's type.
        const TemplateBuild build = [&lib](Template t, const QList<QUuid>& ids, const QString& title,
                                           const std::optional<QStringList>& captions) {
            return TemplateBuilder::build(lib, t, ids, title, captions);
        };
        const auto id = build(Template::stepGuide, {a->id}, QStringLiteral("How to … in Mail"),
                              QStringList{QStringLiteral("Click here.")});
        QVERIFY(id);
        QCOMPARE(lib.doc(*id)->title, QStringLiteral("How to … in Mail"));
    }
};

// The .moc include below is needed because the Q_OBJECT class is defined in a source file, not in
// a header.
QTEST_MAIN(TemplateBuilderTest)
#include "TemplateBuilderTest.moc"

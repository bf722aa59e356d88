/*
 * Checks how recipe JSON is decoded, which geometry is refused before rendering, how manifests are
 * written, read and merged, and which paths a run may pick, write to or serve. Decoding and path
 * checks answer with a variant of result or error, so the tests ask which one it holds before
 * taking it out; other checks return an optional that is empty when there is no problem. Type
 * errors surface in decoding, while values of the right type but an impossible size pass it and
 * are caught by the geometry check. The tests share no state: those that need files build their
 * own temporary folder.
 */
#include "automation/Recipe.h"
#include "automation/RecipeRunner.h"
#include "automation/SiteScheme.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace pictova;

Q_DECLARE_METATYPE(Recipe)

namespace {

// JSON written with single quotes, for readable fixtures.
QByteArray j(const char* text) { return QByteArray(text).replace('\'', '"'); }

// QVERIFY returns from this helper only, so after a failure the calling test runs on with the
// failure recorded.
void touch(const QString& path) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

}  // namespace

// QtTest runs the private slots as tests; a slot ending in _data fills the table for the slot of
// the same name, which then runs once per row.
class RecipeFormatTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Decodes one recipe with nearly everything set. The keys 'extra' and 'what' are not compared
    // afterwards, but their presence must not make decoding fail.
    void readsEveryKey() {
        const QByteArray json = j("{ 'title': '', 'alt': '-', 'route': '#/team', 'theme': 'Dark', 'viewport': [1200, 700, 5], 'scale': 1.5, 'fullPage': true, 'frame': false, 'shadow': false, 'output': 'a/b.png', 'extra': {'x': 1}, 'actions': [{'type': 'Email', 'click': 'css:#go', 'x': 3, 'wait': 500, 'js': 'return 1', 'what': 2}], 'crop': {'target': 'css:.card', 'pad': 0}, 'marks': [{'type': 'step', 'target': 'Save', 'number': 5, 'all': true, 'color': '#2563eb', 'from': 'left', 'label': 'Here', 'stamp': 'sf:star', 'mode': 'text'}, {'type': 'redact', 'target': null}] }");
        const auto decoded = Recipe::decode(json);
        // On failure the variant holds the decoder's message, which is shown here; on success
        // get_if gives null, hence the check before it is dereferenced.
        QVERIFY2(std::holds_alternative<Recipe>(decoded), qPrintable(std::get_if<QString>(&decoded) ? *std::get_if<QString>(&decoded) : QString()));
        const Recipe r = std::get<Recipe>(decoded);
        // An empty title stays a present value, distinct from a missing one.
        QCOMPARE(r.title, std::optional<QString>(QString()));
        QCOMPARE(*r.alt, QStringLiteral("-"));
        QCOMPARE(*r.theme, QStringLiteral("Dark"));
        // All three numbers survive, so decoding doesn't limit the list to a width and a height.
        QCOMPARE(*r.viewport, (QList<qint64>{1200, 700, 5}));
        QCOMPARE(*r.scale, 1.5);
        QCOMPARE(*r.fullPage, true);
        QCOMPARE(*r.frame, false);
        QCOMPARE(*r.output, QStringLiteral("a/b.png"));
        QCOMPARE(r.actions->size(), 1);
        const Recipe::Action& a = r.actions->first();
        QCOMPARE(*a.click, QStringLiteral("css:#go"));
        QCOMPARE(*a.type, QStringLiteral("Email"));
        // Keys the action leaves out stay empty instead of turning into zero or empty text.
        QVERIFY(!a.text && !a.y && !a.scroll);
        QCOMPARE(*a.x, 3.0);
        QCOMPARE(*a.wait, 500);
        QCOMPARE(r.crop->target, QStringLiteral("css:.card"));
        // A pad of 0 is a given value, not an absent one.
        QCOMPARE(*r.crop->pad, 0.0);
        QCOMPARE(r.marks->size(), 2);
        QCOMPARE(*r.marks->at(0).number, 5);
        QCOMPARE(*r.marks->at(0).all, true);
        QVERIFY(!r.marks->at(1).target);  // null counts as absent
    }

    // Compares the whole recipe with one in which only the route is set, so a decoder that filled
    // in defaults would fail here. Defaults come in later: the geometry rows below show a missing
    // scale counting as 2.
    void onlyRouteKeepsEveryAbsence() {
        const auto decoded = Recipe::decode(j("{'route': '#/dashboard'}"));
        QVERIFY(std::holds_alternative<Recipe>(decoded));
        Recipe expected;
        expected.route = QStringLiteral("#/dashboard");
        QCOMPARE(std::get<Recipe>(decoded), expected);
    }

    // The second column is a piece of text the error must contain. For most rows the field name is
    // enough, and the two range rows pin the full sentence.
    void refusesWrongTypes_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("not json") << QByteArray("{\"route\": ") << "JSON";
        QTest::newRow("array at top") << QByteArray("[]") << "object";
        QTest::newRow("no route") << QByteArray("{}") << "route";
        QTest::newRow("route number") << QByteArray(j("{'route': 1}")) << "route";
        QTest::newRow("scale string") << QByteArray(j("{'route': '#/', 'scale': '2'}")) << "scale";
        QTest::newRow("viewport fraction") << QByteArray(j("{'route': '#/', 'viewport': [1200.5]}")) << "viewport";
        QTest::newRow("viewport empty") << QByteArray(j("{'route': '#/', 'viewport': []}")) << "viewport";
        QTest::newRow("viewport not list") << QByteArray(j("{'route': '#/', 'viewport': 1200}")) << "viewport";
        QTest::newRow("fullPage number") << QByteArray(j("{'route': '#/', 'fullPage': 1}")) << "fullPage";
        QTest::newRow("title number") << QByteArray(j("{'route': '#/', 'title': 3}")) << "title";
        QTest::newRow("wait fraction") << QByteArray(j("{'route': '#/', 'actions': [{'wait': 1.5}]}")) << "wait";
        // 9007199254740991 is 2^53 - 1, which a double still holds exactly, but the accepted range
        // ends lower, at 9000000000000000, so it is refused.
        QTest::newRow("wait beyond the exact range")
            << QByteArray(j("{'route': '#/', 'actions': [{'wait': 9007199254740991}]}"))
            << "\"actions[0].wait\" must be a whole number from -9000000000000000 to 9000000000000000";
        // -1e300 is a finite double without a fraction, so neither the parser nor a whole-number
        // test stops it; only the range does. Converting it to an integer before checking the
        // range would be undefined behaviour.
        QTest::newRow("mark number far below")
            << QByteArray(j("{'route': '#/', 'marks': [{'type': 'step', 'number': -1e300}]}"))
            << "\"marks[0].number\" must be a whole number from -9000000000000000 to 9000000000000000";
        QTest::newRow("action not object") << QByteArray(j("{'route': '#/', 'actions': ['click']}")) << "actions[0]";
        QTest::newRow("crop without target") << QByteArray(j("{'route': '#/', 'crop': {'pad': 4}}")) << "target";
        QTest::newRow("crop pad text") << QByteArray(j("{'route': '#/', 'crop': {'target': 'x', 'pad': '4'}}")) << "pad";
        QTest::newRow("mark without type") << QByteArray(j("{'route': '#/', 'marks': [{'target': 'x'}]}")) << "type";
        QTest::newRow("mark number fraction") << QByteArray(j("{'route': '#/', 'marks': [{'type': 'step', 'number': 2.5}]}")) << "number";
        QTest::newRow("mark all text") << QByteArray(j("{'route': '#/', 'marks': [{'type': 'box', 'all': 'yes'}]}")) << "all";
        // 1e999 is too large for a double, so parsing itself fails and the message speaks of JSON
        // rather than of scale.
        QTest::newRow("huge number") << QByteArray(j("{'route': '#/', 'scale': 1e999}")) << "JSON";
    }
    void refusesWrongTypes() {
        QFETCH(QByteArray, json);
        QFETCH(QString, mentions);
        const auto decoded = Recipe::decode(json);
        QVERIFY(std::holds_alternative<QString>(decoded));
        QVERIFY2(std::get<QString>(decoded).contains(mentions), qPrintable(std::get<QString>(decoded)));
    }

    void manifestRoundTripAndMerge() {
        const QList<RecipeOutput> old{{"b.png", "B", "old b", 10, 20}, {"a.png", "A", "a", 1, 2}};
        const QByteArray bytes = RecipeManifest::write(old);
        // The entries come back in the order b, a: writing and reading don't sort them.
        QCOMPARE(RecipeManifest::read(bytes), std::optional<QList<RecipeOutput>>(old));
        // Keys in sorted order, one per line.
        const QString text = QString::fromUtf8(bytes);
        // indexOf finds the first occurrence, so these lines compare key positions within the
        // first entry.
        QVERIFY(text.indexOf("\"alt\"") < text.indexOf("\"file\""));
        QVERIFY(text.indexOf("\"height\"") < text.indexOf("\"title\""));
        QVERIFY(text.indexOf("\"title\"") < text.indexOf("\"width\""));

        // The new list holds c.png, which is new, and b.png, which the old list has too.
        const QList<RecipeOutput> made{{"c.png", "C", "c", 5, 5}, {"b.png", "B", "new b", 11, 21}};
        const QList<RecipeOutput> merged = RecipeManifest::merged(*RecipeManifest::read(bytes), made);
        // The merge is ordered by file name: a.png is kept from the old list, b.png appears once
        // with the new values 11 and 21, and c.png is added.
        QCOMPARE(merged, (QList<RecipeOutput>{old[1], made[1], made[0]}));
    }

    // The two width rows have every other key in place, so the width alone causes the refusal.
    void manifestRefusesIncompleteEntries_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("not json") << QByteArray("[{");
        QTest::newRow("object") << QByteArray("{}");
        QTest::newRow("missing width") << QByteArray(j("[{'file':'a','title':'','alt':'','height':1}]"));
        QTest::newRow("text width") << QByteArray(j("[{'file':'a','title':'','alt':'','height':1,'width':'1'}]"));
        QTest::newRow("entry not object") << QByteArray("[1]");
    }
    void manifestRefusesIncompleteEntries() {
        QFETCH(QByteArray, json);
        // read gives an empty optional for a refusal, which is different from an empty list of
        // entries.
        QVERIFY(!RecipeManifest::read(json));
    }

    void ordersByCodePoints() {
        QStringList names{"b.json", "a.json", "C.json", "2-setup.json", "10-intro.json",
                          QString::fromUtf8("\xF0\x9F\x98\x80.json"), QString::fromUtf8("\xEF\xBF\xBD.json"),
                          QString::fromUtf8("e\xCC\x81.json"), QString::fromUtf8("f.json")};
        // Digits compare as characters, so "10" comes before "2", and capitals come before small
        // letters. The accented name is stored as e plus U+0301, which would sort before f as it
        // stands; its expected place after f requires composing it first. U+1F600 begins with the
        // unit D83D in UTF-16, which is below FFFD.
        std::sort(names.begin(), names.end(), codePointLess);
        // A composed é (U+00E9) sorts after f; U+1F600 after U+FFFD, unlike UTF-16 order.
        QCOMPARE(names, (QStringList{"10-intro.json", "2-setup.json", "C.json", "a.json", "b.json", "f.json",
                                     QString::fromUtf8("e\xCC\x81.json"), QString::fromUtf8("\xEF\xBF\xBD.json"),
                                     QString::fromUtf8("\xF0\x9F\x98\x80.json")}));
    }

    void choosesRecipeFiles() {
        QTemporaryDir dir;
        for (const char* name : {"intro.json", "_intro.json", "intro.JSON", "b.json", "C.json", "notes.txt", ".hidden.json"})
            touch(dir.filePath(QString::fromLatin1(name)));
        // Left out are the name with a leading underscore, the upper-case .JSON and the text file;
        // a leading dot doesn't exclude a recipe. The order is by code point, so the dot comes
        // first and C precedes b.
        QCOMPARE(RecipeRunner::recipeFiles(dir.path(), std::nullopt),
                 (QStringList{".hidden.json", "C.json", "b.json", "intro.json"}));
        // The selection is the file name without .json and must match exactly, so _intro.json and
        // intro.JSON stay out.
        QCOMPARE(RecipeRunner::recipeFiles(dir.path(), QStringLiteral("intro")), QStringList{"intro.json"});
        // A missing folder gives an empty list, not an error.
        QVERIFY(RecipeRunner::recipeFiles(dir.filePath("missing"), std::nullopt).isEmpty());
    }

    void outputStaysInsideTheFolder() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("sub"));
        // By its text, out-link/a.png lies inside the folder; only following the link shows that
        // it leads to the system's temporary folder.
        QVERIFY(QFile::link(QDir::tempPath(), dir.filePath("out-link")));
        const auto ok = [&](const QString& name) {
            return std::holds_alternative<QString>(RecipeRunner::outputPath(dir.path(), name));
        };
        QVERIFY(ok("a.png"));
        QVERIFY(ok("sub/a.png"));
        QCOMPARE(std::get<QString>(RecipeRunner::outputPath(dir.path(), "sub/a.png")), dir.filePath("sub/a.png"));
        QVERIFY(!ok("/tmp/a.png"));
        QVERIFY(!ok("../a.png"));
        // Goes down one level and up two, so it ends beside the folder although it starts inside
        // it.
        QVERIFY(!ok("sub/../../a.png"));
        QVERIFY(!ok("out-link/a.png"));
        QVERIFY(!ok(""));
        QVERIFY(!ok("sub//a.png"));
        // The run writes its manifest there; a picture in a sub-folder may
        // carry the name.
        QCOMPARE(std::get<RecipeError>(RecipeRunner::outputPath(dir.path(), "manifest.json")).description,
                 QStringLiteral("output can't be the run's manifest: manifest.json"));
        // Only the name at the top of the folder is reserved.
        QVERIFY(ok("sub/manifest.json"));
    }

    void siteNeedsItsIndexPage() {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("site"));
        const QString site = dir.filePath("site");
        // The folder exists at this point, so the missing page is the problem reported; a folder
        // that doesn't exist has its own message below.
        QCOMPARE(RecipeRunner::siteProblem(site)->description,
                 QStringLiteral("the site folder %1 has no index.html").arg(site));
        QCOMPARE(RecipeRunner::siteProblem(dir.filePath("none"))->description,
                 QStringLiteral("the site folder %1 doesn't exist").arg(dir.filePath("none")));
        // An empty index.html is enough, so the content plays no part.
        touch(site + "/index.html");
        QVERIFY(!RecipeRunner::siteProblem(site));
    }

    // Sizes, scales, pads and numbers that can't make a sound picture fail
    // the recipe, naming the field; the edges just inside still render.
    void geometryProblems_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("problem");  // the start of the message; empty: none
        QTest::newRow("defaults") << j("{'route': '#/'}") << QString();
        QTest::newRow("zero width") << j("{'route': '#/', 'viewport': [0, 300]}") << "viewport 0 × 300";
        QTest::newRow("tiny scale") << j("{'route': '#/', 'scale': 0.0001}") << "scale 0.0001 is below 0.25";
        QTest::newRow("smallest scale") << j("{'route': '#/', 'scale': 0.25}") << QString();
        QTest::newRow("negative scale") << j("{'route': '#/', 'scale': -2}") << "scale -2";
        // Without a scale the factor is 2: 8200 × 2 = 16400, which is over 16384.
        QTest::newRow("side too long") << j("{'route': '#/', 'viewport': [8200, 100]}")
                                      << "viewport 8200 × 100 at scale 2: the picture would be 16400 × 200 pixels, "
                                         "more than 16384 on a side";
        // 8192 × 2 = 16384 is exactly the longest side allowed, and with 200 rows the total of
        // 3276800 pixels stays far below the limit.
        QTest::newRow("longest side") << j("{'route': '#/', 'viewport': [8192, 100]}") << QString();
        // Both sides, 16000 and 4000, are allowed, but together they make 64000000 pixels, so only
        // the limit on the total catches this.
        QTest::newRow("too many pixels") << j("{'route': '#/', 'viewport': [8000, 2000]}")
                                        << "viewport 8000 × 2000 at scale 2: the picture would be 16000 × 4000 "
                                           "pixels, more than 33554432 pixels in all";
        // Each side is just allowed, yet 16384 × 16384 is 268435456 pixels, eight times the total
        // allowed.
        QTest::newRow("square at the side limit") << j("{'route': '#/', 'viewport': [8192, 8192]}")
                                                 << "viewport 8192 × 8192 at scale 2: the picture would be "
                                                    "16384 × 16384 pixels, more than 33554432 pixels in all";
        QTest::newRow("negative pad") << j("{'route': '#/', 'crop': {'target': 'x', 'pad': -200}}")
                                     << "crop pad -200 is negative";
        QTest::newRow("no pad") << j("{'route': '#/', 'crop': {'target': 'x', 'pad': 0}}") << QString();
        // 3000000000 passes decoding, whose range reaches 9000000000000000, and is refused only
        // here.
        QTest::newRow("huge number") << j("{'route': '#/', 'marks': [{'type': 'step', 'target': 'x', 'number': 3000000000}]}")
                                    << "number 3000000000 is outside -2147483648 to 2147483646";
        // This is the largest 32-bit int, and the range ends one below it; the next row is the
        // last number accepted.
        QTest::newRow("last number") << j("{'route': '#/', 'marks': [{'type': 'step', 'target': 'x', 'number': 2147483647}]}")
                                    << "number 2147483647 is outside";
        QTest::newRow("large number") << j("{'route': '#/', 'marks': [{'type': 'step', 'target': 'x', 'number': 2147483646}]}")
                                     << QString();
    }
    void geometryProblems() {
        QFETCH(QByteArray, json);
        QFETCH(QString, problem);
        const auto recipe = Recipe::decode(json);
        // A row must decode cleanly first, otherwise it would test the decoder and not the
        // geometry.
        QVERIFY(std::holds_alternative<Recipe>(recipe));
        const std::optional<RecipeError> found = RecipeRenderer::geometryProblem(std::get<Recipe>(recipe));
        if (problem.isEmpty()) {
            QVERIFY2(!found, qPrintable(found ? found->description : QString()));
        } else {
            // Has to come before the message is read, since an empty optional holds no
            // description.
            QVERIFY(found);
            QVERIFY2(found->description.startsWith(problem), qPrintable(found->description));
        }
    }

    // When an option is given twice the first value wins, so "later" is ignored. An option at the
    // very end has no value and gives the same empty answer as one that isn't there.
    void argumentLookup() {
        const QStringList args{"pictova", "--recipes", "r", "--site", "s", "--recipes", "later", "--out"};
        QCOMPARE(RecipeRunner::value(args, "--recipes"), std::optional<QString>("r"));
        QCOMPARE(RecipeRunner::value(args, "--site"), std::optional<QString>("s"));
        QVERIFY(!RecipeRunner::value(args, "--out"));
        QVERIFY(!RecipeRunner::value(args, "--only"));
    }

    void siteServesOnlyItsOwnFiles() {
        // The site is a sub-folder, which leaves room beside it for secret.txt, a real file that
        // must stay out of reach.
        QTemporaryDir outer;
        const QString site = outer.filePath("site");
        QVERIFY(QDir().mkpath(site + "/css"));
        touch(site + "/index.html");
        touch(site + "/css/app.css");
        touch(outer.filePath("secret.txt"));
        QVERIFY(QFile::link(outer.filePath("secret.txt"), site + "/leak.txt"));
        QVERIFY(QFile::link(site + "/css/app.css", site + "/inside.css"));
        // resolve answers with canonical paths, so the expected ones need a canonical root too;
        // the temporary folder may itself be reached through a link.
        const QString root = QFileInfo(site).canonicalFilePath();
        QCOMPARE(SiteScheme::resolve(site, "/index.html"), std::optional<QString>(root + "/index.html"));
        QCOMPARE(SiteScheme::resolve(site, "/css/app.css"), std::optional<QString>(root + "/css/app.css"));
        // A link that stays within the site is served, and the answer is the path of its target,
        // not of the link.
        QCOMPARE(SiteScheme::resolve(site, "/inside.css"), std::optional<QString>(root + "/css/app.css"));
        // Encoded dots, slashes and backslashes must fare no better than plain ones. Folders are
        // refused, and "/" is not turned into index.html here. "/./index.html" is refused even
        // though it would lead to a file of the site, so a dot segment is not tidied away.
        for (const char* path : {"/../secret.txt", "/css/../../secret.txt", "/%2e%2e/secret.txt", "/%2E%2E/secret.txt",
                                 "/leak.txt", "/css", "/", "/missing.html", "/css%2f..%2f..%2fsecret.txt",
                                 "/..%5csecret.txt", "/./index.html"})
            QVERIFY2(!SiteScheme::resolve(site, QString::fromLatin1(path)), path);
    }
};

QTEST_GUILESS_MAIN(RecipeFormatTest)
#include "RecipeFormatTest.moc"

// The page driver in a real off-screen web view, on a small site made here:
// how targets find elements, private details, actions, script arguments,
// errors, the time limit with a late reply, and a cropped render.

#include "automation/PageDriver.h"
#include "automation/RecipeRenderer.h"
#include "automation/SiteScheme.h"
#include "core/Library.h"
#include "platform/Fonts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace pictova;

// Lets a test row carry an optional number: addColumn and QFETCH move values through QVariant,
// which has to know the type.
Q_DECLARE_METATYPE(std::optional<double>)

namespace {

// Boxes have fixed positions and the body has no margin, so expected coordinates can be read off
// the styles. The one-pixel-wide strip makes the page 1200 high, #far lies beyond the right edge
// of a narrow viewport, and the first of the two .b buttons is hidden. The script at the end
// counts input events for the typing test.
const char* kPage =
    "<!DOCTYPE html>\n"
    "<html><head><meta charset=\"utf-8\"><style>\n"
    "body { margin: 0; font: 16px sans-serif; }\n"
    "#box { position: absolute; left: 100px; top: 80px; width: 300px; height: 40px; background: #2563eb; }\n"
    "#pinned { position: fixed; top: 0; left: 600px; }\n"
    "#card { position: absolute; left: 500px; top: 300px; width: 320px; height: 40px; padding-left: 10px; font: 16px sans-serif; }\n"
    "#phone { position: absolute; left: 20px; top: 300px; width: 180px; }\n"
    "</style></head><body>\n"
    "<div id=\"box\"></div>\n"
    "<div style=\"position:absolute;left:0;top:0;width:1px;height:1200px\"></div>\n"
    "<div style=\"position:absolute;left:20px;top:150px\">\n"
    "  <button id=\"export\">Export</button>\n"
    "  <div class=\"menu\"><div>Export all</div></div>\n"
    "  <div class=\"panel\"><ul><li>Archive</li></ul></div>\n"
    "  <input id=\"search\" placeholder=\"Search People\">\n"
    "  <button class=\"b\" style=\"display:none\" onclick=\"window.clicked='hidden'\">Hidden</button>\n"
    "  <button class=\"b\" onclick=\"window.clicked='shown'\">Shown</button>\n"
    "</div>\n"
    "<div id=\"pinned\">Pinned note</div>\n"
    "<div id=\"far\" style=\"position:absolute;left:3000px;top:40px;width:50px;height:20px\"></div>\n"
    "<p id=\"phone\">Call (555) 010-4477 any time between nine and five on weekdays</p>\n"
    "<input id=\"card\" value=\"4242 4242 4242 4242\">\n"
    "<script>window.inputs = 0; document.addEventListener('input', () => window.inputs++);</script>\n"
    "</body></html>\n";

}  // namespace

// The tests share one loaded page and run in the order declared, so what one changes in the page
// the next one sees. A test that alters something a later one reads has to put it back, as the
// typing test does with the card number.
class PageDriverTest : public QObject {
    Q_OBJECT

    QTemporaryDir site;
    // The renderer keeps a plain pointer to the driver. Members are destroyed in reverse order, so
    // the renderer goes first, then the driver, then the site folder.
    std::unique_ptr<PageDriver> driver;
    std::unique_ptr<RecipeRenderer> renderer;

    // Turns the driver's callback into a return value by running the event loop until the reply is
    // in. A missing reply becomes an error with its own text, so the test fails and does not hang.
    Result<QJsonValue> run(const QString& body, const QList<PageDriver::Arg>& args = {}) {
        std::optional<Result<QJsonValue>> out;
        driver->evaluate(body, args, [&](Result<QJsonValue> r) { out = r; });
        if (!QTest::qWaitFor([&] { return out.has_value(); }, pictova::testing::kStateWaitMs)) return RecipeError{"no reply"};
        return *out;
    }
    // An empty list is a proper answer, meaning nothing was found. An error or a missing reply
    // therefore returns one impossible box at -1, which a test expecting no elements cannot
    // mistake for success.
    QList<QRectF> find(const QString& target, bool all) {
        std::optional<Result<QList<QRectF>>> out;
        driver->find(target, all, [&](Result<QList<QRectF>> r) { out = r; });
        if (!QTest::qWaitFor([&] { return out.has_value(); }, pictova::testing::kStateWaitMs) || !out->ok()) return {QRectF(-1, -1, -1, -1)};
        return out->value();
    }
    // Empty means the action succeeded; otherwise the text is the error's description, or "no
    // reply" when the driver stays silent.
    std::optional<QString> perform(const Recipe::Action& action) {
        std::optional<Result<Nothing>> out;
        driver->perform(action, [&](Result<Nothing> r) { out = r; });
        if (!QTest::qWaitFor([&] { return out.has_value(); }, pictova::testing::kStateWaitMs)) return QStringLiteral("no reply");
        return out->ok() ? std::nullopt : std::optional<QString>(out->error().description);
    }
    // Looks the element up through the driver itself, so expected and found boxes are measured in
    // the same way and compare exactly.
    QRectF rectOf(const QString& selector) {
        const QList<QRectF> found = find(QStringLiteral("css:") + selector, false);
        return found.isEmpty() ? QRectF() : found.first();
    }

private Q_SLOTS:
    void initTestCase() {
        QFile page(site.filePath("index.html"));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write(kPage);
        // Closed before the page is loaded, so that the buffered text has reached the disk.
        page.close();
        QFile script(QStringLiteral(PICTOVA_SOURCE_DIR "/resources/page-script.js"));
        QVERIFY(script.open(QIODevice::ReadOnly));
        driver = std::make_unique<PageDriver>(site.path(), QString::fromUtf8(script.readAll()));
        renderer = std::make_unique<RecipeRenderer>(driver.get());
        // The view has to exist before a page is loaded into it.
        driver->setUpWebView();
        bool loaded = false;
        driver->load(QStringLiteral("index.html"), [&] { loaded = true; });
        QVERIFY(QTest::qWaitFor([&] { return loaded; }, pictova::testing::kStateWaitMs));
        // Run once in the loaded page, ahead of the tests; a failure here stops them, since they
        // work on this page and do no set-up of their own.
        QVERIFY(run(driver->script()).ok());
    }

    // The folder is deleted with everything in it, so both conditions matter: outside
    // documentation mode it would be another library, and an empty path would make QDir stand for
    // the current directory.
    void cleanupTestCase() {
        // The renders' documents lived in the temporary library of documentation mode.
        if (Library::shared().documentationMode() && !Library::shared().folder().isEmpty())
            QDir(Library::shared().folder()).removeRecursively();
    }

    void targets_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("all");
        QTest::addColumn<QStringList>("expected");  // selectors of the elements found, in order
        QTest::newRow("exact text wins") << "text:Export" << false << QStringList{"#export"};
        // Even when all matches are wanted, an exact match shuts out "Export all", which merely
        // contains the word.
        QTest::newRow("plain words") << "Export" << true << QStringList{"#export"};
        QTest::newRow("longer exact") << "text:export all" << true << QStringList{".menu div"};
        // No element reads exactly "port", so the search falls back to texts containing it and
        // returns them in page order.
        QTest::newRow("substrings") << "text:port" << true << QStringList{"#export", ".menu div"};
        // The list and the panel around the item contain the same text, but only the innermost
        // element counts.
        QTest::newRow("innermost") << "Archive" << true << QStringList{".panel li"};
        QTest::newRow("fixed never by text") << "Pinned note" << true << QStringList{};
        QTest::newRow("fixed by css") << "css:#pinned" << true << QStringList{"#pinned"};
        // Spaces around the words and upper or lower case make no difference, and a field can be
        // found by its placeholder.
        QTest::newRow("placeholder") << "  search PEOPLE " << true << QStringList{"#search"};
        // The hidden button has an empty box and is left out. The selector ".b + .b" names the
        // second one, as it directly follows another .b.
        QTest::newRow("css drops empty boxes") << "css:.b" << true << QStringList{".b + .b"};
        QTest::newRow("first only") << "css:button" << false << QStringList{"#export"};
    }
    void targets() {
        QFETCH(QString, target);
        QFETCH(bool, all);
        QFETCH(QStringList, expected);
        QList<QRectF> wanted;
        // Expected selectors are turned into boxes first, so the comparison covers position, size
        // and order together.
        for (const QString& selector : expected) wanted << rectOf(selector);
        QCOMPARE(find(target, all), wanted);
    }

    void clickTypeAndScroll() {
        Recipe::Action click;
        // Clicking does not drop empty boxes the way finding does: the first match is clicked even
        // though it is not displayed.
        click.click = QStringLiteral("css:.b");  // the hidden one comes first
        QCOMPARE(perform(click), std::nullopt);
        QCOMPARE(run("return window.clicked").value().toString(), QStringLiteral("hidden"));

        // The counter lives in the page and may already have moved, so the test compares with its
        // value from before.
        const int inputs = run("return window.inputs").value().toInt();
        Recipe::Action type;
        type.type = QStringLiteral("css:#card");  // no text: the field is emptied
        QCOMPARE(perform(type), std::nullopt);
        QCOMPARE(run("return document.querySelector('#card').value").value().toString(), QString());
        // Emptying the field has to raise exactly one input event, so that the page's own
        // listeners learn of the change.
        QCOMPARE(run("return window.inputs").value().toInt(), inputs + 1);
        // Restores the number for the private details test further down. Setting a value from
        // script raises no input event.
        QVERIFY(run("document.querySelector('#card').value = '4242 4242 4242 4242'").ok());

        // An action with two parts: the click succeeds and the typing fails. The error is
        // reported, but the click is not taken back.
        Recipe::Action missing;
        missing.type = QStringLiteral("Nothing here");
        missing.click = QStringLiteral("Shown");
        QCOMPARE(perform(missing), std::optional<QString>("nothing to type into: Nothing here"));
        QCOMPARE(run("return window.clicked").value().toString(), QStringLiteral("shown"));  // the click came first
        Recipe::Action scroll;
        scroll.scroll = QStringLiteral("Nowhere");
        QCOMPARE(perform(scroll), std::optional<QString>("nothing to scroll: Nowhere"));
        Recipe::Action broken;
        broken.js = QStringLiteral("throw new Error('broken page')");
        QCOMPARE(perform(broken), std::optional<QString>("broken page"));
        Recipe::Action syntax;
        syntax.js = QStringLiteral("return )(");
        // The wording of a syntax error is the script engine's own, so the test asks only that
        // there is one.
        QVERIFY(perform(syntax).has_value());
    }

    void argumentsArriveAsTheyAre() {
        // Characters that would end or alter a script if the text were pasted into it: quotes, a
        // backslash, a template placeholder, a closing script tag and the two Unicode line
        // separators.
        const QString tricky = QString::fromUtf8("quote \" and ' back\\slash `${x}` </script> \u2028\u2029 end");
        const Result<QJsonValue> echoed = run("return [t, n, b, typeof t];", {{"t", tricky}, {"n", 2.5}, {"b", true}});
        QVERIFY(echoed.ok());
        // The type is sent back too, to show that the text arrived as a string and was not
        // evaluated on the way.
        QCOMPARE(echoed.value().toArray(), (QJsonArray{tricky, 2.5, true, "string"}));
    }

    void privateDetails() {
        const Result<QJsonValue> found = run("return __pictov.private()");
        QVERIFY(found.ok());
        const QRectF card = rectOf("#card"), phone = rectOf("#phone");
        QList<QRectF> boxes;
        for (const QJsonValue& v : found.value().toArray()) {
            const QJsonObject o = v.toObject();
            boxes << QRectF(o["x"].toDouble(), o["y"].toDouble(), o["w"].toDouble(), o["h"].toDouble());
        }
        // One box for the card field and at least two for the paragraph, which is 180 pixels wide
        // and has to wrap.
        QVERIFY(boxes.size() >= 3);
        // The card field first: its typed text, 60 % of its height from its left padding.
        QCOMPARE(boxes[0].x(), card.x() + 10);
        // A band of 60 % centred in the field leaves (100 - 60) / 2 = 20 % above it.
        QCOMPARE(boxes[0].y(), card.y() + 0.2 * card.height());
        QCOMPARE(boxes[0].height(), 0.6 * card.height());
        QVERIFY(boxes[0].width() > 50 && boxes[0].width() <= card.width() - 16);
        // Then the whole paragraph, one box per line.
        for (qsizetype i = 1; i < boxes.size(); ++i) QVERIFY(phone.adjusted(-1, -1, 1, 1).contains(boxes[i]));
    }

    // A reply that comes after its time limit is dropped; the next operation
    // gets its own reply.
    void lateReplyIsDropped() {
        QStringList outcomes;
        // The script needs 700 ms and the limit is 200 ms, so the time-out is reported first and
        // the real reply is still on its way when the next script is sent.
        driver->timed<QJsonValue>(
            "slow", 0.2,
            [this](Done<QJsonValue> d) {
                driver->evaluate("await new Promise(r => setTimeout(r, 700)); return 'late';", {}, d);
            },
            [&](Result<QJsonValue> r) { outcomes << (r.ok() ? r.value().toString() : r.error().description); });
        QTRY_COMPARE_WITH_TIMEOUT(outcomes.size(), 1, pictova::testing::kStateWaitMs);
        // Sent while the slow script may still be waiting; its answer must be its own and not the
        // late one.
        QCOMPARE(run("return 'fresh'").value().toString(), QStringLiteral("fresh"));
        // Long enough for the 700 ms to run out, so a late reply would have added a second outcome
        // by now.
        QTest::qWait(900);
        QCOMPARE(outcomes, QStringList{"timed out: slow"});
        QCOMPARE(run("return 'after'").value().toString(), QStringLiteral("after"));
    }

    // Picture sizes: the exact width at any scale, the whole page when asked
    // for or when a crop reaches below the viewport, and the crop clipped to
    // the page.
    void renderSizes_data() {
        QTest::addColumn<QList<qint64>>("viewport");
        QTest::addColumn<double>("scale");
        QTest::addColumn<bool>("fullPage");
        QTest::addColumn<std::optional<double>>("pad");
        QTest::addColumn<QSize>("size");
        QTest::newRow("viewport") << QList<qint64>{400, 300} << 1.0 << false << std::optional<double>() << QSize(400, 300);
        // 401 × 1.5 = 601.5 is rounded up to 602, and 300 × 1.5 = 450.
        QTest::newRow("odd scale") << QList<qint64>{401, 300} << 1.5 << false << std::optional<double>() << QSize(602, 450);
        // With the width alone the height comes from a default: 450 at a scale of 0.5 means 900,
        // and the width is 300 × 0.5 = 150.
        QTest::newRow("one element") << QList<qint64>{300} << 0.5 << false << std::optional<double>() << QSize(150, 450);
        // The height follows the page's 1200, but the width stays at the viewport's 400 although
        // #far lies at 3000.
        QTest::newRow("whole page") << QList<qint64>{400, 300} << 1.0 << true << std::optional<double>() << QSize(400, 1200);
        // #box spans (100, 80) to (400, 120): padded by 24 it reaches below 130
        // and past the right edge, so the page is measured and the crop clipped.
        QTest::newRow("crop below") << QList<qint64>{400, 130} << 1.0 << false << std::optional<double>(24.0) << QSize(324, 88);
        // The box ends at 120, within the 130 of the viewport: 300×40 at a scale of 2 gives
        // 600×80.
        QTest::newRow("crop fits") << QList<qint64>{400, 130} << 2.0 << false << std::optional<double>(0.0) << QSize(600, 80);
    }
    void renderSizes() {
        QFETCH(QList<qint64>, viewport);
        QFETCH(double, scale);
        QFETCH(bool, fullPage);
        QFETCH(std::optional<double>, pad);
        QFETCH(QSize, size);
        Recipe recipe;
        recipe.route = QStringLiteral("#/");
        recipe.alt = QStringLiteral("-");
        // Shadow and frame would add to the picture, so both are off and the size depends on
        // viewport, scale and crop alone.
        recipe.shadow = false;
        recipe.frame = false;
        recipe.viewport = viewport;
        recipe.scale = scale;
        recipe.fullPage = fullPage;
        if (pad) recipe.crop = Recipe::Crop{QStringLiteral("css:#box"), *pad};
        std::optional<Result<RecipeRenderer::Rendered>> out;
        renderer->render(recipe, [&](Result<RecipeRenderer::Rendered> r) { out = r; });
        QVERIFY(QTest::qWaitFor([&] { return out.has_value(); }, 60000));
        // The message is built whether or not the check passes, so the error is read only when
        // there is one.
        QVERIFY2(out->ok(), qPrintable(out->ok() ? QString() : out->error().description));
        QCOMPARE(out->value().picture.size(), size);
    }

    void renderCropsToTheElement() {
        Recipe recipe;
        recipe.route = QStringLiteral("#/");
        recipe.alt = QStringLiteral("-");
        recipe.shadow = false;
        // Pad, scale and viewport are left at their defaults. The bounds below show 24 and 2: (100
        // - 24) × 2 = 152, (80 - 24) × 2 = 112, (300 + 48) × 2 = 696 and (40 + 48) × 2 = 176.
        recipe.crop = Recipe::Crop{QStringLiteral("css:#box"), std::nullopt};
        std::optional<Result<RecipeRenderer::Rendered>> out;
        renderer->render(recipe, [&](Result<RecipeRenderer::Rendered> r) { out = r; });
        QVERIFY(QTest::qWaitFor([&] { return out.has_value(); }, 60000));
        QVERIFY2(out->ok(), qPrintable(out->ok() ? QString() : out->error().description));
        QCOMPARE(renderer->bounds(), QRectF(152, 112, 696, 176));
        const QImage picture = out->value().picture;
        QCOMPARE(picture.size(), QSize(696, 176));
        QCOMPARE(picture.pixelColor(348, 88), QColor(0x25, 0x63, 0xeb));  // the box
        QCOMPARE(picture.pixelColor(10, 10), QColor(Qt::white));          // the pad around it
        QCOMPARE(out->value().alt, QString());

        recipe.crop = Recipe::Crop{QStringLiteral("css:#nothing"), 0.0};
        // Without the reset the wait would end at once on the earlier result.
        out.reset();
        renderer->render(recipe, [&](Result<RecipeRenderer::Rendered> r) { out = r; });
        QVERIFY(QTest::qWaitFor([&] { return out.has_value(); }, 60000));
        QCOMPARE(out->error().description, QStringLiteral("nothing matches crop css:#nothing"));

        // An element beside the page leaves nothing to crop to.
        recipe.viewport = QList<qint64>{400, 300};
        // The element exists, so this is a different error from "nothing matches": its box starts
        // at 3000, and a page 400 wide shares no area with it.
        recipe.crop = Recipe::Crop{QStringLiteral("css:#far"), 0.0};
        out.reset();
        renderer->render(recipe, [&](Result<RecipeRenderer::Rendered> r) { out = r; });
        QVERIFY(QTest::qWaitFor([&] { return out.has_value(); }, 60000));
        QCOMPARE(out->error().description, QStringLiteral("crop target css:#far lies outside the page"));
    }

    // A page whose script never ends is given up at its time limit, and the
    // next render gets a page of its own instead of waiting on the busy one.
    void hungPageIsReplaced() {
        std::optional<Result<Nothing>> hung;
        Recipe::Action spin;
        // Keeps the page busy for good, so it can answer nothing more. The limit still fires
        // because it is kept on the test's side.
        spin.js = QStringLiteral("while (true) {}");
        driver->timed<Nothing>(
            "spin", 2, [this, spin](Done<Nothing> d) { driver->perform(spin, d); },
            [&](Result<Nothing> r) { hung = r; });
        QVERIFY(QTest::qWaitFor([&] { return hung.has_value(); }, pictova::testing::kStateWaitMs));
        QCOMPARE(hung->error().description, QStringLiteral("timed out: spin"));

        Recipe recipe;
        recipe.route = QStringLiteral("#/");
        recipe.alt = QStringLiteral("-");
        recipe.shadow = false;
        recipe.frame = false;
        // Viewport and scale are set so that picture pixels equal page coordinates; (250, 100) is
        // then the middle of the box.
        recipe.viewport = QList<qint64>{400, 300};
        recipe.scale = 1;
        std::optional<Result<RecipeRenderer::Rendered>> out;
        renderer->render(recipe, [&](Result<RecipeRenderer::Rendered> r) { out = r; });
        QVERIFY(QTest::qWaitFor([&] { return out.has_value(); }, 60000));
        QVERIFY2(out->ok(), qPrintable(out->ok() ? QString() : out->error().description));
        QCOMPARE(out->value().picture.size(), QSize(400, 300));
        QCOMPARE(out->value().picture.pixelColor(250, 100), QColor(0x25, 0x63, 0xeb));  // the box, drawn anew
    }
};

// Written out instead of using QTEST_MAIN, because the mode and the process set-up have to be in
// place before the application object exists.
int main(int argc, char* argv[]) {
    // Documentation mode, as the run has it: temporary library and settings.
    qputenv("PICTOVA_DOCS", "1");
    // Collected by hand, as QCoreApplication can list the arguments only once it has been created.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    SiteScheme::prepareProcess(arguments);
    QApplication app(argc, argv);
    Fonts::registerAll();
    // Declared after the application, so the web view and its driver are destroyed before it.
    PageDriverTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "x11_PageDriverTest.moc"

// Every template built from three sample captures, and a scrolling capture
// stitched from frames of a long page.

#include "automation/SelfTestKit.h"
#include "capture/Stitcher.h"
#include "core/Template.h"
#include "core/Library.h"
#include "core/TemplateBuilder.h"
#include "model/Renderer.h"

#include <QPainter>

namespace pictova::SelfTest {

namespace {

// Builds pictures of library templates and of a stitched long page, writes them to the run's files
// and logs how it went. templates() adds captures to the run's library and enters each id it
// creates in run.cleanup; scrolling() needs no library, as longPage() draws its source and
// stepText() puts each answer of the Stitcher into words for the log.
QString stepText(const Stitcher::Step& step) {
    using K = Stitcher::Step::Kind;
    switch (step.kind) {
    case K::first: return QStringLiteral("first");
    case K::same: return QStringLiteral("same");
    case K::lost: return QStringLiteral("lost");
    case K::full: return QStringLiteral("full");
    case K::added: return QStringLiteral("added(%1)").arg(step.rows);
    }
    return {};
}

}  // namespace

// Gives a null image when no context can be made. The bars keep rows at different heights
// distinguishable: 53 shares no factor with 200 and 137 none with 800, so no two of the 120 bars
// have the same left edge or width.
QImage longPage() {
    std::optional<QImage> page = Renderer::makeContext(1200, 4200);
    if (!page) return {};
    QPainter p(&*page);
    p.drawImage(QRectF(0, 0, 1200, 4200), sample(1200, 4200, 0.55, QStringLiteral("Long page")));
    for (int k = 0; k < 120; ++k) {
        const QRectF bar(40 + (53 * k) % 200, 90 + 34 * k, 200 + (137 * k) % 800, 14);
        p.fillRect(bar, QColor::fromHsvF(float(k % 7) / 7.0f, 0.5f, 0.6f));
    }
    p.end();
    return *page;
}

void templates(Run& run) {
    Library& library = *run.library;
    const double hues[] = {0, 0.33, 0.12};
    QList<QUuid> samples;
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        const std::optional<CaptureDoc> doc =
            library.add(sample(1400, 900, hues[i], QStringLiteral("Screen ") + n), QStringLiteral("SelfTest"),
                        QStringLiteral("Sample ") + n, QStringLiteral("Area"), {});
        if (doc) samples << doc->id;
    }
    for (const QUuid& id : samples) run.cleanup.insert(id);

    const QString title = QStringLiteral("How to export a report");
    int position = 0;
    for (Template t : Templates::allCases()) {
        // Counted before the build, so a template that fails still uses up its number and later
        // file names do not shift: the first gets 3, the second 4.
        const int number = position++ + 3;
        const QList<QUuid> ids = t == Template::beforeAfter ? samples.mid(0, 2) : samples;
        const std::optional<QUuid> made = TemplateBuilder::build(library, t, ids, title);
        if (!made) {
            log(QStringLiteral("SELFTEST template ") + Templates::displayTitle(t) + QStringLiteral(" failed"));
            continue;
        }
        run.cleanup.insert(*made);
        write(library.flattened(*made),
              run.file(QStringLiteral("%1-template-%2.png").arg(number).arg(Templates::rawValue(t))));
    }
}

void scrolling(Run& run) {
    const QImage page = longPage();
    Stitcher stitcher(false);
    QStringList steps;
    // Top edges of frames 1000 rows high. Repeats stand for a page at rest; 2600 lies past row
    // 2150, where the frame from 1150 ends, so it shares no row with that one, while 1600 overlaps
    // it again. The last frame ends at 3200 + 1000 = 4200, the foot of the page.
    for (int y : {0, 0, 280, 700, 1150, 2600, 1600, 2050, 2050, 2400, 3200}) {
        const Stitcher::Step step = stitcher.add(page.copy(0, y, 1200, 1000), std::nullopt, false);
        steps << QStringLiteral("%1:%2").arg(y).arg(stepText(step));
    }
    log(QStringLiteral("SELFTEST scroll steps: ") + steps.join(QLatin1Char(' ')));

    const std::optional<QImage> result = stitcher.image();
    if (!result) return;
    write(result, run.file(QStringLiteral("9-scrolling.png")));
    // Cut to the height of the result, so the pixel comparison covers only the rows that were
    // stitched. A result that is too short can still match; the logged height tells the two cases
    // apart.
    const QImage expected = page.copy(0, 0, 1200, result->height());
    const bool matches = png(Renderer::thumbnail(*result, 4200)) == png(Renderer::thumbnail(expected, 4200));
    log(QStringLiteral("SELFTEST scroll result %1x%2, expected height 4200, pixels match: %3")
            .arg(result->width())
            .arg(result->height())
            .arg(word(matches)));
}

}  // namespace pictova::SelfTest

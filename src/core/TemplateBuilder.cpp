/*
 * Turns library documents into one composed document. build() fetches the flattened pictures and
 * hands them to compose(), which drops the null ones, has TemplateLayout place the rest, widens
 * the canvas for the text and calls draw() for the pixels. The titles, badges and labels are not
 * painted into the picture but travel beside it as annotations. The library is written only in the
 * last step, after everything else has succeeded.
 */
#include "core/TemplateBuilder.h"

#include "core/Library.h"
#include "model/Renderer.h"
#include "model/Shadow.h"

#include <QPainter>

#include <cmath>

namespace pictova::TemplateBuilder {

namespace {

// The picture resampled close to the size it is drawn at, so that a large
// capture shrunk onto the canvas is averaged rather than sampled.
QImage resampledFor(const QImage& picture, const QSizeF& target) {
    // At least one pixel each way, since scaling to an empty size gives a null image.
    const QSize whole(std::max(1, int(std::lround(target.width()))),
                      std::max(1, int(std::lround(target.height()))));
    // A difference of up to one pixel is left to the painter: a 1000 x 800 picture drawn at 1000.6
    // x 799.7 rounds to 1001 x 800 and is used as it is.
    if (std::abs(whole.width() - picture.width()) <= 1 &&
        std::abs(whole.height() - picture.height()) <= 1)
        return picture;
    QImage scaled = picture.scaled(whole, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return scaled.isNull() ? picture : scaled;
}

}  // namespace

QImage draw(const TemplateLayout& layout, const QList<QImage>& pictures) {
    const QSize size = layout.pixelSize();
    QImage canvas(size, QImage::Format_RGBA8888_Premultiplied);
    // Tested before the painter is made, because a painter can't begin on a null image.
    if (canvas.isNull()) return {};
    canvas.fill(layout.background.toQColor());

    QPainter p(&canvas);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    Shadow::Params shadow;
    shadow.offset = layout.shadowOffset;
    shadow.blur = layout.shadowBlur;
    shadow.color = QColor::fromRgbF(0, 0, 0, float(layout.shadowOpacity));
    for (const TemplatePlacement& place : layout.placements) {
        // The index refers to the list passed in here, so compose() must hand over the same
        // filtered list whose sizes it gave to the layout.
        if (place.picture < 0 || place.picture >= pictures.size()) continue;
        const QImage& picture = pictures[place.picture];
        if (picture.isNull()) continue;
        const QImage drawn = resampledFor(picture, place.rect.size());
        p.save();
        Shadow::paint(
            p, shadow, [&](QPainter& q) { q.drawImage(place.rect, drawn); }, place.rect);
        p.restore();
    }
    p.end();
    return canvas;
}

std::optional<Composition> compose(Template layout, const QList<QImage>& pictures,
                                   const QString& title, const std::optional<QStringList>& captions) {
    QList<QImage> kept;
    QList<QSize> sizes;
    std::optional<QStringList> keptCaptions;
    if (captions) keptCaptions = QStringList();
    for (int i = 0; i < pictures.size(); ++i) {
        if (pictures[i].isNull()) continue;
        kept.append(pictures[i]);
        sizes.append(pictures[i].size());
        // For pictures A, null, C with captions a, b, c this keeps A, C and a, c. When the
        // captions run out early, keptCaptions is merely shorter than the pictures.
        if (captions && i < captions->size()) keptCaptions->append(captions->at(i));
    }
    std::optional<TemplateLayout> laid = TemplateLayout::make(layout, sizes, title, keptCaptions);
    if (!laid) return std::nullopt;
    // Measured with the font the marks are drawn in.
    laid->fitText([](const Annotation& mark) { return Renderer::textBounds(mark); });
    // Must follow fitText(), because the canvas is allocated at the layout's final pixel size.
    QImage picture = draw(*laid, kept);
    if (picture.isNull()) return std::nullopt;
    return Composition{std::move(picture), laid->annotations, laid->documentTitle};
}

std::optional<QUuid> build(Library& library, Template layout, const QList<QUuid>& ids,
                           const QString& title, const std::optional<QStringList>& captions) {
    QList<QImage> pictures;
    pictures.reserve(ids.size());
    // A document without a picture still takes its place as a null image, so that positions go on
    // matching the captions until compose() filters both together.
    for (const QUuid& id : ids) pictures.append(library.flattened(id).value_or(QImage()));
    const std::optional<Composition> made = compose(layout, pictures, title, captions);
    if (!made) return std::nullopt;
    const std::optional<CaptureDoc> doc =
        library.add(made->picture, QStringLiteral("Pictova"), made->title,
                    QStringLiteral("Template"), made->annotations);
    if (!doc) return std::nullopt;
    return doc->id;
}

std::optional<QUuid> build(Template layout, const QList<QUuid>& ids, const QString& title,
                           const std::optional<QStringList>& captions) {
    return build(Library::shared(), layout, ids, title, captions);
}

}  // namespace pictova::TemplateBuilder

#pragma once
// One recipe into one finished picture of the sample web application: the
// page, made ready and photographed through a page driver, edited as any
// capture is, with the recipe's marks, browser bar and shadow, and an alt
// text. Also the checks of a recipe's sizes and the marks themselves.

#include "automation/PageDriver.h"
#include "automation/Recipe.h"
#include "model/CaptureDoc.h"

#include <QImage>
#include <QObject>
#include <QRectF>

#include <optional>

namespace pictova {

class EditorModel;

class RecipeRenderer : public QObject {
    Q_OBJECT

public:
    // A finished picture and its alt text.
    struct Rendered {
        QImage picture;
        QString alt;
    };

    // Renders through `driver`, which must outlive every render started here.
    explicit RecipeRenderer(PageDriver* driver, QObject* parent = nullptr);

    void render(const Recipe& recipe, Done<Rendered> done);

    // The visible region of the picture being made (or last made), in picture
    // pixels.
    QRectF bounds() const { return bounds_; }

    // What in a recipe's sizes, scale, crop pad or step numbers can't make a
    // sound picture, if anything; the message names the field.
    static std::optional<RecipeError> geometryProblem(const Recipe& recipe);
    // Why a picture of `width` x `height` pixels is too large to make, if it
    // is; `what` says where the size comes from.
    static std::optional<RecipeError> sizeProblem(double width, double height, const QString& what);

    // The largest picture a recipe makes: pixels on a side (the web view
    // paints into one surface, and software GL surfaces stop at 16384) and in
    // all (a picture is held several times over while it is finished).
    static constexpr double maxPictureSide = 16384;
    static constexpr double maxPicturePixels = double(qint64(1) << 25);
    // The smallest scale: the web view draws a page at no less than a
    // quarter of its size.
    static constexpr double minScale = 0.25;

    // ---- marks and frame --------------------------------------------------------

    static const RGBA defaultColor;
    static const QString sampleHost;
    // "#RRGGBB" (hash signs and spaces at the ends ignored) as a colour.
    static std::optional<RGBA> hex(const QString& text);
    // The annotations that draw one mark over one target rectangle (picture
    // pixels) in a picture whose visible region is `bounds`; advances `step`
    // for step badges.
    static QList<Annotation> annotations(const Recipe::Mark& mark, const QRectF& rect, const EditorModel& model,
                                         double px, int& step, const QRectF& bounds);
    static QList<Annotation> arrow(const QRectF& rect, const std::optional<QString>& from,
                                   const std::optional<QString>& label, const EditorModel& model, double px,
                                   const QRectF& bounds);
    // The page picture under a browser bar showing `url`.
    static QImage browserFrame(const QImage& page, const QString& url, double scale);

private:
    class RenderJob;
    friend class RenderJob;

    PageDriver* driver_;
    QRectF bounds_;
};

}  // namespace pictova

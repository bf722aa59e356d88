#include "platform/Symbols.h"

#include "platform/Fonts.h"
#include "platform/PaintArea.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QRawFont>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace pictova::Symbols {

namespace {

// How a symbol is put together from glyphs and shapes on the 24-unit square.
enum class Form {
    glyph,     // one font glyph
    disc,      // a disc (body) carrying a smaller glyph or shape (inner)
    underlay,  // a glyph with a cut-out (body) over a patch (inner)
    shape,     // drawn from a path of ours
};

// Shapes the font lacks, drawn as paths on the 24-unit square.
enum class Shape { none, cursorArrow, diagonalLine, shiftArrow, escapeKey, ibeam, numberOne, eraser,
                   dashedRect, dashedSquare, letterI };

struct Recipe {
    const char* name;
    Form form;
    char16_t glyph;  // Material Icons code point; 0 for none
    Shape shape = Shape::none;
    QRectF patch = QRectF();  // underlay only
};

// Material Icons code points (ligature names in the comments).
const Recipe kTable[] = {
    // Stamps: status
    {"checkmark.circle.fill", Form::disc, 0xe5ca},            // check
    {"xmark.circle.fill", Form::disc, 0xe5cd},                // close
    {"exclamationmark.triangle.fill", Form::underlay, 0xe002, Shape::none, QRectF(10.3, 9.3, 3.4, 9.4)},  // warning
    {"questionmark.circle.fill", Form::disc, 0xeb8b},         // question_mark
    {"info.circle.fill", Form::disc, 0, Shape::letterI},
    {"plus.circle.fill", Form::disc, 0xe145},                 // add
    {"minus.circle.fill", Form::disc, 0xe15b},                // remove
    {"star.fill", Form::glyph, 0xe838},                       // star
    {"heart.fill", Form::glyph, 0xe87d},                      // favorite
    {"hand.thumbsup.fill", Form::glyph, 0xe8dc},              // thumb_up
    {"hand.thumbsdown.fill", Form::glyph, 0xe8db},            // thumb_down
    {"flag.fill", Form::glyph, 0xe153},                       // flag
    {"lightbulb.fill", Form::glyph, 0xe0f0},                  // lightbulb
    {"lock.fill", Form::glyph, 0xe897},                       // lock
    {"bell.fill", Form::glyph, 0xe7f4},                       // notifications
    {"bolt.fill", Form::glyph, 0xea0b},                       // bolt
    {"eye.fill", Form::glyph, 0xe8f4},                        // visibility
    {"trash.fill", Form::glyph, 0xe872},                      // delete
    // Stamps: cursors and clicks
    {"hand.tap.fill", Form::glyph, 0xe913},                   // touch_app
    {"hand.point.up.left.fill", Form::glyph, 0xebb9},         // pan_tool_alt
    {"computermouse.fill", Form::glyph, 0xe323},              // mouse
    {"cursorarrow.rays", Form::glyph, 0xe762},                // ads_click
    // Stamps: arrows and keys
    {"arrow.right.circle.fill", Form::disc, 0xe5c8},          // arrow_forward
    {"arrow.left.circle.fill", Form::disc, 0xe5c4},           // arrow_back
    {"arrow.up.circle.fill", Form::disc, 0xe5d8},             // arrow_upward
    {"arrow.down.circle.fill", Form::disc, 0xe5db},           // arrow_downward
    {"arrow.clockwise.circle.fill", Form::disc, 0xe5d5},      // refresh
    {"arrow.triangle.2.circlepath", Form::glyph, 0xe627},     // sync
    {"command", Form::glyph, 0xeae7},                         // keyboard_command_key
    {"option", Form::glyph, 0xeae8},                          // keyboard_option_key
    {"shift.fill", Form::shape, 0, Shape::shiftArrow},
    {"control", Form::glyph, 0xeae6},                         // keyboard_control_key
    {"return", Form::glyph, 0xe31b},                          // keyboard_return
    {"delete.left.fill", Form::underlay, 0xe14a, Shape::none, QRectF(8.3, 6.3, 11.4, 11.4)},  // backspace
    {"escape", Form::shape, 0, Shape::escapeKey},
    {"keyboard.fill", Form::glyph, 0xe312},                   // keyboard
    {"character.cursor.ibeam", Form::shape, 0, Shape::ibeam},
    // Tools
    {"cursorarrow", Form::shape, 0, Shape::cursorArrow},
    {"arrow.up.right", Form::glyph, 0xf1e1},                  // north_east
    {"line.diagonal", Form::shape, 0, Shape::diagonalLine},
    {"rectangle", Form::glyph, 0xe3bc},                       // crop_16_9
    {"circle", Form::glyph, 0xe836},                          // radio_button_unchecked
    {"highlighter", Form::glyph, 0xe22b},                     // border_color
    {"pencil.tip", Form::glyph, 0xe746},                      // draw
    {"textformat", Form::glyph, 0xe262},                      // text_fields
    {"text.bubble", Form::glyph, 0xe0cb},                     // chat_bubble_outline
    {"1.circle", Form::shape, 0, Shape::numberOne},
    {"face.smiling", Form::glyph, 0xe7f2},                    // mood
    {"square.grid.3x3.fill", Form::glyph, 0xe5c3},            // apps
    {"light.max", Form::glyph, 0xe518},                       // light_mode
    {"plus.magnifyingglass", Form::glyph, 0xe8ff},            // zoom_in
    {"crop", Form::glyph, 0xe3be},                            // crop
    {"scissors", Form::glyph, 0xe14e},                        // content_cut
    {"eyedropper", Form::glyph, 0xe3b8},                      // colorize
    {"drop.fill", Form::glyph, 0xe798},                       // water_drop
    {"eraser", Form::shape, 0, Shape::eraser},
    {"arrow.up.and.down.and.arrow.left.and.right", Form::glyph, 0xe89f},  // open_with
    // Kinds of private information
    {"at", Form::glyph, 0xe0e6},                              // alternate_email
    {"phone", Form::glyph, 0xe0cd},                           // phone
    {"creditcard", Form::glyph, 0xe870},                      // credit_card
    {"person.text.rectangle", Form::glyph, 0xea67},           // badge
    {"network", Form::glyph, 0xeb2f},                         // lan
    {"key", Form::glyph, 0xe73c},                             // key
    {"lock", Form::glyph, 0xe899},                            // lock_outline
    {"link", Form::glyph, 0xe157},                            // link
    {"house", Form::glyph, 0xe88a},                           // home
    {"rectangle.dashed", Form::shape, 0, Shape::dashedRect},
    // Messages, menus, bars and panels
    {"text.viewfinder", Form::glyph, 0xe5fa},                 // document_scanner
    {"text.magnifyingglass", Form::glyph, 0xe880},            // find_in_page
    {"square.on.square.dashed", Form::glyph, 0xe3e0},         // filter_none
    {"person.crop.rectangle.badge.xmark", Form::glyph, 0xe510},  // person_off
    {"eye.slash", Form::glyph, 0xe8f5},                       // visibility_off
    {"eye.slash.fill", Form::glyph, 0xe8f5},                  // visibility_off
    {"timer", Form::glyph, 0xe425},                           // timer
    {"record.circle", Form::glyph, 0xe837},                   // radio_button_checked
    {"pause.fill", Form::glyph, 0xe034},                      // pause
    {"play.fill", Form::glyph, 0xe037},                       // play_arrow
    {"arrow.uturn.backward", Form::glyph, 0xe166},            // undo
    {"sparkles", Form::glyph, 0xe65f},                        // auto_awesome
    {"apple.intelligence", Form::glyph, 0xe65f},              // auto_awesome
    {"list.number", Form::glyph, 0xe242},                     // format_list_numbered
    {"xmark", Form::glyph, 0xe5cd},                           // close
    {"doc.on.doc", Form::glyph, 0xe14d},                      // content_copy
    {"pencil", Form::glyph, 0xe3c9},                          // edit
    {"arrow.up.and.down.text.horizontal", Form::glyph, 0xe240},  // format_line_spacing
    {"arrow.down", Form::glyph, 0xe5db},                      // arrow_downward
    {"arrow.right", Form::glyph, 0xe5c8},                     // arrow_forward
    {"viewfinder", Form::glyph, 0xe3c2},                      // crop_free
    {"display", Form::glyph, 0xe30c},                         // desktop_windows
    {"folder.fill", Form::glyph, 0xe2c7},                     // folder
    {"star.square.on.square", Form::glyph, 0xe431},           // collections_bookmark
    {"photo.on.rectangle", Form::glyph, 0xe413},              // photo_library
    {"clock", Form::glyph, 0xe8b5},                           // schedule
    {"gearshape", Form::glyph, 0xe8b8},                       // settings
    {"book", Form::glyph, 0xea19},                            // menu_book
    {"minus.circle", Form::glyph, 0xe15d},                    // remove_circle_outline
    {"checkmark.shield", Form::glyph, 0xe8e8},                // verified_user
    {"square.and.arrow.up", Form::glyph, 0xe6b8},             // ios_share
    {"square.and.arrow.down", Form::glyph, 0xe171},           // save_alt
    {"lineweight", Form::glyph, 0xe91a},                      // line_weight
    {"textformat.size", Form::glyph, 0xe245},                 // format_size
    {"square.3.layers.3d.top.filled", Form::glyph, 0xe883},   // flip_to_front
    {"square.3.layers.3d.bottom.filled", Form::glyph, 0xe882},  // flip_to_back
    {"plus.square.on.square", Form::glyph, 0xe02e},           // library_add
    {"trash", Form::glyph, 0xe92e},                           // delete_outline
    {"rectangle.split.1x2", Form::glyph, 0xe947},             // horizontal_split
    {"rectangle.split.2x1", Form::glyph, 0xe949},             // vertical_split
    {"rotate.right", Form::glyph, 0xe41a},                    // rotate_right
    {"plus", Form::glyph, 0xe145},                            // add
    {"chevron.down", Form::glyph, 0xe5cf},                    // expand_more
    {"ellipsis", Form::glyph, 0xe5d3},                        // more_horiz
    {"square.on.square.squareshape.controlhandles", Form::glyph, 0xe25e},  // format_shapes
    {"person.and.background.dotted", Form::glyph, 0xe416},    // portrait
    {"star", Form::glyph, 0xe83a},                            // star_border
    {"sun.max", Form::glyph, 0xe430},                         // wb_sunny
    {"calendar", Form::glyph, 0xe935},                        // calendar_today
    {"rectangle.3.group", Form::glyph, 0xe8f1},               // view_quilt
    {"app.dashed", Form::shape, 0, Shape::dashedSquare},
    {"tag", Form::glyph, 0xe54e},                             // local_offer
    {"camera.viewfinder", Form::glyph, 0xe412},               // photo_camera
    {"square.grid.2x2", Form::glyph, 0xe9b0},                 // grid_view
    {"arrow.left.arrow.right.square", Form::glyph, 0xe915},   // compare_arrows
    {"info.circle", Form::glyph, 0xe88f},                     // info_outline
    {"magnifyingglass", Form::glyph, 0xe8b6},                 // search
    {"text.quote", Form::glyph, 0xe244},                      // format_quote
};

constexpr double kGrid = 24;
constexpr QPointF kCentre(12, 12);
constexpr double kDiscRadius = 10;
constexpr double kInnerScale = 0.6;

// The two parts of a symbol on the 24-unit square, y down.
struct Parts {
    QPainterPath body;
    QPainterPath inner;
    bool innerBehind = false;  // underlays lie behind the body
};

QPainterPath stroked(const QPainterPath& path, double width, Qt::PenCapStyle cap = Qt::RoundCap,
                     const QList<qreal>& dashes = {}) {
    QPainterPathStroker s;
    s.setWidth(width);
    s.setCapStyle(cap);
    s.setJoinStyle(Qt::RoundJoin);
    if (!dashes.isEmpty()) s.setDashPattern(dashes);
    return s.createStroke(path);
}

QPainterPath shapePath(Shape shape) {
    QPainterPath p;
    switch (shape) {
    case Shape::none:
        break;
    case Shape::cursorArrow: {
        // The classic pointer, tip at the top left.
        const QPointF pts[] = {{0, 0}, {0, 16.2}, {3.9, 12.6}, {6.6, 18.9}, {9.4, 17.7}, {6.7, 11.6}, {11.8, 11.6}};
        QPolygonF poly;
        for (QPointF q : pts) poly << QPointF(7 + q.x() * 0.95, 2.5 + q.y() * 0.95);
        p.addPolygon(poly);
        p.closeSubpath();
        break;
    }
    case Shape::diagonalLine: {
        QPainterPath line(QPointF(5, 19));
        line.lineTo(19, 5);
        p = stroked(line, 2);
        break;
    }
    case Shape::shiftArrow: {
        const QPointF pts[] = {{12, 3}, {21, 12.5}, {16, 12.5}, {16, 20.5}, {8, 20.5}, {8, 12.5}, {3, 12.5}};
        p.addPolygon(QPolygonF(std::begin(pts), std::end(pts)));
        p.closeSubpath();
        break;
    }
    case Shape::escapeKey: {
        // A ring open towards the top left with an arrow leaving through the gap.
        QPainterPath ring;
        const QRectF r(4.5, 4.5, 15, 15);
        ring.arcMoveTo(r, 105);
        ring.arcTo(r, 105, 300);
        p = stroked(ring, 2);
        QPainterPath shaft(QPointF(12, 12));
        shaft.lineTo(6.5, 6.5);
        p.addPath(stroked(shaft, 2));
        QPainterPath head;
        head.addPolygon(QPolygonF({QPointF(4, 4), QPointF(10.5, 4.6), QPointF(4.6, 10.5)}));
        head.closeSubpath();
        p.addPath(head);
        break;
    }
    case Shape::ibeam: {
        p.addRoundedRect(QRectF(7.5, 2.5, 9, 2), 1, 1);
        p.addRoundedRect(QRectF(7.5, 19.5, 9, 2), 1, 1);
        p.addRect(QRectF(11, 3.5, 2, 17));
        break;
    }
    case Shape::numberOne: {
        QPainterPath ring;
        ring.addEllipse(kCentre, 9, 9);
        p = stroked(ring, 2);
        QPainterPath digit;
        QFont f = Fonts::ui(100, QFont::DemiBold);
        digit.addText(0, 0, f, QStringLiteral("1"));
        const QRectF b = digit.boundingRect();
        if (b.height() > 0) {
            const double k = 9.5 / b.height();
            QTransform t;
            t.translate(kCentre.x(), kCentre.y());
            t.scale(k, k);
            t.translate(-b.center().x(), -b.center().y());
            p.addPath(t.map(digit));
        }
        break;
    }
    case Shape::eraser: {
        QPainterPath block;
        block.addRoundedRect(QRectF(-8.5, -4.5, 17, 9), 2, 2);
        QTransform t;
        t.translate(12.5, 10.5);
        t.rotate(-45);
        p = t.map(block);
        QPainterPath base(QPointF(4, 21));
        base.lineTo(20, 21);
        p.addPath(stroked(base, 1.6));
        break;
    }
    case Shape::dashedRect: {
        QPainterPath r;
        r.addRoundedRect(QRectF(3, 5, 18, 14), 2.5, 2.5);
        p = stroked(r, 2, Qt::FlatCap, {1.6, 1.2});
        break;
    }
    case Shape::dashedSquare: {
        QPainterPath r;
        r.addRoundedRect(QRectF(3, 3, 18, 18), 4.5, 4.5);
        p = stroked(r, 2, Qt::FlatCap, {1.6, 1.2});
        break;
    }
    case Shape::letterI: {
        p.addEllipse(QPointF(12, 7.4), 1.45, 1.45);
        p.addRoundedRect(QRectF(10.7, 10.2, 2.6, 7.8), 1.0, 1.0);
        break;
    }
    }
    p.setFillRule(Qt::WindingFill);
    return p;
}

// Glyph outlines of the symbol font at 24 pixels, so one unit is one pixel of
// the design square (the font's ascent is 24 and its descent 0).
class GlyphSource {
public:
    GlyphSource() {
        Fonts::registerAll();
        QFont f(Fonts::symbolFamily());
        f.setPixelSize(int(kGrid));
        f.setHintingPreference(QFont::PreferNoHinting);
        QRawFont raw = QRawFont::fromFont(f);
        if (raw.isValid() && raw.familyName() == Fonts::symbolFamily()) font_ = raw;
    }
    QPainterPath path(char16_t cp) const {
        if (!font_.isValid() || !font_.supportsCharacter(uint(cp))) return QPainterPath();
        const QList<quint32> g = font_.glyphIndexesForString(QString(QChar(cp)));
        if (g.isEmpty() || g.front() == 0) return QPainterPath();
        QPainterPath p = font_.pathForGlyph(g.front());
        p.translate(0, font_.ascent());  // baseline origin -> top-left origin
        return p;
    }

private:
    QRawFont font_;
};

Parts build(const Recipe& r, const GlyphSource& glyphs) {
    Parts parts;
    switch (r.form) {
    case Form::glyph:
        parts.body = glyphs.path(r.glyph);
        break;
    case Form::shape:
        parts.body = shapePath(r.shape);
        break;
    case Form::disc: {
        QPainterPath inner = r.glyph ? glyphs.path(r.glyph) : shapePath(r.shape);
        if (inner.isEmpty()) break;
        parts.body.addEllipse(kCentre, kDiscRadius, kDiscRadius);
        if (r.glyph) {  // glyphs shrink about the square's centre
            QTransform t;
            t.translate(kCentre.x(), kCentre.y());
            t.scale(kInnerScale, kInnerScale);
            t.translate(-kCentre.x(), -kCentre.y());
            inner = t.map(inner);
        }
        parts.inner = inner;
        break;
    }
    case Form::underlay:
        parts.body = glyphs.path(r.glyph);
        if (!parts.body.isEmpty()) parts.inner.addRect(r.patch);
        parts.innerBehind = true;
        break;
    }
    return parts;
}

// The table's symbols, built on first use and read-only afterwards.
const QHash<QString, Parts>& table() {
    static const QHash<QString, Parts> parts = [] {
        QHash<QString, Parts> h;
        const GlyphSource glyphs;
        for (const Recipe& r : kTable) {
            Parts p = build(r, glyphs);
            if (!p.body.isEmpty()) h.insert(QString::fromLatin1(r.name), p);
        }
        return h;
    }();
    return parts;
}

// Extra stroke, in design units, that makes a symbol look heavier than the
// font's single weight.
double weightStroke(QFont::Weight w) {
    if (w <= QFont::Normal) return 0;
    if (w <= QFont::Medium) return 0.25;
    if (w <= QFont::DemiBold) return 0.5;
    if (w <= QFont::Bold) return 0.75;
    if (w <= QFont::ExtraBold) return 1.0;
    return 1.25;
}

// Paints one part opaque into a layer so fill and weight stroke never blend
// twice, then the layer at the colour's alpha. `cut` is removed from the part.
void paintPart(QPainter& p, const QRectF& deviceBox, const QTransform& toDevice, const QPainterPath& part,
               const QPainterPath& cut, const QColor& color, double stroke) {
    if (part.isEmpty() || !color.isValid() || color.alpha() == 0) return;
    // Room for the weight stroke of glyphs that touch the design square's edge.
    const double scale = deviceBox.width() / kGrid;
    const int margin = 2 + int(std::ceil(stroke * scale));
    // Only the part that can show: a large symbol at a high magnification
    // would otherwise need a layer far larger than the screen.
    const QRectF grown = deviceBox.adjusted(-margin, -margin, margin, margin);
    const QRectF shown = grown & QRectF(PaintArea::visible(p));
    if (shown.isEmpty()) return;
    const QRect area = shown.toAlignedRect();
    QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
    if (layer.isNull()) return;
    layer.fill(Qt::transparent);
    {
        QPainter lp(&layer);
        lp.setRenderHint(QPainter::Antialiasing);
        lp.setTransform(toDevice * QTransform::fromTranslate(-area.x(), -area.y()));
        QColor opaque = color;
        opaque.setAlpha(255);
        auto fill = [&](const QPainterPath& path) {
            lp.fillPath(path, opaque);
            if (stroke > 0) lp.strokePath(path, QPen(opaque, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        };
        fill(part);
        if (!cut.isEmpty()) {
            lp.setCompositionMode(QPainter::CompositionMode_Clear);
            fill(cut);
        }
    }
    // The layer is in device pixels.
    const std::optional<QTransform> toPixels = PaintArea::toPixels(p);
    if (!toPixels) return;
    p.save();
    p.setWorldTransform(*toPixels);
    p.setOpacity(p.opacity() * color.alphaF());
    p.drawImage(QPointF(area.topLeft()), layer);
    p.restore();
}

}  // namespace

bool has(const QString& name) { return table().contains(name); }

QStringList names() {
    QStringList list = table().keys();
    list.sort();
    return list;
}

bool draw(QPainter& p, const QString& name, const QRectF& box, QFont::Weight weight, const QColor& primary,
          const QColor& secondary) {
    const auto it = table().constFind(name);
    if (it == table().constEnd() || !(box.width() > 0) || !(box.height() > 0) || !p.isActive()) return false;
    const Parts& parts = *it;

    const double side = std::min(box.width(), box.height());
    QTransform toBox;
    toBox.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    toBox.scale(side / kGrid, side / kGrid);
    const QTransform toDevice = toBox * p.deviceTransform();
    const QRectF deviceBox = toDevice.mapRect(QRectF(0, 0, kGrid, kGrid));
    const double stroke = weightStroke(weight);

    if (!secondary.isValid()) {
        // One colour: the inner part is cut out of the body; an underlay is
        // just the glyph's own cut-out.
        paintPart(p, deviceBox, toDevice, parts.body, parts.innerBehind ? QPainterPath() : parts.inner, primary,
                  stroke);
    } else if (parts.innerBehind) {
        paintPart(p, deviceBox, toDevice, parts.inner, QPainterPath(), primary, 0);
        paintPart(p, deviceBox, toDevice, parts.body, QPainterPath(), secondary, stroke);
    } else if (parts.inner.isEmpty()) {
        paintPart(p, deviceBox, toDevice, parts.body, QPainterPath(), primary, stroke);
    } else {
        paintPart(p, deviceBox, toDevice, parts.body, QPainterPath(), secondary, stroke);
        paintPart(p, deviceBox, toDevice, parts.inner, QPainterPath(), primary, stroke);
    }
    return true;
}

QImage image(const QString& name, double pointSize, QFont::Weight weight, const QColor& primary,
             const QColor& secondary, double devicePixelRatio) {
    if (!has(name) || !std::isfinite(pointSize) || !std::isfinite(devicePixelRatio) || devicePixelRatio <= 0)
        return QImage();
    const double pixels = pointSize * devicePixelRatio;
    if (!(pixels >= 1) || pixels > 16384) return QImage();
    const int px = int(std::ceil(pixels));
    QImage img(px, px, QImage::Format_RGBA8888_Premultiplied);
    if (img.isNull()) return img;
    img.fill(Qt::transparent);
    img.setDevicePixelRatio(devicePixelRatio);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p, name, QRectF(0, 0, px / devicePixelRatio, px / devicePixelRatio), weight, primary, secondary);
    return img;
}

}  // namespace pictova::Symbols

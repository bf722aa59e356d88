#include "editor/bars/StyleBar.h"

#include "editing/EditorModel.h"
#include "editor/controls/BarControls.h"
#include "editor/controls/ColorWell.h"
#include "editor/bars/OverflowButton.h"
#include "editor/controls/FineSlider.h"
#include "editor/controls/PopoverButton.h"
#include "editor/bars/QuickStyleChips.h"
#include "editor/controls/Segmented.h"
#include "model/MarkTraits.h"
#include "platform/Required.h"
#include "platform/Symbols.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>

#include <iterator>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWidgetItem>

#include <cmath>
#include <functional>

namespace pictova {

namespace {

using Kind = Annotation::Kind;

QLabel* symbolLabel(const QString& name, QWidget* parent) {
    auto* l = new QLabel(parent);
    QColor ink = parent->palette().color(QPalette::WindowText);
    ink.setAlphaF(0.6f);
    QImage img = Symbols::image(name, 16, QFont::Medium, ink, QColor(), parent->devicePixelRatioF());
    l->setPixmap(QPixmap::fromImage(img));
    l->setFixedSize(16, 16);
    return l;
}

QLabel* valueLabel(int width, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setFixedWidth(width);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return l;
}

// A row of a symbol, a 120-pixel slider and its value, for one style field.
QWidget* sliderGroup(const QString& symbol, FineSlider* slider, QLabel* value, QWidget* parent) {
    auto* group = new QWidget(parent);
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(symbolLabel(symbol, group));
    slider->setParent(group);
    slider->setFixedWidth(120);
    row->addWidget(slider);
    value->setParent(group);
    row->addWidget(value);
    return group;
}

}  // namespace

// ---- Swatch -----------------------------------------------------------------------------

Swatch::Swatch(const RGBA& color, QWidget* parent) : QAbstractButton(parent), color_(color) {
    setFixedSize(30, 30);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
}

void Swatch::setRinged(bool on) {
    if (ringed_ == on) return;
    ringed_ = on;
    update();
}

void Swatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c = QRectF(rect()).center();
    p.setPen(QPen(primaryColor(this, 0.25), 1));
    p.setBrush(color_.toQColor());
    p.drawEllipse(c, 9, 9);
    if (ringed_ || hasFocus()) {
        // The ring stands 3 outside the circle, so the layout never moves.
        QColor ring = accentColor(this);
        if (!ringed_) ring.setAlphaF(0.4f);
        p.setPen(QPen(ring, 2.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, 9 + 3 + 1.25, 9 + 3 + 1.25);
    }
}

// ---- StyleBar ---------------------------------------------------------------------------

std::optional<Annotation::Kind> StyleBar::editedKind(const EditorModel& model) {
    if (const std::optional<Annotation> mark = model.selected()) return mark->kind;
    return Tools::annotationKind(model.tool());
}

bool StyleBar::showsWidth(const EditorModel& model) {
    const std::optional<Kind> k = editedKind(model);
    return k && traitsOf(*k).lineWidth;
}

bool StyleBar::showsFont(const EditorModel& model) {
    const std::optional<Kind> k = editedKind(model);
    return k && traitsOf(*k).fontSize;
}

bool StyleBar::showsFill(const EditorModel& model) {
    const std::optional<Kind> k = editedKind(model);
    if (!k) return false;
    // The tool (Text or Callout) gives a new text mark its bubble; a placed one can change it.
    const MarkFill fill = traitsOf(*k).fill;
    return fill == MarkFill::shape || (fill == MarkFill::bubble && model.selected().has_value());
}

bool StyleBar::showsStampPicker(const EditorModel& model) {
    if (const std::optional<Annotation> mark = model.selected()) return mark->kind == Kind::stamp;
    return model.tool() == Tool::stamp;
}

QString StyleBar::wholeText(double value) { return QString::number(qint64(std::trunc(value))); }

StyleBar::StyleBar(EditorModel& model, const Panels& panels, QWidget* parent) : QWidget(parent), model_(model) {
    require(panels.stamps, "StyleBar", "panels.stamps");
    require(panels.effects, "StyleBar", "panels.effects");
    setObjectName(QStringLiteral("StyleBar"));
    setFixedHeight(34 + 4);
    auto* row = row_ = new QHBoxLayout(this);
    row->setContentsMargins(12, 2, 12, 2);
    row->setSpacing(14);

    stamp_ = panels.stamps(model, this);
    row->addWidget(stamp_);
    chips_ = new QuickStyleChips(model, this);
    row->addWidget(chips_);

    // Colours.
    auto* colours = colours_ = new QHBoxLayout;
    colours->setSpacing(5);
    // Names a screen reader speaks for the palette, in its order.
    static const char* const kColourNames[] = {"Red", "Orange", "Yellow", "Green", "Blue", "Purple", "Navy", "White"};
    for (const RGBA& c : RGBA::palette()) {
        auto* s = new Swatch(c, this);
        const qsizetype at = swatches_.size();
        if (at < qsizetype(std::size(kColourNames))) s->setAccessibleName(QString::fromLatin1(kColourNames[at]));
        connect(s, &QAbstractButton::clicked, this, [this, c] { model_.setStyle([c](Style& st) { st.color = c; }); });
        swatches_.append(s);
        colours->addWidget(s);
    }
    well_ = new ColorWell(true, this);
    well_->setToolTip(QStringLiteral("More colors"));
    well_->keepOneStep(model_);
    connect(well_, &ColorWell::delivered, this,
            [this](const QColor& c) { model_.setStyle([c](Style& st) { st.color = RGBA(c); }); });
    // Cancelling the panel puts the colour from before back, exactly.
    connect(well_, &ColorWell::panelOpened, this, [this] { colorBefore_ = model_.style().color; });
    connect(well_, &ColorWell::cancelled, this,
            [this] { model_.setStyle([c = colorBefore_](Style& st) { st.color = c; }); });
    colours->addWidget(well_);
    row->addLayout(colours);

    // Line width and font size.
    width_ = new FineSlider(1, 40, 3900);
    width_->setAccessibleName(QStringLiteral("Line width"));
    connect(width_, &FineSlider::delivered, this,
            [this](double v) { model_.setStyle([v](Style& st) { st.lineWidth = v; }); });
    widthValue_ = valueLabel(22, this);
    widthGroup_ = sliderGroup(QStringLiteral("lineweight"), width_, widthValue_, this);
    row->addWidget(widthGroup_);

    font_ = new FineSlider(10, 160, 1500);
    font_->setAccessibleName(QStringLiteral("Font size"));
    connect(font_, &FineSlider::delivered, this,
            [this](double v) { model_.setStyle([v](Style& st) { st.fontSize = v; }); });
    fontValue_ = valueLabel(28, this);
    fontGroup_ = sliderGroup(QStringLiteral("textformat.size"), font_, fontValue_, this);
    row->addWidget(fontGroup_);

    fill_ = new QCheckBox(QStringLiteral("Fill"), this);
    connect(fill_, &QCheckBox::clicked, this, [this](bool on) { model_.setStyle([on](Style& st) { st.filled = on; }); });
    row->addWidget(fill_);

    // Arrange.
    arrange_ = new QWidget(this);
    auto* arrange = new QHBoxLayout(arrange_);
    arrange->setContentsMargins(0, 0, 0, 0);
    arrange->setSpacing(2);
    arrangeDivider_ = new BarDivider(18, arrange_);
    arrange->addWidget(arrangeDivider_);
    arrange->addSpacing(10);
    auto command = [this, arrange](const QString& symbol, const QString& tip, void (EditorModel::*op)()) {
        auto* b = new BarButton(symbol, tip, arrange_);
        b->setToolTip(tip);
        b->setSymbolSize(16);
        // std::invoke rather than (model_.*op)(): GCC 12's -fsanitize=vptr
        // reads the wrong this for the latter in a lambda like this one.
        connect(b, &QAbstractButton::clicked, this, [this, op] { std::invoke(op, model_); });
        arrange->addWidget(b);
        return b;
    };
    front_ = command(QStringLiteral("square.3.layers.3d.top.filled"), QStringLiteral("Bring to front"), &EditorModel::bringToFront);
    back_ = command(QStringLiteral("square.3.layers.3d.bottom.filled"), QStringLiteral("Send to back"), &EditorModel::sendToBack);
    duplicate_ = command(QStringLiteral("plus.square.on.square"), QStringLiteral("Duplicate (Ctrl+D)"),
                         &EditorModel::duplicateSelection);
    delete_ = command(QStringLiteral("trash"), QStringLiteral("Delete"), &EditorModel::deleteSelection);
    row->addWidget(arrange_);

    // The cut-out tool's settings for the next cut.
    cutGroup_ = new QWidget(this);
    auto* cut = new QHBoxLayout(cutGroup_);
    cut->setContentsMargins(0, 0, 0, 0);
    cut->setSpacing(8);
    cutDirection_ = new Segmented(cutGroup_);
    cutDirection_->setAccessibleName(QStringLiteral("Remove"));
    cutDirection_->setToolTip(QStringLiteral("Remove rows (horizontal) or columns (vertical)"));
    cutDirection_->addSegment(QStringLiteral("Horizontal strip"), QStringLiteral("rectangle.split.1x2"));
    cutDirection_->addSegment(QStringLiteral("Vertical strip"), QStringLiteral("rectangle.split.2x1"));
    connect(cutDirection_, &Segmented::chosen, this, [this](int i) { model_.view().setCutVertical(i == 1); });
    cut->addWidget(cutDirection_);
    cut->addWidget(new QLabel(QStringLiteral("Edge"), cutGroup_));
    cutEdge_ = new QComboBox(cutGroup_);
    cutEdge_->addItem(QStringLiteral("Seamless"), int(Cut::Edge::none));
    cutEdge_->addItem(QStringLiteral("Line"), int(Cut::Edge::line));
    cutEdge_->addItem(QStringLiteral("Zigzag"), int(Cut::Edge::zigzag));
    cutEdge_->setAccessibleName(QStringLiteral("Edge"));
    connect(cutEdge_, &QComboBox::activated, this,
            [this](int i) { model_.view().setCutEdge(Cut::Edge(cutEdge_->itemData(i).toInt())); });
    cut->addWidget(cutEdge_);
    row->addWidget(cutGroup_);

    // A click on a control of the bar leaves the keyboard with the canvas, so
    // letters keep choosing tools and arrows keep nudging the selection; Tab
    // still reaches every control.
    for (QWidget* w : {static_cast<QWidget*>(width_), static_cast<QWidget*>(font_), static_cast<QWidget*>(fill_),
                       static_cast<QWidget*>(cutEdge_)})
        w->setFocusPolicy(Qt::TabFocus);

    row->addStretch(1);
    stretch_ = row->itemAt(row->count() - 1);

    rotate_ = new BarButton(QStringLiteral("rotate.right"), QStringLiteral("Rotate"), this);
    rotate_->setTitleShown(true);
    rotate_->setChevron(true);
    rotate_->setToolTip(QStringLiteral("Rotate or flip the picture"));
    rotateMenu_ = new QMenu(this);
    auto orientItem = [this](const QString& title, int turns, bool flip) {
        rotateMenu_->addAction(title, this, [this, title, turns, flip] {
            Orientation step;
            step.turns = turns;
            step.flipped = flip;
            model_.orient(step, title);
        });
    };
    orientItem(QStringLiteral("Rotate Right"), 1, false);
    orientItem(QStringLiteral("Rotate Left"), 3, false);
    rotateMenu_->addSeparator();
    orientItem(QStringLiteral("Flip Horizontally"), 0, true);
    orientItem(QStringLiteral("Flip Vertically"), 2, true);
    connect(rotate_, &QAbstractButton::clicked, this,
            [this] { rotateMenu_->popup(rotate_->mapToGlobal(QPoint(0, rotate_->height() + 2))); });
    row->addWidget(rotate_);

    resetCrop_ = new BarButton(QString(), QStringLiteral("Reset Crop"), this);
    resetCrop_->setTitleShown(true);
    connect(resetCrop_, &QAbstractButton::clicked, this, [this] {
        model_.resetCrop();
    });
    row->addWidget(resetCrop_);

    effects_ = panels.effects(model, this);
    row->addWidget(effects_);
    more_ = new OverflowButton(this);
    row->addWidget(more_);
    more_->hide();

    // The row from left to right, and the groups that go to the More panel
    // when the row is too narrow for them, first to go first: from the end
    // of the row backwards. The colours stay, and so do the stamp picker and
    // Effects, which open panels of their own.
    slots_ = {{stamp_, nullptr},     {chips_, nullptr},    {nullptr, colours_}, {widthGroup_, nullptr},
              {fontGroup_, nullptr}, {fill_, nullptr},     {arrange_, nullptr}, {cutGroup_, nullptr},
              {nullptr, stretch_},   {rotate_, nullptr},   {resetCrop_, nullptr}, {effects_, nullptr},
              {more_, nullptr}};
    collapsing_ = {resetCrop_, rotate_, cutGroup_, arrange_, fill_, fontGroup_, widthGroup_, chips_};

    for (auto signal : {&EditorModel::toolChanged, &EditorModel::styleChanged, &EditorModel::selectionChanged,
                        &EditorModel::docChanged, &EditorModel::quickStylesChanged})
        connect(&model_, signal, this, &StyleBar::sync);
    for (auto signal : {&EditorViewState::cutVerticalChanged, &EditorViewState::cutEdgeChanged})
        connect(&model_.view(), signal, this, &StyleBar::sync);
    sync();
}

StyleBar::~StyleBar() {
    // The shelf comes back from an open panel before the groups on it go.
    more_->closePopover();
}

void StyleBar::sync() {
    const Style& style = model_.style();
    stamp_->setVisible(showsStampPicker(model_));
    for (Swatch* s : swatches_) s->setRinged(s->color() == style.color);
    well_->setColor(style.color.toQColor());

    widthGroup_->setVisible(showsWidth(model_));
    width_->setDoubleValue(style.lineWidth);
    widthValue_->setText(wholeText(style.lineWidth));
    fontGroup_->setVisible(showsFont(model_));
    font_->setDoubleValue(style.fontSize);
    fontValue_->setText(wholeText(style.fontSize));
    fill_->setVisible(showsFill(model_));
    fill_->setChecked(style.filled);

    arrange_->setVisible(model_.selection().has_value());
    cutGroup_->setVisible(model_.tool() == Tool::cutout);
    cutDirection_->setCurrent(model_.view().cutVertical() ? 1 : 0);
    cutEdge_->setCurrentIndex(cutEdge_->findData(int(model_.view().cutEdge())));
    resetCrop_->setVisible(model_.doc().crop.has_value());
    fitRow();
}

QList<QWidget*> StyleBar::shelved() const {
    QList<QWidget*> out;
    for (const Slot& s : slots_)
        if (s.widget && s.widget->parentWidget() == more_->shelf()) out.append(s.widget);
    return out;
}

int StyleBar::rowWidth(const QList<QWidget*>& shelved) const {
    // As the row lays itself out: the hints of the items that show, with the
    // spacing between them (the stretch counts for nothing) and the margins.
    int width = 0, items = 0;
    for (const Slot& s : slots_) {
        int hint = -1;
        if (s.item == colours_) hint = colours_->sizeHint().width();
        else if (s.widget == more_) hint = shelved.isEmpty() ? -1 : more_->sizeHint().width();
        else if (s.widget && !s.widget->isHidden() && !shelved.contains(s.widget))
            hint = QWidgetItem(s.widget).sizeHint().width();
        if (hint < 0) continue;
        width += hint;
        ++items;
    }
    const QMargins m = row_->contentsMargins();
    return m.left() + width + std::max(0, items - 1) * row_->spacing() + m.right();
}

QSize StyleBar::minimumSizeHint() const {
    // Everything that can wait in the More panel does.
    QList<QWidget*> all;
    for (QWidget* g : collapsing_)
        if (!g->isHidden()) all.append(g);
    return QSize(rowWidth(all), height());
}

int StyleBar::widestWidth() {
    // The line width and the font size never show together, nor the Fill
    // box and the stamp picker: both depend on the one edited kind. Of each
    // pair the wider counts; every other group shows.
    const QList<QWidget*> groups{widthGroup_, fontGroup_, fill_, stamp_, chips_, arrange_, cutGroup_, resetCrop_};
    QList<bool> wasShown;
    for (QWidget* g : groups) wasShown.append(!g->isHidden());
    fitting_ = true;
    for (QWidget* g : groups) g->setVisible(true);
    auto narrower = [](QWidget* a, QWidget* b) {
        return QWidgetItem(a).sizeHint().width() < QWidgetItem(b).sizeHint().width() ? a : b;
    };
    narrower(widthGroup_, fontGroup_)->setVisible(false);
    narrower(fill_, stamp_)->setVisible(false);
    // The chips row as long as the longest list of any tool makes it.
    const int width = rowWidth({}) + chips_->widestWidth() - QWidgetItem(chips_).sizeHint().width();
    for (qsizetype i = 0; i < groups.size(); ++i) groups[i]->setVisible(wasShown[i]);
    fitting_ = false;
    fitRow();
    return width;
}

void StyleBar::fitRow() {
    if (fitting_) return;
    fitting_ = true;
    // What shows in the row, and what waits in the More panel: the groups go,
    // in their order, until the rest fits.
    QList<QWidget*> off;
    for (QWidget* g : collapsing_) {
        if (rowWidth(off) <= width()) break;
        if (!g->isHidden()) off.append(g);
    }
    const QList<QWidget*> before = shelved();
    bool moved = false;
    for (qsizetype i = 0; i < slots_.size(); ++i) {
        QWidget* w = slots_[i].widget;
        if (!w || !collapsing_.contains(w)) continue;
        const bool toShelf = off.contains(w);
        if (toShelf == before.contains(w)) continue;
        const bool wanted = !w->isHidden();
        moved = true;
        QBoxLayout* from = toShelf ? static_cast<QBoxLayout*>(row_) : more_->shelfLayout();
        QBoxLayout* to = toShelf ? more_->shelfLayout() : static_cast<QBoxLayout*>(row_);
        from->removeWidget(w);
        // Before the first later item already there, so that both keep the row's order.
        int at = to->count();
        for (qsizetype j = i + 1; j < slots_.size(); ++j) {
            const int k = slots_[j].widget ? to->indexOf(slots_[j].widget) : to->indexOf(slots_[j].item);
            if (k >= 0) {
                at = k;
                break;
            }
        }
        if (toShelf) to->insertWidget(at, w, 0, Qt::AlignLeft);
        else to->insertWidget(at, w);
        // Moving hides a widget; it shows again where its condition holds.
        w->setVisible(wanted);
    }
    // The dividers that end or start a group belong to the row.
    arrangeDivider_->setVisible(arrange_->parentWidget() == this);
    if (BarDivider* d = chips_->findChild<BarDivider*>(QString(), Qt::FindDirectChildrenOnly))
        d->setVisible(chips_->parentWidget() == this);
    bool anyShelved = false;
    for (QWidget* w : shelved()) anyShelved = anyShelved || !w->isHidden();
    more_->setVisible(anyShelved);
    if (moved || !anyShelved) more_->refit(anyShelved);
    fitting_ = false;
}

void StyleBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitRow();
}

bool StyleBar::event(QEvent* event) {
    // A group changed its size (the quick styles came or went).
    if (event->type() == QEvent::LayoutRequest) fitRow();
    return QWidget::event(event);
}

void StyleBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
}

}  // namespace pictova

/*
 * Builds the browser window's contents and joins them: toolbar and grid on one side, the sidebar
 * on the other, with one shared browser object holding filter, search and selection. Widgets
 * report to that object or to this view through signals, and its signals in turn refresh the
 * buttons, the search field and the on-screen messages. The template sheet and the tag prompt are
 * made on demand and tracked by guarded pointers, so a second request while one exists does
 * nothing. The browser must exist before the widgets that use it, and the toolbar is built before
 * the grid.
 */
#include "library/LibraryView.h"

#include "core/AppMode.h"
#include "core/Library.h"
#include "library/LibraryGridModel.h"
#include "library/LibraryGridView.h"
#include "library/LibrarySidebar.h"
#include "library/TagPrompt.h"
#include "library/TemplatePicker.h"
#include "library/ThumbnailLoader.h"
#include "platform/Fonts.h"
#include "platform/widgets/HUD.h"
#include "platform/Symbols.h"

#include <QAction>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace pictova {

namespace {

// The colours and the pixel ratio are drawn into the pixmaps here, so an icon made earlier does
// not follow a later change of palette or screen. The disabled picture is the same symbol at 30%
// opacity.
QIcon symbolIcon(const QString& name, const QPalette& palette, double ratio) {
    QIcon icon;
    QColor normal = palette.color(QPalette::Text);
    QColor disabled = normal;
    disabled.setAlphaF(0.3);
    icon.addPixmap(QPixmap::fromImage(Symbols::image(name, 16, QFont::Normal, normal, QColor(), ratio)),
                   QIcon::Normal);
    icon.addPixmap(QPixmap::fromImage(Symbols::image(name, 16, QFont::Normal, disabled, QColor(), ratio)),
                   QIcon::Disabled);
    return icon;
}

// The selectors match the object names set in makeToolbar(). On focus the search border grows from
// 1 to 2 pixels and each padding shrinks by 1, so the text does not move: on the left, 1 + 4
// becomes 2 + 3.
const char* kToolbarStyle = R"(
QLineEdit#librarySearch {
  border: 1px solid rgba(0, 0, 0, 38); border-radius: 7px; padding: 3px 8px 3px 4px;
  background: palette(base); selection-background-color: palette(highlight);
}
QLineEdit#librarySearch:focus { border: 2px solid palette(highlight); padding: 2px 7px 2px 3px; }
QToolButton#libraryButton {
  border: 1px solid rgba(0, 0, 0, 30); border-radius: 6px; padding: 3px 10px 3px 8px;
  background: palette(base);
}
QToolButton#libraryButton:hover { background: rgba(0, 0, 0, 10); }
QToolButton#libraryButton:pressed { background: rgba(0, 0, 0, 22); }
QToolButton#libraryButton:disabled { color: rgba(0, 0, 0, 80); background: transparent; }
)";

}  // namespace

LibraryView::LibraryView(Library& library, QWidget* parent) : QWidget(parent) {
    browser_ = new LibraryBrowser(library, this);
    loader_ = new ThumbnailLoader(library, this);
    model_ = new LibraryGridModel(*browser_, this);
    setFont(Fonts::ui(13));

    sidebar_ = new LibrarySidebar(*browser_, this);
    auto* detail = new QWidget(this);
    auto* detailColumn = new QVBoxLayout(detail);
    detailColumn->setContentsMargins(0, 0, 0, 0);
    detailColumn->setSpacing(0);
    // This runs while grid_ is still null, so nothing in makeToolbar() may reach setThumbSize().
    detailColumn->addWidget(makeToolbar());
    auto* line = new QFrame(detail);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setStyleSheet(QStringLiteral("color: rgba(0, 0, 0, 26);"));
    detailColumn->addWidget(line);
    grid_ = new LibraryGridView(*browser_, *model_, *loader_, detail);
    grid_->setThumbSize(kDefaultThumbSize);
    detailColumn->addWidget(grid_, 1);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (AppMode::docs()) {
        // Documentation pictures need the same sidebar every time.
        sidebar_->setFixedWidth(LibrarySidebar::kIdealWidth);
        // Stands in for the splitter handle, which this fixed layout does not have.
        auto* divider = new QFrame(this);
        divider->setFrameShape(QFrame::VLine);
        divider->setFrameShadow(QFrame::Plain);
        divider->setStyleSheet(QStringLiteral("color: rgba(0, 0, 0, 26);"));
        row->addWidget(sidebar_);
        row->addWidget(divider);
        row->addWidget(detail, 1);
    } else {
        auto* split = new QSplitter(Qt::Horizontal, this);
        split->setChildrenCollapsible(false);
        split->setHandleWidth(1);
        split->setStyleSheet(QStringLiteral("QSplitter::handle { background: rgba(0, 0, 0, 26); }"));
        split->addWidget(sidebar_);
        split->addWidget(detail);
        split->setStretchFactor(0, 0);
        split->setStretchFactor(1, 1);
        // The sidebar starts at 210 and the large second number simply gives the detail side the
        // rest. With stretch 0 against 1, resizing the window changes the detail side, while
        // dragging the handle can still resize the sidebar down to its minimum width.
        split->setSizes({LibrarySidebar::kIdealWidth, 10000});
        row->addWidget(split);
    }

    connect(grid_, &LibraryGridView::openRequested, this, &LibraryView::editorRequested);
    connect(grid_, &LibraryGridView::menuRequested, this, [this](const CaptureDoc& doc, const QPoint& at) {
        // popup() returns at once, so the menu has to outlive this handler; it deletes itself when
        // closed.
        QMenu* m = menu(doc);
        m->setAttribute(Qt::WA_DeleteOnClose);
        m->popup(at);
    });
    connect(browser_, &LibraryBrowser::selectionChanged, this, &LibraryView::syncButtons);
    connect(browser_, &LibraryBrowser::messageShown, this,
            [](const QString& text, const QString& symbol) { HUD::show(text, symbol, 1.4); });
    connect(browser_, &LibraryBrowser::searchChanged, this, [this] {
        // While the user types, the field already holds the browser's text. Setting it again would
        // move the cursor to the end, which would disturb an edit in the middle of the text.
        if (search_->text() != browser_->search()) search_->setText(browser_->search());
    });
    // New buttons start enabled, so the state for the initial selection has to be set once by
    // hand.
    syncButtons();
}

LibraryView::~LibraryView() = default;

Library& LibraryView::library() const { return browser_->library(); }

QWidget* LibraryView::makeToolbar() {
    auto* bar = new QWidget(this);
    bar->setStyleSheet(QString::fromLatin1(kToolbarStyle));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 10, 14, 10);
    row->setSpacing(10);
    const double ratio = devicePixelRatioF();

    search_ = new QLineEdit(bar);
    search_->setObjectName(QStringLiteral("librarySearch"));
    search_->setPlaceholderText(QStringLiteral("Search apps, tags and text in pictures"));
    search_->setClearButtonEnabled(true);
    search_->setFont(Fonts::ui(13));
    search_->setMinimumWidth(200);
    search_->setMaximumWidth(420);
    search_->setMinimumHeight(30);
    QColor muted = palette().color(QPalette::Text);
    muted.setAlphaF(0.5);
    search_->addAction(QIcon(QPixmap::fromImage(
                           Symbols::image(QStringLiteral("magnifyingglass"), 16, QFont::Normal, muted, QColor(), ratio))),
                       QLineEdit::LeadingPosition);
    connect(search_, &QLineEdit::textChanged, browser_, &LibraryBrowser::setSearch);
    // The field takes spare width up to its maximum of 420; beyond that the stretch after it fills
    // the gap and keeps the slider and buttons at the right.
    row->addWidget(search_, 1);
    row->addStretch(0);

    slider_ = new QSlider(Qt::Horizontal, bar);
    slider_->setRange(120, 360);
    // The value is set before the signal is connected, since the handler uses the grid, which does
    // not exist yet.
    slider_->setValue(int(kDefaultThumbSize));
    slider_->setFixedWidth(kSliderWidth);
    slider_->setToolTip(QStringLiteral("Thumbnail size"));
    connect(slider_, &QSlider::valueChanged, this, [this](int v) { setThumbSize(v); });
    row->addWidget(slider_);

    auto button = [&](const QString& text, const QString& symbol, const QString& help) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QStringLiteral("libraryButton"));
        b->setText(text);
        b->setIcon(symbolIcon(symbol, palette(), ratio));
        b->setIconSize(QSize(16, 16));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setToolTip(help);
        b->setFont(Fonts::ui(13));
        b->setMinimumHeight(30);
        b->setCursor(Qt::PointingHandCursor);
        row->addWidget(b);
        return b;
    };
    templateButton_ = button(QStringLiteral("New from template"), QStringLiteral("rectangle.3.group"),
                             QStringLiteral("Combine the selected captures with a template"));
    deleteButton_ = button(QStringLiteral("Delete"), QStringLiteral("trash"), QStringLiteral("Move to Trash"));
    connect(templateButton_, &QToolButton::clicked, this, [this] { setTemplateSheet(true); });
    connect(deleteButton_, &QToolButton::clicked, this, &LibraryView::deleteSelection);
    return bar;
}

void LibraryView::syncButtons() {
    const bool any = !browser_->selection().isEmpty();
    templateButton_->setEnabled(any);
    deleteButton_->setEnabled(any);
}

double LibraryView::thumbSize() const { return grid_->thumbSize(); }

void LibraryView::setThumbSize(double size) {
    grid_->setThumbSize(size);
    // Slider and grid update each other, and this comparison ends the loop. If code asks for 240
    // and the grid takes it, a slider at 200 moves to 240 and calls back with 240; the two then
    // agree and nothing more is sent.
    if (slider_->value() != int(grid_->thumbSize())) slider_->setValue(int(grid_->thumbSize()));
}

void LibraryView::setTemplateSheet(bool shown) {
    if (!shown) {
        if (sheet_) {
            sheet_->hide();
            // The request to close can come from the picker's own callback, so the dialog is
            // deleted later rather than under running code. Clearing the pointer now makes
            // templateSheet() false at once and lets a new sheet open before the old one is gone.
            sheet_->deleteLater();
            sheet_.clear();
        }
        return;
    }
    if (sheet_) return;
    auto* dialog = new QDialog(this);
    dialog->setWindowTitle(QStringLiteral("New from template"));
    dialog->setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    QPointer<LibraryView> self(this);
    // The picker gets the selection as it is at this moment; later changes to the selection do not
    // reach an open sheet. The guarded pointer makes the callback do nothing once the view is
    // gone.
    auto* picker = new TemplatePicker(library(), orderedSelection(), [self] {
        if (self) self->setTemplateSheet(false);
    }, dialog);
    connect(picker, &TemplatePicker::templateMade, this, &LibraryView::editorRequested);
    layout->addWidget(picker);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Escape and the window's close button cancel.
    connect(dialog, &QDialog::rejected, picker, &TemplatePicker::cancel);
    sheet_ = dialog;
    dialog->open();
}

TemplatePicker* LibraryView::templatePicker() const {
    return sheet_ ? sheet_->findChild<TemplatePicker*>() : nullptr;
}

void LibraryView::setTagPrompt(bool shown) {
    if (!shown) {
        // The pointer is not cleared here: it becomes null when the dialog is destroyed, and until
        // then tagPrompt() stays true and a new prompt is not opened.
        if (prompt_) prompt_->close();
        return;
    }
    if (prompt_) return;
    QPointer<LibraryView> self(this);
    auto* prompt = new TagPrompt(
        newTag_,
        [self](const QString& text) {
            if (!self) return;
            self->newTag_ = text;
            self->addTag();
        },
        [self] {
            if (self) self->cancelTag();
        },
        this);
    // Each edit is copied into newTag_, so an unfinished tag is there to fill the next prompt.
    prompt->edited = [self](const QString& text) {
        if (self) self->newTag_ = text;
    };
    prompt_ = prompt;
    prompt->open();
}

void LibraryView::addTag() {
    // When the browser adds nothing, the text is kept for another try.
    if (!browser_->addTagToSelection(newTag_)) return;
    newTag_.clear();
}

void LibraryView::cancelTag() { newTag_.clear(); }

void LibraryView::deleteSelection() {
    // The captures go to the Trash before the selection is cleared; the other way round the list
    // would be empty.
    browser_->trash(browser_->selection().toList());
    browser_->clearSelection();
}

}  // namespace pictova

#pragma once
// The library browser: the sidebar of filters beside a searchable grid of
// capture cells with its toolbar (thumbnail size, New from template, Delete),
// the "Add tag" prompt, the "New from template" sheet and each cell's context
// menu. It keeps its state (filter, search, selection, thumbnail size, the
// unfinished tag) for as long as it lives, and changes captures only through
// the library. Main thread only.

#include "library/LibraryBrowser.h"
#include "library/TagPrompt.h"

#include <QPointer>
#include <QWidget>

class QDialog;
class QLineEdit;
class QMenu;
class QSlider;
class QToolButton;

namespace pictova {

class Library;
class LibraryGridModel;
class LibraryGridView;
class LibrarySidebar;
class TagPrompt;
class TemplatePicker;
class ThumbnailLoader;

class LibraryView : public QWidget {
    Q_OBJECT

public:
    static constexpr double kDefaultThumbSize = 200;
    static constexpr int kSliderWidth = 110;

    explicit LibraryView(Library& library, QWidget* parent = nullptr);
    ~LibraryView() override;

    Library& library() const;
    LibraryBrowser& browser() const { return *browser_; }

    QList<CaptureDoc> shown() const { return browser_->shown(); }
    void tap(const QUuid& id, Qt::KeyboardModifiers modifiers) { browser_->tap(id, modifiers); }
    QList<QUuid> orderedSelection() const { return browser_->orderedSelection(); }
    QList<QUuid> orderedIDs(const QSet<QUuid>& ids) const { return browser_->orderedIDs(ids); }

    double thumbSize() const;
    void setThumbSize(double size);

    // The "New from template" sheet over the browser, with the selection
    // oldest first.
    bool templateSheet() const { return !sheet_.isNull(); }
    void setTemplateSheet(bool shown);
    TemplatePicker* templatePicker() const;

    // The "Add tag" prompt and its text, kept between prompts until a tag is
    // added or the prompt is cancelled.
    bool tagPrompt() const { return !prompt_.isNull(); }
    void setTagPrompt(bool shown);
    TagPrompt* tagPromptDialog() const { return prompt_.data(); }
    const QString& newTag() const { return newTag_; }
    void setNewTag(const QString& text) { newTag_ = text; }
    // The prompt's Add: tags every selected capture with the trimmed text,
    // then empties the text; a text of spaces and tabs changes nothing.
    void addTag();
    // The prompt's Cancel: empties the text.
    void cancelTag();

    // The toolbar's Delete: moves the selected captures to the Trash.
    void deleteSelection();

    // The context menu of a cell (a new menu for the caller to show and
    // delete), acting on the clicked capture or on the whole selection when
    // the selection holds it.
    QMenu* menu(const CaptureDoc& clicked);

    // Context-menu actions on one capture.
    void copyPicture(const QUuid& id);
    void copyText(const QUuid& id);
    void showInFiles(const QUuid& id);

    LibrarySidebar* sidebar() const { return sidebar_; }
    LibraryGridView* grid() const { return grid_; }
    LibraryGridModel* gridModel() const { return model_; }
    ThumbnailLoader* thumbnails() const { return loader_; }
    QLineEdit* searchField() const { return search_; }
    QSlider* sizeSlider() const { return slider_; }
    QToolButton* templateButton() const { return templateButton_; }
    QToolButton* deleteButton() const { return deleteButton_; }

Q_SIGNALS:
    // A document is to be shown in its editor (opened from a cell, its menu
    // or made from a template).
    void editorRequested(const QUuid& id);
    // The text recognised by "Copy Text in Picture"; empty when none was found.
    void textRecognised(const QString& text);

private:
    QWidget* makeToolbar();
    void syncButtons();

    LibraryBrowser* browser_ = nullptr;
    ThumbnailLoader* loader_ = nullptr;
    LibraryGridModel* model_ = nullptr;
    LibrarySidebar* sidebar_ = nullptr;
    LibraryGridView* grid_ = nullptr;
    QLineEdit* search_ = nullptr;
    QSlider* slider_ = nullptr;
    QToolButton* templateButton_ = nullptr;
    QToolButton* deleteButton_ = nullptr;
    QPointer<QDialog> sheet_;
    QPointer<TagPrompt> prompt_;
    QString newTag_;
};

}  // namespace pictova

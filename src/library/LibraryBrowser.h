#pragma once
// The state of the library browser and the rules over it: which captures are
// shown for the sidebar filter and the search text, how a click changes the
// selection, in which order several captures are processed, and the actions
// that change captures. No widgets: the browser view reads it and calls it.
// Main thread only, like the library.

#include "library/LibraryFilter.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

namespace pictova {

class Library;

// A set of capture ids that iterates in the order its members were added.
// The first member is the anchor of a Shift-click.
class SelectionSet {
public:
    bool contains(const QUuid& id) const { return members_.contains(id); }
    bool isEmpty() const { return order_.isEmpty(); }
    qsizetype size() const { return order_.size(); }
    // False when the id was already a member.
    bool insert(const QUuid& id);
    bool remove(const QUuid& id);
    void clear();
    // Exactly these ids, in this order, each once.
    void assign(const QList<QUuid>& ids);
    std::optional<QUuid> first() const;
    const QList<QUuid>& toList() const { return order_; }
    QSet<QUuid> toSet() const { return members_; }
    bool operator==(const SelectionSet& o) const { return order_ == o.order_; }

private:
    QList<QUuid> order_;
    QSet<QUuid> members_;
};

class LibraryBrowser : public QObject {
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    explicit LibraryBrowser(Library& library, QObject* parent = nullptr);
    ~LibraryBrowser() override;

    Library& library() const { return library_; }

    const LibraryFilter& filter() const { return filter_; }
    void setFilter(const LibraryFilter& filter);
    const QString& search() const { return search_; }
    void setSearch(const QString& text);
    const SelectionSet& selection() const { return selection_; }
    void setSelection(const QList<QUuid>& ids);
    void clearSelection();

    // The time filters read; the system clock unless a test sets another.
    void setClock(Clock clock);
    QDateTime now() const;

    // The search text made into the query: lower-cased, then trimmed of
    // spaces and tabs (not line breaks) at both ends.
    static QString query(const QString& search);
    // The text without spaces and tabs at either end; line breaks stay.
    static QString trimBlanks(const QString& text);
    // Whether the lower-cased application, title, any tag, the recognised
    // text, the description or the text of any mark holds the query.
    bool matches(const CaptureDoc& doc, const QString& query) const;

    // The captures that pass the filter and match the search, newest first.
    // Worked out afresh at every call.
    QList<CaptureDoc> shown() const;

    // One click on a capture: with Ctrl it is added to or taken out of the
    // selection (Ctrl wins over Shift); with Shift every shown capture between
    // the anchor and it is added; otherwise it becomes the only one selected.
    // A Shift-click whose anchor or capture is not shown counts as a plain one.
    void tap(const QUuid& id, Qt::KeyboardModifiers modifiers);

    // These ids oldest first; ids no longer in the library are left out.
    QList<QUuid> orderedIDs(const QSet<QUuid>& ids) const;
    QList<QUuid> orderedSelection() const { return orderedIDs(selection_.toSet()); }

    // What the context menu of a capture acts on: the whole selection when it
    // holds the capture, else the capture alone; in the selection's order.
    QList<QUuid> targets(const QUuid& clicked) const;

    // Moves the captures to the Trash and takes them out of the selection.
    // Those that can't be moved stay listed and selected, and a message
    // names them.
    void trash(const QList<QUuid>& ids);
    // Sets the favourite flag of every capture that still exists.
    void setFavorite(const QList<QUuid>& ids, bool favorite);
    // Adds the tag, trimmed of spaces and tabs, to every selected capture that
    // still exists and lacks it, and saves every one of them. False (nothing
    // changed) when the trimmed tag is empty.
    bool addTagToSelection(const QString& tag);
    // Removes every copy of the tag from the capture, when it still exists.
    void removeTag(const QUuid& id, const QString& tag);
    // The finished picture of a stored capture; nothing when the record or
    // the stored picture is gone.
    std::optional<QImage> finishedPicture(const QUuid& id) const;
    // The finished pictures of these captures oldest first, leaving out those
    // that give none.
    QList<QImage> finishedPictures(const QList<QUuid>& ids) const;
    // Where the captured picture of a capture is stored.
    QString storedPicturePath(const QUuid& id) const;

Q_SIGNALS:
    void filterChanged();
    void searchChanged();
    void selectionChanged();
    // The result of shown() may have changed: the library, the filter or the
    // search did.
    void shownChanged();
    // A message for the user about an action of the browser.
    void messageShown(const QString& text, const QString& symbol);

private:
    // The lower-cased texts of one capture, kept while the capture's own
    // texts are the very same strings (shared, so unchanged).
    struct SearchEntry {
        QString app, title, text;
        std::optional<QString> altText;
        QStringList tags;
        QList<Annotation> annotations;
        QStringList lowered;
        bool fresh(const CaptureDoc& doc) const;
    };
    const SearchEntry& searchEntry(const CaptureDoc& doc) const;
    void pruneSearchIndex();

    Library& library_;
    LibraryFilter filter_;
    QString search_;
    SelectionSet selection_;
    Clock clock_;
    mutable QHash<QUuid, SearchEntry> searchIndex_;
};

}  // namespace pictova

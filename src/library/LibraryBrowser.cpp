/*
 * Narrows the library's captures by the filter and then the search, and keeps an ordered selection
 * over them. Setters store the new state before they emit, so a listener that calls shown() from a
 * signal reads the new values. Matching goes through a cache of lower-cased texts that is filled
 * on demand from const methods and trimmed when the library changes. Actions on captures fetch a
 * copy from the library, alter it and save it back.
 */
#include "library/LibraryBrowser.h"

#include "core/Library.h"

#include <QDir>

#include <algorithm>

namespace pictova {

// The set answers membership and the list keeps the order; both must change together, since
// operator== looks at the list alone.
bool SelectionSet::insert(const QUuid& id) {
    if (members_.contains(id)) return false;
    members_.insert(id);
    order_.append(id);
    return true;
}

bool SelectionSet::remove(const QUuid& id) {
    if (!members_.remove(id)) return false;
    // Taking out the first member makes the next oldest one the anchor.
    order_.removeOne(id);
    return true;
}

void SelectionSet::clear() {
    order_.clear();
    members_.clear();
}

// The argument must not be this set's own toList(), which clear() would empty before it is read.
void SelectionSet::assign(const QList<QUuid>& ids) {
    clear();
    for (const QUuid& id : ids) insert(id);
}

std::optional<QUuid> SelectionSet::first() const {
    if (order_.isEmpty()) return std::nullopt;
    return order_.first();
}

LibraryBrowser::LibraryBrowser(Library& library, QObject* parent) : QObject(parent), library_(library) {
    connect(&library_, &Library::docsChanged, this, [this] {
        pruneSearchIndex();
        Q_EMIT shownChanged();
    });
}

LibraryBrowser::~LibraryBrowser() = default;

void LibraryBrowser::setFilter(const LibraryFilter& filter) {
    if (filter_ == filter) return;
    filter_ = filter;
    Q_EMIT filterChanged();
    Q_EMIT shownChanged();
}

void LibraryBrowser::setSearch(const QString& text) {
    if (search_ == text) return;
    // Compared before search_ is overwritten. Going from "Cat" to "cat " changes the text but not
    // the query "cat", so the list isn't worked out again.
    const bool sameQuery = query(search_) == query(text);
    search_ = text;
    Q_EMIT searchChanged();
    if (!sameQuery) Q_EMIT shownChanged();
}

void LibraryBrowser::setSelection(const QList<QUuid>& ids) {
    // Built apart from selection_, so a caller may pass selection().toList(). The same ids in
    // another order count as a change, because the anchor may differ.
    SelectionSet next;
    next.assign(ids);
    if (next == selection_) return;
    selection_ = next;
    Q_EMIT selectionChanged();
}

void LibraryBrowser::clearSelection() {
    if (selection_.isEmpty()) return;
    selection_.clear();
    Q_EMIT selectionChanged();
}

void LibraryBrowser::setClock(Clock clock) { clock_ = std::move(clock); }

QDateTime LibraryBrowser::now() const { return clock_ ? clock_() : QDateTime::currentDateTime(); }

// Moves two bounds inwards: for " \ta b\n " they stop at 2 and 6, giving "a b\n". In a text of
// blanks alone they meet, and the result is empty.
QString LibraryBrowser::trimBlanks(const QString& text) {
    qsizetype from = 0, to = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (from < to && blank(text[from])) ++from;
    while (to > from && blank(text[to - 1])) --to;
    return text.mid(from, to - from);
}

QString LibraryBrowser::query(const QString& search) { return trimBlanks(search.toLower()); }

// Compares addresses and sizes, not characters, so the check stays cheap for long texts. An equal
// text in another buffer merely counts as stale and is lowered again.
bool LibraryBrowser::SearchEntry::fresh(const CaptureDoc& doc) const {
    auto same = [](const QString& a, const QString& b) {
        return a.size() == b.size() && a.constData() == b.constData();
    };
    if (!same(app, doc.app) || !same(title, doc.title) || !same(text, doc.text)) return false;
    if (altText.has_value() != doc.altText.has_value() || (altText && !same(*altText, *doc.altText)))
        return false;
    // Lists compare by their shared storage: an edited list is a new one.
    return tags.size() == doc.tags.size() && tags.constData() == doc.tags.constData() &&
           annotations.size() == doc.annotations.size() && annotations.constData() == doc.annotations.constData();
}

// The reference points into the hash and holds only until the next insertion or pruning, so use it
// at once.
const LibraryBrowser::SearchEntry& LibraryBrowser::searchEntry(const CaptureDoc& doc) const {
    auto found = searchIndex_.find(doc.id);
    if (found != searchIndex_.end() && found->fresh(doc)) return *found;

    SearchEntry e{doc.app, doc.title, doc.text, doc.altText, doc.tags, doc.annotations, {}};
    // The holders above keep the very strings alive, so a later capture with
    // equal addresses is this one unchanged.
    e.lowered.reserve(5 + doc.tags.size() + doc.annotations.size());
    // Fields stay separate strings, so a query can't match across the end of one and the start of
    // the next.
    auto add = [&](const QString& s) {
        if (!s.isEmpty()) e.lowered.append(s.toLower());
    };
    add(doc.app);
    add(doc.title);
    for (const QString& t : doc.tags) add(t);
    add(doc.text);
    add(doc.altText.value_or(QString()));
    for (const Annotation& a : doc.annotations) add(a.text);
    return *searchIndex_.insert(doc.id, std::move(e));
}

// Leftover entries can't affect results, as lookups go by the id of a capture at hand; they only
// hold memory. Hence the slack: with 100 captures, 164 entries are left alone and the 165th
// triggers the sweep.
void LibraryBrowser::pruneSearchIndex() {
    const QList<CaptureDoc>& docs = library_.docs();
    if (searchIndex_.size() <= docs.size() + 64) return;
    QSet<QUuid> present;
    present.reserve(docs.size());
    for (const CaptureDoc& d : docs) present.insert(d.id);
    searchIndex_.removeIf([&](const auto& entry) { return !present.contains(entry.key()); });
}

// The query must already have gone through query(): the fields are lower-cased, so a capital
// letter in it would find nothing.
bool LibraryBrowser::matches(const CaptureDoc& doc, const QString& q) const {
    if (q.isEmpty()) return true;
    for (const QString& field : searchEntry(doc).lowered)
        if (field.contains(q)) return true;
    return false;
}

QList<CaptureDoc> LibraryBrowser::shown() const {
    // Query and time are read once, so one pass judges all captures alike. The filter is tested
    // first, which spares indexing captures it rejects.
    const QString q = query(search_);
    const QDateTime t = now();
    QList<CaptureDoc> out;
    for (const CaptureDoc& d : library_.docs())
        if (filter_.passes(d, t) && matches(d, q)) out.append(d);
    return out;
}

void LibraryBrowser::tap(const QUuid& id, Qt::KeyboardModifiers modifiers) {
    if (modifiers & Qt::ControlModifier) {
        // One of the two calls always changes the selection, so the signal needs no check.
        if (!selection_.remove(id)) selection_.insert(id);
        Q_EMIT selectionChanged();
        return;
    }
    if (modifiers & Qt::ShiftModifier) {
        // With A B C D E shown and D selected, a Shift-click on B adds B and C. D stays first, so
        // the next Shift-click measures from D again. The range only adds; it never deselects.
        if (const std::optional<QUuid> anchor = selection_.first()) {
            const QList<CaptureDoc> docs = shown();
            auto position = [&](const QUuid& of) -> qsizetype {
                for (qsizetype i = 0; i < docs.size(); ++i)
                    if (docs[i].id == of) return i;
                return -1;
            };
            const qsizetype a = position(*anchor);
            const qsizetype b = a < 0 ? -1 : position(id);
            if (a >= 0 && b >= 0) {
                bool grew = false;
                // insert() must stand left of ||, or the loop would stop adding after the first
                // new member.
                for (qsizetype i = std::min(a, b); i <= std::max(a, b); ++i) grew = selection_.insert(docs[i].id) || grew;
                if (grew) Q_EMIT selectionChanged();
                return;
            }
        }
    }
    setSelection({id});
}

QList<QUuid> LibraryBrowser::orderedIDs(const QSet<QUuid>& ids) const {
    QList<QUuid> out;
    const QList<CaptureDoc>& docs = library_.docs();
    // The library lists newest first, so walking it backwards gives oldest first. The filter and
    // search play no part here.
    for (auto it = docs.crbegin(); it != docs.crend(); ++it)
        if (ids.contains(it->id)) out.append(it->id);
    return out;
}

QList<QUuid> LibraryBrowser::targets(const QUuid& clicked) const {
    if (selection_.contains(clicked)) return selection_.toList();
    return {clicked};
}

void LibraryBrowser::trash(const QList<QUuid>& ids) {
    if (ids.isEmpty()) return;
    const QSet<QUuid> kept = library_.deleteDocs(QSet<QUuid>(ids.begin(), ids.end()));
    bool changed = false;
    // Edits the selection while walking ids, so ids must be a separate list, such as the copy
    // targets() returns.
    for (const QUuid& id : ids)
        if (!kept.contains(id)) changed = selection_.remove(id) || changed;
    if (changed) Q_EMIT selectionChanged();
    if (kept.isEmpty()) return;
    QStringList names;
    for (const QUuid& id : orderedIDs(kept))
        if (std::optional<CaptureDoc> d = library_.doc(id)) names.append(d->displayName());
    Q_EMIT messageShown(QStringLiteral("Couldn't move to the Trash: ") + names.join(QStringLiteral(", ")),
                        QStringLiteral("exclamationmark.triangle.fill"));
}

void LibraryBrowser::setFavorite(const QList<QUuid>& ids, bool favorite) {
    for (const QUuid& id : ids) {
        // A copy: the change reaches the library only through save().
        std::optional<CaptureDoc> d = library_.doc(id);
        if (!d) continue;
        d->favorite = favorite;
        library_.save(*d, QImage(), false, true);
    }
}

bool LibraryBrowser::addTagToSelection(const QString& tag) {
    const QString t = trimBlanks(tag);
    if (t.isEmpty()) return false;
    // Saving replaces the library's list as it goes: work from a copy of the ids.
    const QList<QUuid> ids = selection_.toList();
    for (const QUuid& id : ids) {
        std::optional<CaptureDoc> d = library_.doc(id);
        if (!d) continue;
        // Case counts: "Work" is added beside an existing "work".
        if (!d->tags.contains(t, Qt::CaseSensitive)) d->tags.append(t);
        library_.save(*d, QImage(), false, true);
    }
    return true;
}

void LibraryBrowser::removeTag(const QUuid& id, const QString& tag) {
    std::optional<CaptureDoc> d = library_.doc(id);
    if (!d) return;
    d->tags.removeAll(tag);
    library_.save(*d, QImage(), false, true);
}

std::optional<QImage> LibraryBrowser::finishedPicture(const QUuid& id) const { return library_.flattened(id); }

QList<QImage> LibraryBrowser::finishedPictures(const QList<QUuid>& ids) const {
    QList<QImage> out;
    // Duplicates merge and pictures may be missing, so results can't be paired with ids by
    // position.
    for (const QUuid& id : orderedIDs(QSet<QUuid>(ids.begin(), ids.end())))
        if (std::optional<QImage> picture = finishedPicture(id)) out.append(*picture);
    return out;
}

QString LibraryBrowser::storedPicturePath(const QUuid& id) const {
    return QDir(library_.folder()).filePath(uuidText(id) + QStringLiteral(".png"));
}

}  // namespace pictova

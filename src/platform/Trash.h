#pragma once
// The user's Trash, in the layout that freedesktop.org desktops share,
// so that file managers list, restore and empty what we put there:
// - files on the file system of the home trash go to the home trash,
//   "Trash" in the XDG data folder ($XDG_DATA_HOME, else ~/.local/share);
// - files on another file system go to the trash of that volume's top folder:
//   $topdir/.Trash/$uid when $topdir/.Trash is a real, sticky folder, else
//   $topdir/.Trash-$uid.
// Each entry gets its info file "info/NAME.trashinfo" (the original path,
// percent-encoded, and the deletion date), created exclusively before the
// entry is renamed to "files/NAME"; a name that is taken gets a number.
// Entries only ever move by rename inside their own file system: what no
// trash can take stays where it was, and nothing is written anywhere else.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace pictova {

class Trash {
public:
    // The user's Trash: the home trash is looked up in the environment at
    // each move, and volume top folders are the mount points.
    Trash();
    // A Trash with this home trash folder, and with volume top folders found
    // by `topdirOf` (given a folder, the top folder of its file system).
    Trash(QString homeTrash, std::function<QString(const QString&)> topdirOf);

    static Trash& shared();

    // One entry in the Trash.
    struct Item {
        QString original;  // where it was
        QString trashed;   // where it is now: a trash's files/NAME
        QString info;      // its info/NAME.trashinfo
    };

    // Moves the entry at `path` (a link moves as the link) to the Trash.
    // Nothing when no trash can take it; the entry then stays where it was.
    std::optional<Item> move(const QString& path) const;
    // Moves the entries in order, all or none: when one can't go, the ones
    // moved before it are put back where they were, and the result is nothing.
    std::optional<QList<Item>> moveAll(const QStringList& paths) const;
    // Puts a trashed entry back at its place and removes its info file;
    // false when the place is taken or the entry can't go back.
    bool restore(const Item& item) const;

    // The home trash folder; empty when the environment names no absolute
    // data or home folder.
    QString homeTrash() const;
    // The top folder of the file system that holds the folder `path`.
    static QString mountTopOf(const QString& path);

private:
    std::optional<QString> homeTrash_;
    std::function<QString(const QString&)> topdirOf_;
};

}  // namespace pictova

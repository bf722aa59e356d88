#pragma once
// "Show in Files": asks the desktop's file manager to open the folders of
// some files with those files selected. File managers that speak the
// freedesktop FileManager1 interface on the session bus do it; without one
// the containing folder is opened with the default application instead.

#include <QStringList>

namespace pictova::FileManager {

// Local paths of existing files; an empty list does nothing. Returns at once:
// the answer of the file manager arrives later and a failure falls back to
// opening the folders.
void showItems(const QStringList& paths);

}  // namespace pictova::FileManager

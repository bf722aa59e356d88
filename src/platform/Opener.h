#pragma once
// Opening a file, folder or web page in the application the desktop chooses
// for it (xdg-open), with word back when nothing could open it.

#include <QString>
#include <QUrl>

#include <functional>

class QObject;

namespace pictova::Opener {

// Hands `url` to the desktop's opener and returns at once. `failed` runs on
// the calling thread, at most once, when the opener is missing, can't start,
// or reports that nothing opened the url (no file manager or browser, say).
// Nothing runs once `context` is gone.
void open(const QUrl& url, QObject* context, std::function<void()> failed);

// What to tell a person when `what` (a file name, "the stamp folder", ...)
// could not be opened.
QString failureMessage(const QString& what);

}  // namespace pictova::Opener

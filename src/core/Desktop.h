#pragma once
// What a part shows and hands over on the user's desktop: transient
// messages, the clipboard and the preview of a new capture. The shell gives
// the parts the real one; tests give one that records the calls.

#include <QImage>
#include <QString>
#include <QUuid>

#include <functional>

namespace pictova {

class Desktop {
public:
    virtual ~Desktop() = default;

    // A message that goes by itself after `seconds`, with the named symbol.
    virtual void message(const QString& text, const QString& symbol, double seconds) = 0;
    virtual void copyPicture(const QImage& picture) = 0;
    virtual void copyText(const QString& text) = 0;
    // The preview of a stored capture, replacing the one on screen; its
    // editor button calls `openEditor`.
    virtual void showThumbnail(const QUuid& id, const QImage& picture, std::function<void()> openEditor) = 0;
};

}  // namespace pictova

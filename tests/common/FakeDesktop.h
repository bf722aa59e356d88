#pragma once
// A desktop that shows and hands over nothing: it keeps every message, every
// picture and text put on the clipboard and every preview asked for, with
// what the preview's editor button would call.

#include "core/Desktop.h"

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>

namespace pictova::testing {

class FakeDesktop final : public Desktop {
public:
    struct Message {
        QString text, symbol;
        double seconds = 0;
    };

    QList<Message> messages;
    QList<QImage> copiedPictures;
    QStringList copiedTexts;
    QList<QUuid> thumbnails;
    QList<std::function<void()>> thumbnailEditors;  // one per preview
    // Called with each message as it comes, for tests that follow the order
    // of a part's calls.
    std::function<void(const Message&)> onMessage;

    void message(const QString& text, const QString& symbol, double seconds) override {
        messages.append({text, symbol, seconds});
        if (onMessage) onMessage(messages.last());
    }
    void copyPicture(const QImage& picture) override { copiedPictures.append(picture); }
    void copyText(const QString& text) override { copiedTexts.append(text); }
    void showThumbnail(const QUuid& id, const QImage&, std::function<void()> openEditor) override {
        thumbnails.append(id);
        thumbnailEditors.append(std::move(openEditor));
    }

    QStringList messageTexts() const {
        QStringList out;
        for (const Message& m : messages) out.append(m.text);
        return out;
    }
    // Whether anything was put on the clipboard or previewed.
    bool handedOver() const { return !copiedPictures.isEmpty() || !copiedTexts.isEmpty() || !thumbnails.isEmpty(); }
};

}  // namespace pictova::testing

#pragma once
// The desktop of the session the application runs in: messages in the HUD,
// the system clipboard and the thumbnail panel of a new capture.

#include "core/Desktop.h"

#include <QObject>

namespace pictova {

class Library;

class SystemDesktop : public QObject, public Desktop {
    Q_OBJECT

public:
    // The previews show captures of `library`.
    explicit SystemDesktop(Library& library, QObject* parent = nullptr);

    void message(const QString& text, const QString& symbol, double seconds) override;
    void copyPicture(const QImage& picture) override;
    void copyText(const QString& text) override;
    void showThumbnail(const QUuid& id, const QImage& picture, std::function<void()> openEditor) override;

private:
    Library& library_;
};

}  // namespace pictova

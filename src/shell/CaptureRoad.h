#pragma once
// The road a finished capture takes: hiding private details, the library, the
// preset's tag and effects, the clipboard, the saved copy, and then the
// editor, the thumbnail or a message. Grabbed text goes to the clipboard. The
// delegate makes one at a normal launch, feeds it the capturer's results and
// passes its requests for an editor on.

#include "core/CaptureMode.h"
#include "model/CaptureDoc.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace pictova {

class Desktop;
class Library;
class Settings;

class CaptureRoad : public QObject {
    Q_OBJECT

public:
    // Whether the capture was checked for private details.
    enum class PrivacyCheck { off, done, couldNotRun };

    // Finds private details and gives the blur marks over them; nothing
    // when the check can't run. Runs off the main thread.
    using PrivateFinder = std::function<std::optional<QList<Annotation>>(const QImage&)>;

    // Captures are stored in `library`, follow the thumbnail setting of
    // `settings` and reach the clipboard, the preview and the messages
    // through `desktop`. The finder is required.
    CaptureRoad(Library& library, Settings& settings, Desktop& desktop, PrivateFinder findPrivate,
                QObject* parent = nullptr);

    // A finished capture: checked for private details when the options ask,
    // then stored.
    void handleCapture(const QImage& image, const QString& app, const QString& title, const QString& kind,
                       const CaptureOptions& options);
    // Stores the capture in the library (its files are written off the main
    // thread) and then copies, saves and shows it as the options say.
    void store(const QImage& image, const QString& app, const QString& title, const QString& kind,
               const CaptureOptions& options, const QList<Annotation>& redactions,
               PrivacyCheck check = PrivacyCheck::off);
    // Writes the copy into the folder (made as needed) under a name no file
    // had, never replacing one; the file name, or nothing when nothing was
    // written. Says nothing itself, and is safe on any thread: the road
    // writes its copy off the main thread and then says when it failed.
    static std::optional<QString> writeCopy(const QImage& picture, const CaptureDoc& doc, const QString& folder,
                                            const QString& format);
    // Grabbed text to the clipboard, with its message.
    void textGrabbed(const QString& text);

    // The message shown when neither the editor nor the thumbnail follows:
    // "Captured" or "Captured and copied", the picture's size for a scrolling
    // capture, how many private details were hidden (or that the check could
    // not run) and the name of the saved copy.
    static QString summary(bool copied, const QString& kind, QSize pictureSize, PrivacyCheck check, int hidden,
                           const std::optional<QString>& savedName);

    // The part of a message that says the check for private details could not
    // run (" · " included).
    static QString uncheckedNote();

    // The name of a saved copy: "Pictova", the creation time as
    // "yyyy-MM-dd 'at' HH.mm.ss", the display name (each "/" as "-", at most 60
    // characters), " <number>" from 2 on, and ".jpg" for the format "jpg" or
    // ".png" for any other. Whole characters are dropped from the end of the
    // display name until the name fits in 255 bytes.
    static QString copyName(const CaptureDoc& doc, const QString& format, int number = 1);

    // The lines of grabbed text: pieces between line feeds that are not empty.
    static int lineCount(const QString& text);

Q_SIGNALS:
    // A stored capture is to open in an editor.
    void editorRequested(const QUuid& id);

private:
    // The rest of the road once the library has stored the capture (or could not).
    void stored(const std::optional<CaptureDoc>& added, const QImage& image, const QString& kind,
                const CaptureOptions& options, const QList<Annotation>& redactions, PrivacyCheck check);
    // The end of the road, with the finished picture and the saved copy's
    // name: the clipboard, then the editor, the thumbnail or a message.
    void finished(const CaptureDoc& doc, const QImage& image, const QImage& finished, const QString& kind,
                  const CaptureOptions& options, int hidden, PrivacyCheck check,
                  const std::optional<QString>& savedName);
    // Says that a copy couldn't be saved to the folder.
    void copyFailed(const QString& folder);

    Library& library_;
    Settings& settings_;
    Desktop& desktop_;
    PrivateFinder findPrivate_;
};

}  // namespace pictova

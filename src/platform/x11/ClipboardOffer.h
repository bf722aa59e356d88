#pragma once
// What the clipboard offers, known without ever waiting on the program that
// holds it. Qt asks another program's clipboard synchronously and waits
// seconds for each answer, so a program that took the clipboard and hangs
// would freeze us on every such question. Here, on X11, a connection of our
// own follows who holds CLIPBOARD (XFixes) and asks each new holder for its
// formats (TARGETS) in the background; until it answers, the clipboard counts
// as holding no text. Text is fetched in the background too, for a limited
// time. While this process holds the clipboard, and on platforms that keep
// the clipboard in this process, Qt's own answers are used: they never wait.
// Main thread only.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace pictova {

class ClipboardOffer : public QObject {
    Q_OBJECT

public:
    explicit ClipboardOffer(QObject* parent = nullptr);
    ~ClipboardOffer() override;

    static ClipboardOffer& shared();

    // Whether the clipboard holds text, as far as is known now. Never waits.
    bool hasText() const;
    // Whether hasText() rests on an answer: false while the program that
    // holds the clipboard has not told its formats.
    bool answered() const;
    // True when Qt's clipboard answers from this process (we hold the
    // clipboard, or the platform keeps it here): reading it can't wait.
    bool local() const;

    // Hands the clipboard's text to `done` (empty when there is none, when
    // the holder doesn't answer within `timeoutMs`, or the transfer fails).
    // From this process's own clipboard at once, else later in the event
    // loop; nothing is called once `context` is gone.
    void fetchText(QObject* context, std::function<void(const QString&)> done, int timeoutMs = 3000);
    // The same for the text selected anywhere on the display (PRIMARY), which
    // a middle click pastes.
    void fetchSelectedText(QObject* context, std::function<void(const QString&)> done, int timeoutMs = 3000);

    // Whether the X connection of its own is up (false off X11).
    bool watching() const;

Q_SIGNALS:
    // What hasText() answers may have changed.
    void changed();

private:
    void read();
    void askTargets(quint32 time);
    void giveUp();  // ends the transfer under way with nothing
    void fetch(int mode, QObject* context, std::function<void(const QString&)> done, int timeoutMs);

    struct X;
    std::unique_ptr<X> x_;
};

}  // namespace pictova

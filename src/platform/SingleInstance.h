#pragma once
// One running application per user and display. The first one listens on a
// local socket in the user's private temporary folder; a later start finds
// it there, asks it to come forward (it shows its library window) and ends.
// Only the user can reach the socket: the folder is theirs with mode 0700.
// A connection that hasn't sent its line within kLineWaitMs is closed, and at
// most kMaxConnections are open at once. Asking needs no application object,
// so a second start asks before it sets anything up.

#include "platform/InstanceClient.h"

#include <QObject>
#include <QList>
#include <QString>

#include <functional>

class QLocalServer;
class QLocalSocket;

namespace pictova {

class SingleInstance : public QObject {
    Q_OBJECT

public:
    static constexpr int kLineWaitMs = 2000;
    static constexpr qsizetype kMaxConnections = 8;
    // How long a second start waits for the running instance's answer.
    static constexpr int kAnswerWaitMs = InstanceClient::kAnswerWaitMs;

    // What asking the running instance came to: nobody listens (no socket, or
    // one left behind by an instance that ended), it answered, or something
    // listens but gave no answer in time (stopped, or hung).
    using Answer = InstanceClient::Answer;
    // The line a second start prints when the running instance doesn't answer.
    static const char* notAnsweringText() { return InstanceClient::kNotAnsweringText; }

    // Asks the instance listening at `path` to come forward and waits at most
    // timeoutMs in all for its answer. Plain socket calls only: safe before
    // any application object exists, and on any thread.
    static Answer ask(const QString& path, int timeoutMs = kAnswerWaitMs);

    // The socket of this user on this display, in the private temporary
    // folder, or, where that path is too long for a socket, in the private
    // folder under InstanceClient::kShortParent; empty when no folder can be
    // had or the path is too long even there.
    static QString defaultPath();
    // The socket name for a display name: "instance-" and the display with
    // every character other than letters, digits, ".", "-" and "_" as "_".
    static QString socketName(const QString& display);

    explicit SingleInstance(QString path, QObject* parent = nullptr);
    ~SingleInstance() override;

    // ask() at this instance's path; `none` when it has no path.
    Answer askRunning(int timeoutMs = kAnswerWaitMs);

    // Starts listening, taking over a socket left by an instance that ended
    // without removing it; `reopen` runs once per request. False when the
    // socket can't be made or another instance took it meanwhile.
    bool listen(std::function<void()> reopen);

    const QString& path() const { return path_; }

private:
    void accept();
    void drop(QLocalSocket* s);

    QString path_;
    QLocalServer* server_ = nullptr;
    std::function<void()> reopen_;
    QList<QLocalSocket*> connections_;  // oldest first, until answered or dropped
};

}  // namespace pictova

#include "platform/Opener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>

namespace pictova::Opener {

void open(const QUrl& url, QObject* context, std::function<void()> failed) {
    QPointer<QObject> alive(context);
    auto fail = [alive, failed = std::move(failed)] {
        if (alive && failed) failed();
    };
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty()) {
        // Qt looks for a desktop's own opener or a browser by itself.
        if (!QDesktopServices::openUrl(url)) fail();
        return;
    }
    // The opener is watched to its end: it reports a url that nothing could
    // open by its exit code. It belongs to the application, so that a window
    // closed meanwhile doesn't end it.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(opener);
    process->setArguments({url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process, [process, fail](int code, QProcess::ExitStatus status) {
        if (status != QProcess::NormalExit || code != 0) fail();
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, fail](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        fail();
        process->deleteLater();
    });
    process->start();
}

QString failureMessage(const QString& what) {
    return QStringLiteral("Could not open %1: no application to open it with").arg(what);
}

}  // namespace pictova::Opener

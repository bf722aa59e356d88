#include "platform/TempFolder.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace pictova::TempFolder {

namespace {

// An existing folder at `path` is acceptable when it is a real folder (not a
// link), owned by us; its mode is tightened to 0700 through a descriptor, so a
// swap between the check and the change can't redirect it.
bool adoptFolder(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st{};
    bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
    if (ok && (st.st_mode & 07777) != 0700) ok = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return ok;
}

bool makeOrAdopt(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) == 0) return adoptFolder(native);
    if (errno != EEXIST) return false;
    return adoptFolder(native);
}

bool plainName(const QString& name) {
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

std::mutex& lock() {
    static std::mutex m;
    return m;
}

// Folders made with a random suffix, by parent, so that one process keeps
// using the same one.
QHash<QString, QString>& fallbacks() {
    static QHash<QString, QString> map;
    return map;
}

}  // namespace

std::optional<QString> rootIn(const QString& parent, bool isRuntimeFolder) {
    if (parent.isEmpty() || !QDir::isAbsolutePath(parent)) return std::nullopt;
    std::lock_guard<std::mutex> guard(lock());
    const QString base = QDir::cleanPath(parent);
    const QString name = isRuntimeFolder ? QStringLiteral("pictova")
                                         : QStringLiteral("pictova-%1").arg(::geteuid());
    const QString fixed = base + QLatin1Char('/') + name;
    if (makeOrAdopt(fixed)) return fixed;

    const QString known = fallbacks().value(base);
    if (!known.isEmpty() && adoptFolder(QFile::encodeName(known))) return known;
    QByteArray pattern = QFile::encodeName(fixed + QStringLiteral("-XXXXXX"));
    if (!::mkdtemp(pattern.data())) return std::nullopt;
    const QString made = QFile::decodeName(pattern);
    fallbacks().insert(base, made);
    return made;
}

std::optional<QString> root() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime)) {
        struct stat st{};
        const QByteArray native = QFile::encodeName(runtime);
        // The runtime folder itself must be ours and closed to others.
        if (::lstat(native.constData(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
            (st.st_mode & 077) == 0) {
            if (auto r = rootIn(runtime, true)) return r;
        }
    }
    return rootIn(QDir::tempPath(), false);
}

std::optional<QString> subfolderIn(const QString& parent, const QString& name) {
    if (!plainName(name) || parent.isEmpty()) return std::nullopt;
    const QString path = QDir::cleanPath(parent) + QLatin1Char('/') + name;
    if (!makeOrAdopt(path)) return std::nullopt;
    return path;
}

std::optional<QString> subfolder(const QString& name) {
    auto r = root();
    if (!r) return std::nullopt;
    return subfolderIn(*r, name);
}

}  // namespace pictova::TempFolder

#include "platform/Trash.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace pictova {

namespace {

// A descriptor that closes itself.
struct Fd {
    int fd = -1;
    explicit Fd(int f = -1) : fd(f) {}
    Fd(Fd&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    bool ok() const { return fd >= 0; }
};

bool writeAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        left -= n;
    }
    return true;
}

// The device of the folder at `path`, or of its nearest existing parent
// (a home trash not made yet lies where its parents are).
std::optional<dev_t> deviceOf(QString path) {
    while (!path.isEmpty()) {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) == 0) return st.st_dev;
        if (path == QLatin1String("/")) break;
        path = QFileInfo(path).path();
    }
    return std::nullopt;
}

// The folder `name` inside the open folder `parent`, made with mode 0700
// when missing, opened without following a link. With `mine`, it must also
// belong to us.
Fd openFolderAt(int parent, const QByteArray& name, bool mine) {
    if (::mkdirat(parent, name.constData(), 0700) != 0 && errno != EEXIST) return Fd();
    Fd fd(::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.ok()) return Fd();
    struct stat st {};
    if (::fstat(fd.fd, &st) != 0 || !S_ISDIR(st.st_mode) || (mine && st.st_uid != ::geteuid())) return Fd();
    return fd;
}

// The name of the n-th try for `base`: the name itself, then with " (n)"
// before its extension; cut so that the info file's name still fits.
QByteArray candidate(const QByteArray& base, int n) {
    QByteArray stem = base, suffix;
    const qsizetype dot = base.lastIndexOf('.');
    if (dot > 0) {
        stem = base.left(dot);
        suffix = base.mid(dot);
    }
    const QByteArray number = n == 1 ? QByteArray() : " (" + QByteArray::number(n) + ")";
    // NAME_MAX less ".trashinfo".
    constexpr qsizetype kRoom = 255 - 10;
    if (suffix.size() > 32) {
        stem += suffix;
        suffix.clear();
    }
    const qsizetype room = kRoom - number.size() - suffix.size();
    if (stem.size() > room) {
        // Cut at a character's start, never inside a UTF-8 sequence.
        qsizetype cut = room;
        while (cut > 0 && (uchar(stem.at(cut)) & 0xC0) == 0x80) --cut;
        stem.truncate(cut);
    }
    return stem + number + suffix;
}

bool renameNoReplace(const QByteArray& from, int toFolder, const QByteArray& toName) {
    if (::renameat2(AT_FDCWD, from.constData(), toFolder, toName.constData(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: the name was checked free just before.
    struct stat st {};
    if (::fstatat(toFolder, toName.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        errno = EEXIST;
        return false;
    }
    return ::renameat(AT_FDCWD, from.constData(), toFolder, toName.constData()) == 0;
}

// Moves the entry at `full` (on device `device`) into the trash folder
// `trash`, opened as `trashFd`; `recorded` is the path its info file keeps.
std::optional<Trash::Item> moveInto(const QString& trash, int trashFd, const QByteArray& full, dev_t device,
                                    const QByteArray& recorded) {
    const Fd files = openFolderAt(trashFd, "files", false);
    const Fd info = openFolderAt(trashFd, "info", false);
    if (!files.ok() || !info.ok()) return std::nullopt;
    struct stat st {};
    // A rename can't leave its file system; a files folder elsewhere (a link
    // planted there, a mount) can't take the entry.
    if (::fstat(files.fd, &st) != 0 || st.st_dev != device) return std::nullopt;

    const QByteArray base = full.mid(full.lastIndexOf('/') + 1);
    const QByteArray content = "[Trash Info]\nPath=" + recorded.toPercentEncoding("/") + "\nDeletionDate=" +
                               QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() +
                               "\n";
    for (int n = 1; n <= 1000; ++n) {
        const QByteArray name = candidate(base, n);
        const QByteArray infoName = name + ".trashinfo";
        Fd out(::openat(info.fd, infoName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!out.ok()) {
            if (errno == EEXIST) continue;
            return std::nullopt;
        }
        const bool written = writeAll(out.fd, content) && ::fsync(out.fd) == 0;
        const bool closed = ::close(out.fd) == 0;
        out.fd = -1;
        if (!written || !closed) {
            ::unlinkat(info.fd, infoName.constData(), 0);
            return std::nullopt;
        }
        if (renameNoReplace(full, files.fd, name)) {
            const QString folder = QDir::cleanPath(trash);
            return Trash::Item{QFile::decodeName(full), folder + QStringLiteral("/files/") + QFile::decodeName(name),
                               folder + QStringLiteral("/info/") + QFile::decodeName(infoName)};
        }
        const int error = errno;
        ::unlinkat(info.fd, infoName.constData(), 0);
        if (error != EEXIST && error != ENOTEMPTY) return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

Trash::Trash() : topdirOf_(&Trash::mountTopOf) {}

Trash::Trash(QString homeTrash, std::function<QString(const QString&)> topdirOf)
    : homeTrash_(std::move(homeTrash)), topdirOf_(std::move(topdirOf)) {}

Trash& Trash::shared() {
    static Trash trash;
    return trash;
}

QString Trash::homeTrash() const {
    if (homeTrash_) return *homeTrash_;
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative data folder is ignored, as the XDG base directories say.
    if (!data.isEmpty() && QDir::isAbsolutePath(data)) return QDir::cleanPath(data + QStringLiteral("/Trash"));
    const QString home = qEnvironmentVariable("HOME");
    if (!home.isEmpty() && QDir::isAbsolutePath(home))
        return QDir::cleanPath(home + QStringLiteral("/.local/share/Trash"));
    return QString();
}

QString Trash::mountTopOf(const QString& path) {
    QString at = QFileInfo(path).canonicalFilePath();
    if (at.isEmpty()) return QString();
    struct stat st {};
    if (::stat(QFile::encodeName(at).constData(), &st) != 0) return QString();
    const dev_t device = st.st_dev;
    while (at != QLatin1String("/")) {
        const QString up = QFileInfo(at).path();
        if (::stat(QFile::encodeName(up).constData(), &st) != 0 || st.st_dev != device) return at;
        at = up;
    }
    return at;
}

std::optional<Trash::Item> Trash::move(const QString& path) const {
    if (path.isEmpty()) return std::nullopt;
    const QFileInfo given(path);
    const QString name = given.fileName();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return std::nullopt;
    // The entry's folder without links, the entry itself as it stands.
    const QString folder = QFileInfo(given.absolutePath()).canonicalFilePath();
    if (folder.isEmpty()) return std::nullopt;
    const QString fullPath = folder == QLatin1String("/") ? QLatin1Char('/') + name : folder + QLatin1Char('/') + name;
    const QByteArray full = QFile::encodeName(fullPath);
    struct stat st {};
    if (::lstat(full.constData(), &st) != 0) return std::nullopt;
    const dev_t device = st.st_dev;

    const QString home = homeTrash();
    if (home.isEmpty()) return std::nullopt;
    const std::optional<dev_t> homeDevice = deviceOf(home);
    if (homeDevice && *homeDevice == device) {
        // The home trash and its parents may be links; its files and info
        // folders may not.
        if (!QDir().mkpath(QFileInfo(home).path())) return std::nullopt;
        if (::mkdir(QFile::encodeName(home).constData(), 0700) != 0 && errno != EEXIST) return std::nullopt;
        const Fd trash(::open(QFile::encodeName(home).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!trash.ok()) return std::nullopt;
        return moveInto(home, trash.fd, full, device, full);
    }

    // Another file system: the trash of its top folder, never the home one.
    const QString top = topdirOf_ ? topdirOf_(folder) : QString();
    if (top.isEmpty() || !(fullPath.startsWith(top + QLatin1Char('/')) || top == QLatin1String("/")))
        return std::nullopt;
    const Fd topFd(::open(QFile::encodeName(top).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!topFd.ok()) return std::nullopt;
    // Paths in a volume's trash are kept relative to its top folder.
    const QByteArray recorded = full.mid(top == QLatin1String("/") ? 1 : QFile::encodeName(top).size() + 1);
    const QByteArray uid = QByteArray::number(::geteuid());

    // $topdir/.Trash, shared by the volume's users: only a real folder with
    // the sticky bit, never a link.
    const Fd shared(::openat(topFd.fd, ".Trash", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat sharedStat {};
    if (shared.ok() && ::fstat(shared.fd, &sharedStat) == 0 && S_ISDIR(sharedStat.st_mode) &&
        (sharedStat.st_mode & S_ISVTX)) {
        const Fd mine = openFolderAt(shared.fd, uid, true);
        if (mine.ok())
            if (auto item = moveInto(top + QStringLiteral("/.Trash/") + QString::fromLatin1(uid), mine.fd, full,
                                     device, recorded))
                return item;
    }
    const Fd own = openFolderAt(topFd.fd, ".Trash-" + uid, true);
    if (!own.ok()) return std::nullopt;
    return moveInto(top + QStringLiteral("/.Trash-") + QString::fromLatin1(uid), own.fd, full, device, recorded);
}

std::optional<QList<Trash::Item>> Trash::moveAll(const QStringList& paths) const {
    QList<Item> moved;
    for (const QString& path : paths) {
        std::optional<Item> item = move(path);
        if (!item) {
            for (auto it = moved.crbegin(); it != moved.crend(); ++it) restore(*it);
            return std::nullopt;
        }
        moved.append(*item);
    }
    return moved;
}

bool Trash::restore(const Item& item) const {
    const QByteArray from = QFile::encodeName(item.trashed);
    const QByteArray to = QFile::encodeName(item.original);
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0) {
        if (errno != EINVAL && errno != ENOSYS) return false;
        struct stat st {};
        if (::lstat(to.constData(), &st) == 0 || ::rename(from.constData(), to.constData()) != 0) return false;
    }
    ::unlink(QFile::encodeName(item.info).constData());
    return true;
}

}  // namespace pictova

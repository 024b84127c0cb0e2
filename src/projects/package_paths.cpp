/*
 * Keeps package entries inside a target folder. safeEntryParts turns an entry name into folder and
 * file parts or refuses it. writeFileBelow walks those parts from the root with
 * descriptor-relative calls that never follow a link, creating folders as it goes, and replaces
 * only a regular file. Fd closes the descriptors, and writeFailed raises IoError naming the full
 * path and errno's text.
 */
#include "projects/package_paths.h"

#include "domain/errors.h"
#include "domain/messages.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>

namespace lumo {

namespace {

class Fd {
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    void reset(int fd = -1) {
        if (m_fd >= 0) ::close(m_fd);
        m_fd = fd;
    }
    int get() const { return m_fd; }
    int release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

[[noreturn]] void writeFailed(const QString& root, const QStringList& parts) {
    throw IoError(messages::fileNotWritten(QDir::toNativeSeparators(QDir(root).filePath(parts.join(u'/'))),
                                           QString::fromLocal8Bit(std::strerror(errno))));
}

}  // namespace

std::optional<QStringList> safeEntryParts(const QString& entryName) {
    QString name = entryName;
    name.replace(u'\\', u'/');
    // For example, "a\\b/./c" gives a, b, c, while "x..y" and "C:x" are refused, because ".." and
    // ":" are rejected anywhere in the name.
    if (name.contains(QLatin1String("..")) || name.startsWith(u'/') || name.contains(u':') || name.contains(QChar(0)))
        return std::nullopt;
    QStringList parts;
    for (const QString& part : name.split(u'/', Qt::SkipEmptyParts))
        if (part != QLatin1String(".")) parts << part;
    if (parts.isEmpty()) return std::nullopt;
    return parts;
}

bool writeFileBelow(const QString& root, const QStringList& parts, const QByteArray& bytes) {
    Fd dir(::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) writeFailed(root, parts);
    for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
        const QByteArray name = QFile::encodeName(parts[i]);
        if (::mkdirat(dir.get(), name.constData(), 0755) != 0 && errno != EEXIST) writeFailed(root, parts);
        // Each folder is opened relative to the previous one with O_NOFOLLOW, so a link in its
        // place fails with ELOOP, or a plain file with ENOTDIR, and the write is given up.
        const int next = ::openat(dir.get(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            if (errno == ELOOP || errno == ENOTDIR) return false;
            writeFailed(root, parts);
        }
        dir.reset(next);
    }
    // O_NONBLOCK keeps the open from waiting on a FIFO that has no reader; that case fails with
    // ENXIO and is skipped like a link.
    Fd file(::openat(dir.get(), QFile::encodeName(parts.last()).constData(),
                     O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
    if (file.get() < 0) {
        if (errno == ELOOP || errno == EISDIR || errno == ENXIO) return false;
        writeFailed(root, parts);
    }
    // Only a regular file is replaced; a pipe or device standing there is left alone.
    struct stat st {};
    if (::fstat(file.get(), &st) != 0) writeFailed(root, parts);
    if (!S_ISREG(st.st_mode)) return false;
    // Truncation comes only after the type check, so nothing but a regular file loses its old
    // contents.
    if (::ftruncate(file.get(), 0) != 0) writeFailed(root, parts);
    const char* data = bytes.constData();
    size_t left = size_t(bytes.size());
    while (left > 0) {
        const ssize_t n = ::write(file.get(), data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) writeFailed(root, parts);
        data += n;
        left -= size_t(n);
    }
    // release hands the descriptor to close so a close error is reported, and the destructor does
    // not close it a second time.
    if (::fsync(file.get()) != 0 || ::close(file.release()) != 0) writeFailed(root, parts);
    return true;
}

}  // namespace lumo

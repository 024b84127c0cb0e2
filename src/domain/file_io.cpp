#include "domain/file_io.h"

#include "domain/errors.h"
#include "domain/messages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace lumo {

namespace {
[[noreturn]] void fail(QString (*message)(const QString& path, const QString& why), const QString& path,
                       const QString& why) {
    throw IoError(message(QDir::toNativeSeparators(path), why));
}
}  // namespace

QByteArray readWholeFile(const QString& path) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) fail(messages::fileNotRead, path, in.errorString());
    QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError) fail(messages::fileNotRead, path, in.errorString());
    return bytes;
}

QByteArray readWholeFileUpTo(const QString& path, qint64 maxBytes) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) fail(messages::fileNotRead, path, in.errorString());
    // A file that is not seekable (a pipe) reports no size: read one byte past the limit to tell.
    QByteArray bytes = in.isSequential() ? in.read(maxBytes + 1) : QByteArray();
    if (in.size() > maxBytes || bytes.size() > maxBytes)
        throw SizeLimitError(messages::fileTooLarge(QDir::toNativeSeparators(path), double(maxBytes) / (1 << 20)));
    if (!in.isSequential()) bytes = in.readAll();
    if (in.error() != QFileDevice::NoError) fail(messages::fileNotRead, path, in.errorString());
    return bytes;
}

void writeFileFlushed(const QString& path, const QByteArray& bytes) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) fail(messages::fileNotWritten, path, out.errorString());
    if (out.write(bytes) != bytes.size() || !out.flush() || ::fsync(out.handle()) != 0) {
        const QString why = out.error() != QFileDevice::NoError ? out.errorString()
                                                                : QString::fromLocal8Bit(std::strerror(errno));
        out.close();
        QFile::remove(path);
        fail(messages::fileNotWritten, path, why);
    }
}

void writeFileAtomically(const QString& path, const QByteArray& bytes) {
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir)) fail(messages::folderNotCreated, dir, messages::permissionDenied());
    const QString tmp = path + QStringLiteral(".tmp");
    writeFileFlushed(tmp, bytes);
    if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData()) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(tmp);
        fail(messages::fileNotReplaced, path, why);
    }
}

}  // namespace lumo

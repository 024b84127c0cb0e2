#include "domain/file_io.h"

#include "domain/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace lumo {

namespace {
[[noreturn]] void fail(const QString& what, const QString& path, const QString& why) {
    throw IoError(QStringLiteral("Could not %1 %2: %3").arg(what, QDir::toNativeSeparators(path), why));
}
}  // namespace

QByteArray readWholeFile(const QString& path) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) fail(QStringLiteral("read"), path, in.errorString());
    QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError) fail(QStringLiteral("read"), path, in.errorString());
    return bytes;
}

QByteArray readWholeFileUpTo(const QString& path, qint64 maxBytes) {
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) fail(QStringLiteral("read"), path, in.errorString());
    // A file that is not seekable (a pipe) reports no size: read one byte past the limit to tell.
    QByteArray bytes = in.isSequential() ? in.read(maxBytes + 1) : QByteArray();
    if (in.size() > maxBytes || bytes.size() > maxBytes)
        throw SizeLimitError(QStringLiteral("%1 is larger than %2 MiB; refused")
                                 .arg(QDir::toNativeSeparators(path))
                                 .arg(double(maxBytes) / (1 << 20)));
    if (!in.isSequential()) bytes = in.readAll();
    if (in.error() != QFileDevice::NoError) fail(QStringLiteral("read"), path, in.errorString());
    return bytes;
}

void writeFileFlushed(const QString& path, const QByteArray& bytes) {
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) fail(QStringLiteral("write"), path, out.errorString());
    if (out.write(bytes) != bytes.size() || !out.flush() || ::fsync(out.handle()) != 0) {
        const QString why = out.error() != QFileDevice::NoError ? out.errorString()
                                                                : QString::fromLocal8Bit(std::strerror(errno));
        out.close();
        QFile::remove(path);
        fail(QStringLiteral("write"), path, why);
    }
}

void writeFileAtomically(const QString& path, const QByteArray& bytes) {
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir)) fail(QStringLiteral("create the folder"), dir, QStringLiteral("permission denied"));
    const QString tmp = path + QStringLiteral(".tmp");
    writeFileFlushed(tmp, bytes);
    if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(path).constData()) != 0) {
        const QString why = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(tmp);
        fail(QStringLiteral("replace"), path, why);
    }
}

}  // namespace lumo

// Feeds arbitrary bytes to the .lumo package reader: input that starts like
// a ZIP archive ("PK") is the whole package, anything else is cut at NUL
// bytes into entry names and contents, so names like "../x", "/x" or "C:x"
// come easily. The package is unpacked into a folder inside a sandbox; the
// harness aborts when a file would land (or landed) outside that folder or
// a link was made. The manifest is read too: nothing may crash.
//   build-fuzz/tests/fuzz/lumo_package_fuzz -max_total_time=120 CORPUS

#include "domain/errors.h"
#include "filters/zip_package.h"
#include "projects/project_package.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void escaped(const QString& what) {
    std::fprintf(stderr, "package escaped its folder: %s\n", qPrintable(what));
    std::abort();
}

// A relative path the reader hands over must stay below any folder.
void checkRelative(const QString& path) {
    for (const QString& part : path.split(u'/'))
        if (part.isEmpty() || part == u"." || part == u".." || part.contains(u'\\') || part.contains(u':'))
            escaped(path);
}

// Everything below the sandbox is the unpack folder or inside it, and no link.
void checkSandbox(const QString& sandbox, const QString& folder) {
    QDirIterator it(sandbox, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).isSymLink()) escaped(path);
        if (path != QFileInfo(folder).path() && path != folder && !path.startsWith(folder + u'/')) escaped(path);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QTemporaryDir sandbox;
    const QString run = sandbox.path() + QStringLiteral("/run");
    const QString folder = run + QStringLiteral("/project");
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        QByteArray package = input;
        if (!input.startsWith("PK")) {
            const QList<QByteArray> parts = input.split('\0');
            std::vector<std::pair<QString, QByteArray>> entries;
            for (qsizetype i = 0; i + 1 < parts.size(); i += 2) entries.emplace_back(QString::fromUtf8(parts[i]), parts[i + 1]);
            package = lumo::ZipPackage::create(entries);
        }
        for (const auto& [path, content] : lumo::readPackageFiles(package)) checkRelative(path);
        try {
            lumo::unpackProject(package, folder);
        } catch (const lumo::LumoError&) {
        }
        checkSandbox(sandbox.path(), folder);
        lumo::hasDatabase(package);
        lumo::readManifest(package);
    } catch (const lumo::LumoError&) {
    }
    QDir(run).removeRecursively();
    return 0;
}

#include "ocr/ocr_modules.h"

#include "ocr/poppler_rasterizer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

namespace lumo {

namespace {

const QString kTesseractSoname = QStringLiteral("libtesseract.so.5");
const QString kTraineddata = QStringLiteral(".traineddata");

QString firstExisting(const QStringList& candidates, bool folder) {
    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
        if (folder ? info.isDir() : info.isFile()) return candidate;
    }
    return {};
}

}  // namespace

QStringList tessdataLanguages(const QString& folder) {
    if (folder.isEmpty()) return {};
    QSet<QString> codes;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (name.endsWith(kTraineddata)) codes.insert(name.chopped(kTraineddata.size()));
    }
    QStringList sorted(codes.begin(), codes.end());
    std::sort(sorted.begin(), sorted.end());  // QString's operator< compares code units
    return sorted;
}

bool hasLanguageData(const QString& folder) {
    if (folder.isEmpty()) return false;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    return std::any_of(entries.begin(), entries.end(),
                       [](const QFileInfo& entry) { return entry.filePath().endsWith(kTraineddata); });
}

QStringList OcrModules::availableLanguages() const { return tessdataLanguages(tessdataFolder); }

OcrSearchPaths platformOcrSearchPaths(const QString& dataFolder) {
    OcrSearchPaths paths;
    QStringList libraryFolders;
    if (QCoreApplication::instance()) libraryFolders << QCoreApplication::applicationDirPath();
    const QString ldPath = qEnvironmentVariable("LD_LIBRARY_PATH");
    for (const QString& folder : ldPath.split(u':', Qt::SkipEmptyParts)) libraryFolders << folder;
    const QString arch = QStringLiteral(LUMO_LIBRARY_ARCH);
    for (const QString& prefix : {QStringLiteral("/usr/local/lib"), QStringLiteral("/usr/lib"), QStringLiteral("/lib")}) {
        if (!arch.isEmpty()) libraryFolders << prefix + u'/' + arch;
        libraryFolders << prefix;
    }
    libraryFolders << QStringLiteral("/usr/lib64");
    for (const QString& folder : libraryFolders) paths.tesseractLibraries << folder + u'/' + kTesseractSoname;

    const QString prefix = qEnvironmentVariable("TESSDATA_PREFIX");
    if (!prefix.isEmpty()) paths.tessdataFolders << prefix;
    if (!dataFolder.isEmpty()) paths.tessdataFolders << QDir(dataFolder).filePath(QStringLiteral("tessdata"));
    paths.tessdataFolders << QStringLiteral("/usr/share/tesseract-ocr/5/tessdata") << QStringLiteral("/usr/share/tessdata");
    return paths;
}

OcrModules locateOcrModules(const OcrSearchPaths& paths) {
    return {popplerLibraryPath(), firstExisting(paths.tesseractLibraries, false),
            firstExisting(paths.tessdataFolders, true)};
}

OcrModules locateOcrModules(const QString& dataFolder) { return locateOcrModules(platformOcrSearchPaths(dataFolder)); }

}  // namespace lumo

#pragma once
// Where this machine keeps the native OCR pieces: the PDF rendering library,
// the Tesseract library (loaded at run time) and Tesseract's language data.
// The settings screen shows what was found; OcrRunner loads from these paths.

#include <QString>
#include <QStringList>

namespace lumo {

// Located modules. A path is empty when nothing was found.
struct OcrModules {
    QString rasterizerLibrary;  // the PDF rendering library this program uses
    QString tesseractLibrary;   // libtesseract's shared object
    QString tessdataFolder;     // folder of the ".traineddata" files

    // Both libraries were found (the language data is tested when OCR starts).
    bool isComplete() const { return !rasterizerLibrary.isEmpty() && !tesseractLibrary.isEmpty(); }
    // Language codes installed in the tessdata folder, sorted by code unit:
    // the names of its ".traineddata" files (not those of subfolders) without
    // the suffix. Empty when there is no folder.
    QStringList availableLanguages() const;
};

// The candidates tried, in order; the first that exists wins.
struct OcrSearchPaths {
    QStringList tesseractLibraries;  // files
    QStringList tessdataFolders;     // folders
};

// This platform's places: the program's own folder, LD_LIBRARY_PATH and the
// system library folders for libtesseract.so.5; $TESSDATA_PREFIX, the data
// folder's "tessdata", then the Debian and upstream install folders for the
// language data. dataFolder may be empty (its candidate is then left out).
OcrSearchPaths platformOcrSearchPaths(const QString& dataFolder);

// Looks for each module among the candidates. The rendering library is
// linked into the program, so its path is where the loader found it.
OcrModules locateOcrModules(const OcrSearchPaths& paths);
OcrModules locateOcrModules(const QString& dataFolder);

// The language codes of a tessdata folder (see availableLanguages).
QStringList tessdataLanguages(const QString& folder);
// The folder holds at least one ".traineddata" entry.
bool hasLanguageData(const QString& folder);

}  // namespace lumo

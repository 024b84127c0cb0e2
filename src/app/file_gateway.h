#pragma once
// Every open and save dialog of the editor, every whole-file write and the
// reading of what a dialog picked go through the gateway. The dialogs are the
// only platform part: the desktop program asks with Qt's file dialogs, tests
// answer them directly.

#include "xliff/xliff_document.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace lumo {

struct OpenedXliff {
    QString name;  // base name of the file
    QByteArray bytes;
    QString path;
};

struct OpenedBinary {
    QString name;
    QByteArray bytes;
    QString path;
};

class FileGateway {
public:
    virtual ~FileGateway() = default;

    // The file the open project was last read from or written to: its XLIFF
    // (set once it opened, save()) or its export in the source format (exportBinary());
    // absent when none, or after forgetCurrentPath().
    const std::optional<QString>& currentPath() const { return m_currentPath; }
    void setCurrentPath(std::optional<QString> path) { m_currentPath = std::move(path); }
    void forgetCurrentPath() { m_currentPath.reset(); }

    // Writes the document to currentPath, or where the save dialog says when
    // there is none or forceDialog is set (filter "XLIFF": xliff, xlf,
    // sdlxliff); the old file is kept as ".bak". Returns the path written,
    // or absent when the dialog was cancelled. Raises IoError.
    std::optional<QString> save(XliffDocument& document, const std::vector<const Segment*>& changed,
                                bool forceDialog, const QString& suggestedName);

    // Writes an export of the open project: to currentPath when it is set,
    // ends in the suggested name's extension and forceDialog is not set, else
    // where the save dialog says. Remembers the path written; absent when
    // cancelled. Raises IoError.
    std::optional<QString> exportBinary(const QByteArray& bytes, const QString& suggestedName, bool forceDialog);

    // Asks for one file with one filter; absent when cancelled. Raises IoError.
    std::optional<OpenedBinary> openBinary(const QStringList& extensions, const QString& label);

    // Asks where to write, with a filter made from the suggested name's
    // extension (label in upper case), and writes the bytes there, flushed.
    // Absent when cancelled. Raises IoError.
    std::optional<QString> saveBinary(const QByteArray& bytes, const QString& suggestedName);

protected:
    // The platform's dialogs: a chosen path, or absent when cancelled.
    virtual std::optional<QString> askOpenPath(const QString& label, const QStringList& extensions) = 0;
    virtual std::optional<QString> askSavePath(const QString& suggestedName, const QString& label,
                                               const QStringList& extensions) = 0;

private:
    std::optional<QString> m_currentPath;
};

}  // namespace lumo

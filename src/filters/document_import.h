#pragma once
// The one way from a source file's bytes to the XLIFF document the editor
// holds, and the one way back. The importer is chosen by the file name's
// ending; every format with a filter is cut into segments, built into XLIFF
// and read back by the XLIFF reader, so the editor only ever edits an
// XliffDocument. Saving in the editor and `velmora-cli merge` both go
// through mergeTranslation.

#include "filters/format_filter.h"
#include "xliff/xliff_document.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace lumo {

// The languages a document made by an import is translated between: English
// to Persian unless the translator chose others (the new-project wizard).
struct LanguagePair {
    QString source = QStringLiteral("en");
    QString target = QStringLiteral("fa");
};

// What an import yields. `sourceBytes` is what the project stores: the file's
// own bytes, except for plain text and Markdown, whose generated XLIFF
// (UTF-8) is stored with the format XLIFF. `notes` are the filter's remarks.
// `notices` is what the translator is told once about the import as a whole,
// in Persian: headers or footers holding words that the options left out, and
// the switches that bring them in. The editor shows it when the import ends,
// `velmora-cli extract` on stderr; a rebuild has none.
struct ImportedDocument {
    std::unique_ptr<XliffDocument> document;
    QByteArray sourceBytes;
    DocumentFormat format = DocumentFormat::xliff;
    QStringList notes;
    QStringList notices;
};

// Imports a file as the editor does when the translator opens it: the
// endings of the registered filters (".docx", ".pptx", ".xlsx", ".pdf"),
// ".txt"/".md" as lines (any letter case), anything else as XLIFF. Units of
// optional content (headers, footers, speaker notes) are kept as the options
// say; inline tags are made by InlineTagRule::byFormatting. Every format but
// XLIFF is built into XLIFF between `languages`; an XLIFF file keeps the
// languages it names. Raises the reader's or filter's exception.
ImportedDocument importDocumentBytes(const QByteArray& bytes, const QString& fileName,
                                     const ImportOptions& options = {}, const LanguagePair& languages = {});

// The lines OCR recognised in a scanned PDF as an XLIFF project source: line
// i becomes the unit "o"+i, read under the file name with ".pdf" replaced by
// ".xlf", between `languages`; format XLIFF, the generated XLIFF (UTF-8) as
// source bytes.
ImportedDocument importRecognisedLines(const QStringList& lines, const QString& fileName,
                                       const LanguagePair& languages = {});

// Rebuilds the document of a stored project from its stored source bytes and
// format, under the stored file name. The same readers as the import, so unit
// ids match the stored rows; a unit of optional content is kept when
// `storedUnit` says the project has it (all of them without storedUnit), so
// a project keeps the units it was made with whatever the settings say now.
// A format with a filter is built between `languages` (the project's own),
// its inline tags made by the rule the project was made with (`tags`), so
// stored targets keep the tags of their sources.
ImportedDocument rebuildDocument(const QByteArray& sourceBytes, DocumentFormat format, const QString& fileName,
                                 const std::function<bool(const QString& unitId)>& storedUnit = {},
                                 const LanguagePair& languages = {},
                                 InlineTagRule tags = InlineTagRule::byFormatting);

struct MergedDocument {
    QByteArray bytes;
    QString fileName;   // the name to offer: the original's, with the merged format's ending
    QStringList notes;  // the filter's remarks about placing the targets
};

// Writes the targets of `translated` into the original as stored and returns
// the result. Formats with a filter go through its merge, with each unit's
// segments joined in order (blank targets keep the source; a PDF becomes a
// translated DOCX), in the target language of translated's first file ("fa"
// when it names none). XLIFF takes the targets and states of the segments
// matched by unit id and mid. The original bytes are never changed, so every
// merge starts from them.
MergedDocument mergeTranslation(DocumentFormat format, const QByteArray& original, const XliffDocument& translated,
                                const QString& fileName, const MergeOptions& options = {});

}  // namespace lumo

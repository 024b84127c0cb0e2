#pragma once
// The one way from a source file's bytes to the XLIFF document the editor
// holds: the importer is chosen by the file name's ending, every non-XLIFF
// format is cut into segments, built into XLIFF and read back by the XLIFF
// reader, so the editor only ever edits an XliffDocument.

#include "xliff/xliff_document.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>

namespace lumo {

class DocxDocument;
class PptxDocument;
class XlsxDocument;
class PdfDocument;

// What an import yields. `sourceFormat` is the key a project records:
// "xliff", "docx", "pptx", "xlsx" or "pdf". `sourceBytes` is what the project
// stores: the file's own bytes, except for plain text and Markdown, whose
// generated XLIFF (UTF-8) is stored and recorded as "xliff". Exactly one of
// the format models is set for "docx", "pptx", "xlsx" and "pdf"; none for "xliff".
struct ImportedDocument {
    std::unique_ptr<XliffDocument> document;
    QByteArray sourceBytes;
    QString sourceFormat;
    std::shared_ptr<DocxDocument> docx;
    std::shared_ptr<PptxDocument> pptx;
    std::shared_ptr<XlsxDocument> xlsx;
    std::shared_ptr<PdfDocument> pdf;
};

// Imports a file as the editor does when the translator opens it: ".docx",
// ".pptx", ".xlsx", ".pdf", ".txt"/".md" by their filters (any letter case),
// anything else as XLIFF. Raises the reader's or filter's exception.
ImportedDocument importDocumentBytes(const QByteArray& bytes, const QString& fileName);

// The lines OCR recognised in a scanned PDF as an XLIFF project source: line
// i becomes the unit "o"+i, read under the file name with ".pdf" replaced by
// ".xlf"; format "xliff", the generated XLIFF (UTF-8) as source bytes.
ImportedDocument importRecognisedLines(const QStringList& lines, const QString& fileName);

// Rebuilds the document of a stored project from its stored source bytes and
// recorded format, under the stored file name ("pending" is not handled here).
// The same readers as the import, so unit ids match the stored rows.
ImportedDocument rebuildDocument(const QByteArray& sourceBytes, const QString& sourceFormat, const QString& fileName);

// Writes the targets of `translated`, matched by unit id (segments of one
// unit joined in order), into the imported original and returns the bytes of
// the result: DOCX, PPTX and XLSX in their own format (blank targets keep the
// source), a PDF as a translated DOCX (one line per line, the source where the
// target is blank, titled with the file name without extension), XLIFF as
// XLIFF with the targets and states (matched by unit id and mid). Changes the
// original's format model and document in place, as saving in the editor does.
QByteArray mergeTranslation(ImportedDocument& original, const XliffDocument& translated, const QString& fileName);

}  // namespace lumo

#pragma once
// Word documents, paragraph by paragraph: every paragraph of
// word/document.xml with text is one segment, and each text run of a
// multi-run paragraph is wrapped in a g tag (id "r" + run number) so the
// translator can keep translated words attached to their run's formatting.
// Headers, footers, notes, comments and charts are carried over untouched.

#include "domain/content_run.h"
#include "filters/zip_package.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <pugixml.hpp>
#include <utility>
#include <vector>

namespace lumo {

// Segment id -> target runs, applied in this order.
using TargetRuns = std::vector<std::pair<QString, RunList>>;

struct DocxSegment {
    QString id;  // "p" + paragraph index
    RunList runs;
};

// An open DOCX: the package, the parsed main part and its paragraphs. Kept by
// the editor while the document is open; every export changes the tree in
// place and a later export starts from that state.
class DocxDocument {
public:
    DocxDocument(std::unique_ptr<ZipPackage> archive, std::unique_ptr<pugi::xml_document> documentXml,
                 qsizetype documentXmlSize);

    ZipPackage& archive() { return *m_archive; }
    pugi::xml_document& documentXml() { return *m_documentXml; }
    // Every element with local name "p", in document order (an outer
    // paragraph before the paragraphs of a text box inside it). A paragraph's
    // index counts all of them, empty ones included.
    const std::vector<pugi::xml_node>& paragraphs() const { return m_paragraphs; }
    // English remarks about tagging, added to by import and every export.
    const QStringList& notes() const { return m_notes; }
    void addNote(const QString& note) { m_notes << note; }

    // Writes each entry's runs into its paragraph ("p" + index; entries naming
    // no paragraph, or whose text is blank, are skipped) and returns the bytes
    // of the whole package. Only word/document.xml is rewritten, and only once
    // some export has changed it.
    QByteArray exportRuns(const TargetRuns& targets);

private:
    bool writeParagraph(int index, const RunList& runs, QStringList& notes);

    std::unique_ptr<ZipPackage> m_archive;
    std::unique_ptr<pugi::xml_document> m_documentXml;
    qsizetype m_documentXmlSize;
    std::vector<pugi::xml_node> m_paragraphs;
    QStringList m_notes;
};

struct DocxImportResult {
    std::shared_ptr<DocxDocument> document;
    std::vector<DocxSegment> segments;  // in paragraph order
};

class DocxFilter {
public:
    // Raises FormatError for a package that is not a ZIP, has no
    // word/document.xml ("DOCX has no word/document.xml") or whose main part
    // is not well-formed XML; SizeLimitError for an oversized main part.
    static DocxImportResult import(const QByteArray& bytes);
};

// The text runs of a paragraph: every element below it with local name "t".
std::vector<pugi::xml_node> docxTextRuns(const pugi::xml_node& paragraph);

// XLIFF text for the segments: one unit per segment, source "en", target "fa".
QString buildXliffFromDocx(const std::vector<DocxSegment>& segments, const QString& fileName);

}  // namespace lumo

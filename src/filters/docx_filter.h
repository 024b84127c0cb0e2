#pragma once
// Word documents, paragraph by paragraph: every paragraph of
// word/document.xml with text is one segment, and each text run of a
// multi-run paragraph is wrapped in a g tag (id "r" + run number) so the
// translator can keep translated words attached to their run's formatting.
// Headers, footers, notes, comments and charts are carried over untouched.

#include "filters/format_filter.h"
#include "filters/zip_package.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <pugixml.hpp>
#include <vector>

namespace lumo {

// A DOCX package as read: the archive, the parsed main part and its
// paragraphs. Merging changes the tree of its own copy only.
class DocxDocument {
public:
    // Raises FormatError for a package that is not a ZIP, has no
    // word/document.xml ("DOCX has no word/document.xml") or whose main part
    // is not well-formed XML; SizeLimitError for an oversized main part.
    explicit DocxDocument(const QByteArray& bytes);

    ZipPackage& archive() { return *m_archive; }
    pugi::xml_document& documentXml() { return *m_documentXml; }
    // Every element with local name "p", in document order (an outer
    // paragraph before the paragraphs of a text box inside it). A paragraph's
    // index counts all of them, empty ones included.
    const std::vector<pugi::xml_node>& paragraphs() const { return m_paragraphs; }

    // The segments ("p" + paragraph index) in paragraph order, with a note
    // for every paragraph of several runs.
    FilterImport segments() const;

    // Writes each target into its paragraph (units naming no paragraph, or
    // whose text is blank, are skipped), adding a note where a target kept no
    // tag, and returns the bytes of the whole package. Only
    // word/document.xml is rewritten, and only when a target was written.
    QByteArray writeTargets(const UnitTargets& targets, QStringList& notes);

private:
    bool writeParagraph(int index, const RunList& runs, QStringList& notes);

    std::unique_ptr<ZipPackage> m_archive;
    std::unique_ptr<pugi::xml_document> m_documentXml;
    qsizetype m_documentXmlSize = 0;
    std::vector<pugi::xml_node> m_paragraphs;
};

class DocxFilter final : public FormatFilter {
public:
    DocumentFormat format() const override { return DocumentFormat::docx; }
    FilterImport import(const QByteArray& original) const override;
    FilterMerge merge(const QByteArray& original, const UnitTargets& targets, const MergeRequest& request) const override;
};

// The text runs of a paragraph: every element below it with local name "t".
std::vector<pugi::xml_node> docxTextRuns(const pugi::xml_node& paragraph);

}  // namespace lumo

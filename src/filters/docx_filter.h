#pragma once
// Word documents, paragraph by paragraph: every paragraph with text of the
// main part, the headers, the footers, the footnotes and the endnotes is one
// segment. The runs formatted apart from the paragraph's dominant formatting
// are g tags (id "r" + the number of their first text element, see
// run_formatting.h) so the translator can keep translated words attached to
// their formatting; projects stored under the every-run rule have every
// text element of a multi-run paragraph tagged. Comments and charts are
// carried over untouched.
//
// Unit ids: "p" + paragraph index for the main part (the ids projects have
// always stored); "h" + header number + "_p" + index, "f" + footer number +
// "_p" + index (the number counts the word/header*.xml or word/footer*.xml
// parts in the order of the number in their names, from 0), "fn_p" + index
// for footnotes and "en_p" + index for endnotes. An index counts every
// paragraph of its part, empty ones included.

#include "filters/format_filter.h"
#include "filters/package_part.h"
#include "filters/zip_package.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <pugixml.hpp>
#include <vector>

namespace lumo {

// One part of a Word document that holds paragraphs to translate.
struct DocxTextPart {
    QString unitPrefix;  // put before "p" + index: "" for the main part, "h0_", "f1_", "fn_", "en_"
    XmlPart part;
    // Every element with local name "p", in document order (an outer
    // paragraph before the paragraphs of a text box inside it).
    std::vector<pugi::xml_node> paragraphs;
};

// A DOCX package as read: the archive and its parsed text parts. Merging
// changes the trees of its own copy only.
class DocxDocument {
public:
    // Raises FormatError for a package that is not a ZIP, has no
    // word/document.xml ("DOCX has no word/document.xml") or has a text part
    // that is not well-formed XML; SizeLimitError for an oversized part.
    explicit DocxDocument(const QByteArray& bytes);

    ZipPackage& archive() { return *m_archive; }
    // The main part's paragraphs ("p" + index).
    const std::vector<pugi::xml_node>& paragraphs() const { return m_parts.front().paragraphs; }
    // The main part first, then headers, footers, footnotes and endnotes.
    const std::vector<DocxTextPart>& textParts() const { return m_parts; }

    // The segments of every text part, in the order of textParts() and
    // paragraph order within each, tagged by the rule, with a note for every
    // paragraph that got tags.
    FilterImport segments(InlineTagRule tags = InlineTagRule::byFormatting) const;

    // Writes each target into its paragraph (units naming no paragraph, or
    // whose text is blank, are skipped) as run_formatting.h describes, adding
    // a note where a paragraph formatted in several ways got a target without
    // a tag, turns translated paragraphs right to left as the request asks, and
    // returns the bytes of the whole package. Only the parts a target was
    // written into are rewritten.
    QByteArray writeTargets(const UnitTargets& targets, const MergeRequest& request, QStringList& notes);

private:
    std::unique_ptr<ZipPackage> m_archive;
    std::vector<DocxTextPart> m_parts;
};

class DocxFilter final : public FormatFilter {
public:
    DocumentFormat format() const override { return DocumentFormat::docx; }
    OptionalContent contentOf(const QString& unitId) const override;
    FilterMerge merge(const QByteArray& original, const UnitTargets& targets, const MergeRequest& request) const override;

protected:
    FilterImport read(const QByteArray& original, InlineTagRule tags) const override;
};

// The text runs of a paragraph: every element below it with local name "t".
std::vector<pugi::xml_node> docxTextRuns(const pugi::xml_node& paragraph);

}  // namespace lumo

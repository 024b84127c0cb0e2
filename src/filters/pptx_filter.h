#pragma once
// PowerPoint decks, paragraph by paragraph, slide by slide. A paragraph of a
// slide or of its speaker notes is one segment; its runs formatted apart from
// the paragraph's dominant formatting are g tags, and a translation is written
// back into the runs of the formatting its tags name (run_formatting.h), so
// bold stays on the words the translator tagged. A paragraph of one
// formatting is plain text, and so is every paragraph of a project stored
// under the every-run rule. Masters, layouts, charts and diagrams are
// carried over untouched.

#include "filters/format_filter.h"
#include "filters/package_part.h"

#include <QString>
#include <memory>
#include <vector>

namespace lumo {

struct PptxSlide {
    XmlPart part;  // path: the entry name, e.g. "ppt/slides/slide2.xml"
    std::vector<pugi::xml_node> paragraphs;  // every element with local name "p", in document order
    // The slide's notes page (the notesSlide its relationships name); notes.xml
    // is null when it has none.
    XmlPart notes;
    std::vector<pugi::xml_node> notesParagraphs;  // as paragraphs
};

// A deck as read: the archive and its slides. Merging changes the trees of
// its own copy only.
class PptxDocument {
public:
    // Raises FormatError for a package that is not a ZIP, has no slide
    // ("PPTX has no ppt/slides/slide*.xml") or has a slide that is not
    // well-formed XML; SizeLimitError for an oversized slide.
    explicit PptxDocument(const QByteArray& bytes);

    // In slide-number order; a slide's index is its position here.
    const std::vector<PptxSlide>& slides() const { return m_slides; }

    // One segment per paragraph with text, the runs joined untrimmed and
    // tagged by the rule: "s" + slide index + "_p" + paragraph index (e.g. "s0_p3") on
    // the slide, then "n" + slide index + "_p" + paragraph index on its notes
    // page (the slide number, date, header, footer and slide image
    // placeholders of a notes page give none); slide by slide.
    FilterImport segments(InlineTagRule tags = InlineTagRule::byFormatting) const;

    // Writes each target into its paragraph (units naming no paragraph and
    // blank texts are skipped; a note where a paragraph formatted in several
    // ways got a target without a tag), turns translated paragraphs
    // right to left as the request asks (the paragraphs after a turned one
    // keeping their own direction), and returns the bytes of the whole
    // package; only the slides and notes pages a target was written into are
    // rewritten.
    QByteArray writeTargets(const UnitTargets& targets, const MergeRequest& request, QStringList& notes);

private:
    std::unique_ptr<ZipPackage> m_archive;
    std::vector<PptxSlide> m_slides;
};

class PptxFilter final : public FormatFilter {
public:
    DocumentFormat format() const override { return DocumentFormat::pptx; }
    OptionalContent contentOf(const QString& unitId) const override;
    FilterMerge merge(const QByteArray& original, const UnitTargets& targets, const MergeRequest& request) const override;

protected:
    FilterImport read(const QByteArray& original, InlineTagRule tags) const override;
};

}  // namespace lumo

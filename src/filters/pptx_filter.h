#pragma once
// PowerPoint decks, paragraph by paragraph, slide by slide. A paragraph of a
// slide or of its speaker notes is a plain-text segment; a translation
// written back into a paragraph of several runs is spread over the runs in
// proportion to the source words each run held, so each run's formatting
// covers about the same share of the sentence. Masters, layouts, charts and
// diagrams are carried over untouched.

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

    // One plain-text segment per paragraph with text, the runs joined
    // untrimmed: "s" + slide index + "_p" + paragraph index (e.g. "s0_p3") on
    // the slide, then "n" + slide index + "_p" + paragraph index on its notes
    // page (the slide number, date, header, footer and slide image
    // placeholders of a notes page give none); slide by slide.
    FilterImport segments() const;

    // Writes each target's plain text into its paragraph (units naming no
    // paragraph and blank texts are skipped), turns translated paragraphs
    // right to left as the request asks (the paragraphs after a turned one
    // keeping their own direction), and returns the bytes of the whole
    // package; only the slides and notes pages a target was written into are
    // rewritten.
    QByteArray writeTargets(const UnitTargets& targets, const MergeRequest& request);

private:
    std::unique_ptr<ZipPackage> m_archive;
    std::vector<PptxSlide> m_slides;
};

class PptxFilter final : public FormatFilter {
public:
    DocumentFormat format() const override { return DocumentFormat::pptx; }
    FilterImport import(const QByteArray& original) const override;
    OptionalContent contentOf(const QString& unitId) const override;
    FilterMerge merge(const QByteArray& original, const UnitTargets& targets, const MergeRequest& request) const override;
};

// The new texts of a paragraph's runs (their current texts given) for a
// target: words shared out by each run's share of the source words, the
// run's edge spaces kept; an empty result means the run is emptied.
std::vector<QString> distributeOverRuns(const std::vector<QString>& runTexts, const QString& target);

}  // namespace lumo

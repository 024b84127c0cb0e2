#pragma once
// PowerPoint decks, paragraph by paragraph, slide by slide. A slide
// paragraph is a plain-text segment; a translation written back into a
// paragraph of several runs is spread over the runs in proportion to the
// source words each run held, so each run's formatting covers about the same
// share of the sentence. Notes, masters, layouts, charts and diagrams are
// carried over untouched.

#include "filters/package_part.h"

#include <QString>
#include <memory>
#include <vector>

namespace lumo {

struct PptxSegment {
    QString id;    // "s" + slide index + "_p" + paragraph index, e.g. "s0_p3"
    QString text;  // the paragraph's runs joined, untrimmed
};

struct PptxSlide {
    XmlPart part;  // path: the entry name, e.g. "ppt/slides/slide2.xml"
    std::vector<pugi::xml_node> paragraphs;  // every element with local name "p", in document order
};

// An open deck, kept by the editor; export changes the slide trees in place
// and a later export starts from that state.
class PptxDocument {
public:
    PptxDocument(std::unique_ptr<ZipPackage> archive, std::vector<PptxSlide> slides);

    ZipPackage& archive() { return *m_archive; }
    // In slide-number order; a slide's index is its position here.
    const std::vector<PptxSlide>& slides() const { return m_slides; }

    // Writes each target text into its paragraph (ids naming no paragraph
    // and blank texts are skipped) and returns the bytes of the whole
    // package; only the slides an export changed are rewritten.
    QByteArray exportTexts(const TargetTexts& targets);

private:
    std::unique_ptr<ZipPackage> m_archive;
    std::vector<PptxSlide> m_slides;
};

struct PptxImportResult {
    std::shared_ptr<PptxDocument> document;
    std::vector<PptxSegment> segments;  // in slide, then paragraph order
};

class PptxFilter {
public:
    // Raises FormatError for a package that is not a ZIP, has no slide
    // ("PPTX has no ppt/slides/slide*.xml") or has a slide that is not
    // well-formed XML; SizeLimitError for an oversized slide.
    static PptxImportResult import(const QByteArray& bytes);
};

// The new texts of a paragraph's runs (their current texts given) for a
// target: words shared out by each run's share of the source words, the
// run's edge spaces kept; an empty result means the run is emptied.
std::vector<QString> distributeOverRuns(const std::vector<QString>& runTexts, const QString& target);

}  // namespace lumo

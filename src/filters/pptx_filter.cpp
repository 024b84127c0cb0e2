/*
 * Reads a PowerPoint package into one segment per text paragraph of each slide and of its notes
 * page, and writes translations back into those same paragraphs. PptxDocument loads every numbered
 * slide part and, through the slide's relationships, its notes part, and keeps the paragraph
 * elements of both in document order. A segment id carries slide or notes, the slide index and the
 * paragraph index, so a document read again from the same bytes finds the paragraph during merge.
 * Read and merge each build a fresh PptxDocument from the original bytes, so no state lives
 * between calls.
 */
#include "filters/pptx_filter.h"

#include "domain/errors.h"
#include "domain/messages.h"
#include "filters/office_direction.h"
#include "filters/run_formatting.h"
#include "filters/xml_part.h"
#include "xliff/xml_text.h"

#include <QDir>
#include <QRegularExpression>
#include <optional>

namespace lumo {

namespace {

// The type of the placeholder a paragraph's shape stands in for: empty for
// a shape that is no placeholder, "obj" for a placeholder without a type.
QString placeholderType(const pugi::xml_node& paragraph) {
    // Only the nearest enclosing "sp" element decides; a paragraph with no shape above it gets an
    // empty type.
    for (pugi::xml_node n = paragraph.parent(); n; n = n.parent()) {
        if (!xml::hasLocalName(n, "sp")) continue;
        // Only "ph" elements under the shape's nvSpPr count, and the first of them names the type.
        const std::vector<pugi::xml_node> ph = elementsNamed(childNamed(n, "nvSpPr"), "ph");
        if (ph.empty()) return QString();
        const QString type = attributeValue(ph.front(), "type");
        return type.isEmpty() ? QStringLiteral("obj") : type;
    }
    return QString();
}

// Placeholders of a notes page that show no notes: the slide image and the
// page's number, date, header and footer.
bool inNotesPagePlaceholder(const pugi::xml_node& paragraph) {
    const QString type = placeholderType(paragraph);
    for (const char* other : {"sldImg", "sldNum", "dt", "hdr", "ftr"})
        if (type == QLatin1String(other)) return true;
    return false;
}

// Title placeholders take their alignment from the layout and master (often
// centred), which a paragraph without its own alignment inherits.
bool inTitlePlaceholder(const pugi::xml_node& paragraph) {
    const QString type = placeholderType(paragraph);
    return type == u"title" || type == u"ctrTitle" || type == u"subTitle";
}

// The notes page a slide's relationships name, as a package path.
std::optional<QString> notesPath(const ZipPackage& archive, const QString& slidePath) {
    // For "ppt/slides/slide2.xml" the folder is "ppt/slides/" and the relationships part is
    // "ppt/slides/_rels/slide2.xml.rels"; a path without a slash gives an empty folder.
    const qsizetype slash = slidePath.lastIndexOf(u'/');
    const QString folder = slidePath.left(slash + 1);
    const QString rels = folder + QStringLiteral("_rels/") + slidePath.mid(slash + 1) + QStringLiteral(".rels");
    if (!archive.contains(rels)) return std::nullopt;
    const XmlPart part = readXmlPart(archive, rels);
    for (const pugi::xml_node& rel : elementsNamed(*part.xml, "Relationship")) {
        if (!attributeValue(rel, "Type").endsWith(QStringLiteral("/notesSlide"))) continue;
        const QString target = attributeValue(rel, "Target");
        // A target starting with "/" is taken from the package root, otherwise relative to the
        // slide's folder: "../notesSlides/notesSlide2.xml" becomes
        // "ppt/notesSlides/notesSlide2.xml". The first notes target that exists in the archive
        // wins.
        const QString path = target.startsWith(u'/') ? target.mid(1) : QDir::cleanPath(folder + target);
        if (archive.contains(path)) return path;
    }
    return std::nullopt;
}

// Run properties that do not change how text looks: language, proofing and
// editing marks.
const std::vector<const char*> kIgnoredRunProperties{"lang", "altLang", "dirty", "err", "noProof", "smtClean", "smtId", "bmk"};

// Whether a run's properties show on white space: underline, strike-through,
// highlight or a link.
bool showsOnSpace(const pugi::xml_node& properties) {
    const QString underline = attributeValue(properties, "u"), strike = attributeValue(properties, "strike");
    if ((!underline.isEmpty() && underline != u"none") || (!strike.isEmpty() && strike != u"noStrike")) return true;
    return childNamed(properties, "highlight") || childNamed(properties, "hlinkClick");
}

// The text elements of a slide paragraph with their looks: the run's element
// (a field with its type) and properties. Fields are not plain runs.
std::vector<TextSlot> pptxSlots(const pugi::xml_node& paragraph) {
    std::vector<TextSlot> slots;
    for (const pugi::xml_node& t : elementsNamed(paragraph, "t")) {
        TextSlot slot;
        slot.text = t;
        slot.content = textOf(t);
        slots.push_back(std::move(slot));
    }
    // With zero or one text element the looks are never needed, because run_formatting reads and
    // writes a single slot as plain text.
    if (slots.size() < 2) return slots;
    for (TextSlot& slot : slots) {
        const pugi::xml_node run = slot.text.parent();
        slot.plain = xml::hasLocalName(run, "r");
        const pugi::xml_node properties = childNamed(run, "rPr");
        // The look joins the run element's name as written, its type attribute and the canonical
        // properties, so a field and a plain run with equal properties still get different looks.
        slot.look = QByteArray(run.name()) + '(' + run.attribute("type").value() + ")|" +
                    canonicalFormatting(properties, kIgnoredRunProperties);
        slot.showsOnSpace = showsOnSpace(properties);
    }
    return slots;
}

}  // namespace

PptxDocument::PptxDocument(const QByteArray& bytes) : m_archive(std::make_unique<ZipPackage>(bytes)) {
    const auto entries = numberedEntries(*m_archive, QStringLiteral("ppt/slides/slide"), QStringLiteral("slide"));
    if (entries.empty()) throw FormatError(messages::pptxNoSlides());
    for (const auto& [path, number] : entries) {
        // Without a notes page, notes stays default and notesParagraphs empty, so segments adds
        // nothing for it.
        PptxSlide slide{readXmlPart(*m_archive, path), {}, {}, {}};
        slide.paragraphs = elementsNamed(*slide.part.xml, "p");
        if (const std::optional<QString> notes = notesPath(*m_archive, path)) {
            slide.notes = readXmlPart(*m_archive, *notes);
            slide.notesParagraphs = elementsNamed(*slide.notes.xml, "p");
        }
        m_slides.push_back(std::move(slide));
    }
}

FilterImport PptxDocument::segments(InlineTagRule tags) const {
    FilterImport out;
    const auto add = [&out, tags](const std::vector<pugi::xml_node>& paragraphs, const QString& prefix, bool notesPage) {
        // j counts every "p" element, including skipped and blank ones, so ids match between read
        // and merge. Blank paragraphs leave gaps, e.g. s0_p0 then s0_p2.
        for (size_t j = 0; j < paragraphs.size(); ++j) {
            if (notesPage && inNotesPagePlaceholder(paragraphs[j])) continue;
            const std::vector<TextSlot> slots = pptxSlots(paragraphs[j]);
            QString text;
            for (const TextSlot& slot : slots) text += slot.content;
            if (isBlank(text)) continue;
            out.segments.push_back({prefix + QString::number(j),
                                    tags == InlineTagRule::everyRun ? RunList{makeText(text)} : runsByFormatting(slots)});
        }
    };
    for (size_t i = 0; i < m_slides.size(); ++i) {
        add(m_slides[i].paragraphs, QStringLiteral("s%1_p").arg(i), false);
        add(m_slides[i].notesParagraphs, QStringLiteral("n%1_p").arg(i), true);
    }
    return out;
}

QByteArray PptxDocument::writeTargets(const UnitTargets& targets, const MergeRequest& request, QStringList& notes) {
    // Mirrors the ids segments makes: "n0_p3" is paragraph 3 of the first slide's notes page. Ids
    // of any other shape are skipped.
    static const QRegularExpression idPattern(QStringLiteral("\\A([sn])([0-9]+)_p([0-9]+)\\z"));
    std::vector<pugi::xml_node> turned;
    for (const auto& [id, runsOfTarget] : targets) {
        const QString text = plainText(runsOfTarget);
        if (isBlank(text)) continue;
        const QRegularExpressionMatch m = idPattern.match(id);
        if (!m.hasMatch()) continue;
        bool slideOk = false, paragraphOk = false;
        // toULongLong fails on overflow, so an oversized index is skipped instead of wrapping.
        const qulonglong s = m.captured(2).toULongLong(&slideOk);
        const qulonglong p = m.captured(3).toULongLong(&paragraphOk);
        if (!slideOk || !paragraphOk || s >= m_slides.size()) continue;
        PptxSlide& slide = m_slides[s];
        const bool onNotes = m.captured(1) == u"n";
        const std::vector<pugi::xml_node>& paragraphs = onNotes ? slide.notesParagraphs : slide.paragraphs;
        if (p >= paragraphs.size()) continue;
        const std::vector<TextSlot> slots = pptxSlots(paragraphs[p]);
        if (slots.empty()) continue;
        // writeByFormatting reports true when the paragraph had several looks but the target kept
        // no usable tag.
        if (writeByFormatting(slots, runsOfTarget)) notes << messages::paragraphTagsLost(id);
        if (request.turnsRightToLeft(text)) {
            makePptxParagraphRightToLeft(paragraphs[p], inTitlePlaceholder(paragraphs[p]));
            turned.push_back(paragraphs[p]);
        }
        (onNotes ? slide.notes : slide.part).changed = true;
    }
    // Runs after every target is written, once per turned paragraph in the order they were turned.
    for (const pugi::xml_node& paragraph : turned) keepFollowingPptxParagraphsLeftToRight(paragraph);
    std::vector<XmlPart*> parts;
    for (PptxSlide& slide : m_slides) {
        parts.push_back(&slide.part);
        // A slide without notes has no notes paragraphs, so its empty notes part is never marked
        // changed.
        parts.push_back(&slide.notes);
    }
    return writeChangedParts(*m_archive, parts);
}

FilterImport PptxFilter::read(const QByteArray& original, InlineTagRule tags) const {
    return PptxDocument(original).segments(tags);
}

OptionalContent PptxFilter::contentOf(const QString& unitId) const {
    // Notes ids start with "n" and slide ids with "s", as segments builds them.
    return unitId.startsWith(u'n') ? OptionalContent::speakerNotes : OptionalContent::none;
}

FilterMerge PptxFilter::merge(const QByteArray& original, const UnitTargets& targets, const MergeRequest& request) const {
    FilterMerge out;
    out.bytes = PptxDocument(original).writeTargets(targets, request, out.notes);
    return out;
}

}  // namespace lumo

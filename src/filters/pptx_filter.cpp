#include "filters/pptx_filter.h"

#include "domain/errors.h"
#include "domain/messages.h"
#include "filters/office_direction.h"
#include "filters/xml_part.h"
#include "xliff/xml_text.h"

#include <QDir>
#include <QRegularExpression>
#include <optional>
#include <cmath>

namespace lumo {

namespace {

QString joinWords(const std::vector<QString>& words, size_t from, size_t to) {
    QString out;
    for (size_t i = from; i < to; ++i) {
        if (i > from) out += u' ';
        out += words[i];
    }
    return out;
}

// The type of the placeholder a paragraph's shape stands in for: empty for
// a shape that is no placeholder, "obj" for a placeholder without a type.
QString placeholderType(const pugi::xml_node& paragraph) {
    for (pugi::xml_node n = paragraph.parent(); n; n = n.parent()) {
        if (!xml::hasLocalName(n, "sp")) continue;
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
    const qsizetype slash = slidePath.lastIndexOf(u'/');
    const QString folder = slidePath.left(slash + 1);
    const QString rels = folder + QStringLiteral("_rels/") + slidePath.mid(slash + 1) + QStringLiteral(".rels");
    if (!archive.contains(rels)) return std::nullopt;
    const XmlPart part = readXmlPart(archive, rels);
    for (const pugi::xml_node& rel : elementsNamed(*part.xml, "Relationship")) {
        if (!attributeValue(rel, "Type").endsWith(QStringLiteral("/notesSlide"))) continue;
        const QString target = attributeValue(rel, "Target");
        const QString path = target.startsWith(u'/') ? target.mid(1) : QDir::cleanPath(folder + target);
        if (archive.contains(path)) return path;
    }
    return std::nullopt;
}

bool startsWithSpace(const QString& text) { return !text.isEmpty() && text.front().isSpace(); }
bool endsWithSpace(const QString& text) { return !text.isEmpty() && text.back().isSpace(); }

}  // namespace

std::vector<QString> distributeOverRuns(const std::vector<QString>& runTexts, const QString& target) {
    const size_t n = runTexts.size();
    std::vector<qint64> sourceWords(n);
    qint64 totalSource = 0;
    qint64 runsWithWords = 0;
    for (size_t k = 0; k < n; ++k) {
        sourceWords[k] = qint64(splitWords(runTexts[k]).size());
        totalSource += sourceWords[k];
        if (sourceWords[k] > 0) ++runsWithWords;
    }
    const std::vector<QString> words = splitWords(target);
    const qint64 total = qint64(words.size());

    std::vector<QString> out(n);
    if (totalSource == 0 || total < runsWithWords) {
        if (n > 0) out[0] = target;
        return out;
    }
    qint64 taken = 0;
    qint64 laterWithWords = runsWithWords;
    for (size_t k = 0; k < n; ++k) {
        if (sourceWords[k] == 0) continue;
        --laterWithWords;
        qint64 share = std::max<qint64>(1, std::llround(double(sourceWords[k]) * double(total) / double(totalSource)));
        const qint64 left = total - taken;
        if (left - share < laterWithWords) share = std::max<qint64>(1, left - laterWithWords);
        const qint64 end = std::min(taken + share, total);
        QString piece = joinWords(words, size_t(taken), size_t(end));
        if (startsWithSpace(runTexts[k])) piece.prepend(u' ');
        if (endsWithSpace(runTexts[k])) piece += u' ';
        out[k] = piece;
        taken = end;
    }
    if (taken < total) out[n - 1] += u' ' + joinWords(words, size_t(taken), size_t(total));
    return out;
}

PptxDocument::PptxDocument(const QByteArray& bytes) : m_archive(std::make_unique<ZipPackage>(bytes)) {
    const auto entries = numberedEntries(*m_archive, QStringLiteral("ppt/slides/slide"), QStringLiteral("slide"));
    if (entries.empty()) throw FormatError(messages::pptxNoSlides());
    for (const auto& [path, number] : entries) {
        PptxSlide slide{readXmlPart(*m_archive, path), {}, {}, {}};
        slide.paragraphs = elementsNamed(*slide.part.xml, "p");
        if (const std::optional<QString> notes = notesPath(*m_archive, path)) {
            slide.notes = readXmlPart(*m_archive, *notes);
            slide.notesParagraphs = elementsNamed(*slide.notes.xml, "p");
        }
        m_slides.push_back(std::move(slide));
    }
}

FilterImport PptxDocument::segments() const {
    FilterImport out;
    const auto add = [&out](const std::vector<pugi::xml_node>& paragraphs, const QString& prefix, bool notesPage) {
        for (size_t j = 0; j < paragraphs.size(); ++j) {
            if (notesPage && inNotesPagePlaceholder(paragraphs[j])) continue;
            const std::vector<pugi::xml_node> runs = elementsNamed(paragraphs[j], "t");
            if (runs.empty()) continue;
            QString text;
            for (const pugi::xml_node& r : runs) text += textOf(r);
            if (isBlank(text)) continue;
            out.segments.push_back({prefix + QString::number(j), {makeText(text)}});
        }
    };
    for (size_t i = 0; i < m_slides.size(); ++i) {
        add(m_slides[i].paragraphs, QStringLiteral("s%1_p").arg(i), false);
        add(m_slides[i].notesParagraphs, QStringLiteral("n%1_p").arg(i), true);
    }
    return out;
}

QByteArray PptxDocument::writeTargets(const UnitTargets& targets, const MergeRequest& request) {
    static const QRegularExpression idPattern(QStringLiteral("\\A([sn])([0-9]+)_p([0-9]+)\\z"));
    std::vector<pugi::xml_node> turned;
    for (const auto& [id, runsOfTarget] : targets) {
        const QString text = plainText(runsOfTarget);
        if (isBlank(text)) continue;
        const QRegularExpressionMatch m = idPattern.match(id);
        if (!m.hasMatch()) continue;
        bool slideOk = false, paragraphOk = false;
        const qulonglong s = m.captured(2).toULongLong(&slideOk);
        const qulonglong p = m.captured(3).toULongLong(&paragraphOk);
        if (!slideOk || !paragraphOk || s >= m_slides.size()) continue;
        PptxSlide& slide = m_slides[s];
        const bool onNotes = m.captured(1) == u"n";
        const std::vector<pugi::xml_node>& paragraphs = onNotes ? slide.notesParagraphs : slide.paragraphs;
        if (p >= paragraphs.size()) continue;
        const std::vector<pugi::xml_node> runs = elementsNamed(paragraphs[p], "t");
        if (runs.empty()) continue;
        if (runs.size() == 1) {
            setTextOf(runs[0], text);
        } else {
            std::vector<QString> current;
            current.reserve(runs.size());
            for (const pugi::xml_node& r : runs) current.push_back(textOf(r));
            const std::vector<QString> spread = distributeOverRuns(current, text);
            for (size_t k = 0; k < runs.size(); ++k) {
                if (spread[k].isEmpty())
                    clearElement(runs[k]);
                else
                    setTextOf(runs[k], spread[k]);
            }
        }
        if (request.turnsRightToLeft(text)) {
            makePptxParagraphRightToLeft(paragraphs[p], inTitlePlaceholder(paragraphs[p]));
            turned.push_back(paragraphs[p]);
        }
        (onNotes ? slide.notes : slide.part).changed = true;
    }
    for (const pugi::xml_node& paragraph : turned) keepFollowingPptxParagraphsLeftToRight(paragraph);
    std::vector<XmlPart*> parts;
    for (PptxSlide& slide : m_slides) {
        parts.push_back(&slide.part);
        parts.push_back(&slide.notes);
    }
    return writeChangedParts(*m_archive, parts);
}

FilterImport PptxFilter::import(const QByteArray& original) const { return PptxDocument(original).segments(); }

OptionalContent PptxFilter::contentOf(const QString& unitId) const {
    return unitId.startsWith(u'n') ? OptionalContent::speakerNotes : OptionalContent::none;
}

FilterMerge PptxFilter::merge(const QByteArray& original, const UnitTargets& targets, const MergeRequest& request) const {
    return {PptxDocument(original).writeTargets(targets, request), {}};
}

}  // namespace lumo

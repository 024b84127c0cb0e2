#include "filters/pptx_filter.h"

#include "domain/errors.h"
#include "filters/xml_part.h"

#include <QRegularExpression>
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
    if (entries.empty()) throw FormatError(QStringLiteral("PPTX has no ppt/slides/slide*.xml"));
    for (const auto& [path, number] : entries) {
        PptxSlide slide{readXmlPart(*m_archive, path), {}};
        slide.paragraphs = elementsNamed(*slide.part.xml, "p");
        m_slides.push_back(std::move(slide));
    }
}

FilterImport PptxDocument::segments() const {
    FilterImport out;
    for (size_t i = 0; i < m_slides.size(); ++i) {
        const PptxSlide& slide = m_slides[i];
        for (size_t j = 0; j < slide.paragraphs.size(); ++j) {
            const std::vector<pugi::xml_node> runs = elementsNamed(slide.paragraphs[j], "t");
            if (runs.empty()) continue;
            QString text;
            for (const pugi::xml_node& r : runs) text += textOf(r);
            if (isBlank(text)) continue;
            out.segments.push_back({QStringLiteral("s%1_p%2").arg(i).arg(j), {makeText(text)}});
        }
    }
    return out;
}

QByteArray PptxDocument::writeTargets(const UnitTargets& targets) {
    static const QRegularExpression idPattern(QStringLiteral("\\As([0-9]+)_p([0-9]+)\\z"));
    for (const auto& [id, runsOfTarget] : targets) {
        const QString text = plainText(runsOfTarget);
        if (isBlank(text)) continue;
        const QRegularExpressionMatch m = idPattern.match(id);
        if (!m.hasMatch()) continue;
        bool slideOk = false, paragraphOk = false;
        const qulonglong s = m.captured(1).toULongLong(&slideOk);
        const qulonglong p = m.captured(2).toULongLong(&paragraphOk);
        if (!slideOk || !paragraphOk || s >= m_slides.size() || p >= m_slides[s].paragraphs.size()) continue;
        PptxSlide& slide = m_slides[s];
        const std::vector<pugi::xml_node> runs = elementsNamed(slide.paragraphs[p], "t");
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
        slide.part.changed = true;
    }
    std::vector<XmlPart*> parts;
    for (PptxSlide& slide : m_slides) parts.push_back(&slide.part);
    return writeChangedParts(*m_archive, parts);
}

FilterImport PptxFilter::import(const QByteArray& original) const { return PptxDocument(original).segments(); }

FilterMerge PptxFilter::merge(const QByteArray& original, const UnitTargets& targets, const MergeRequest&) const {
    return {PptxDocument(original).writeTargets(targets), {}};
}

}  // namespace lumo

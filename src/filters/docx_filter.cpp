#include "filters/docx_filter.h"

#include "domain/errors.h"
#include "domain/messages.h"
#include "filters/office_direction.h"
#include "filters/xml_part.h"

#include <QHash>
#include <unordered_set>

namespace lumo {

namespace {

const QString kDocumentPart = QStringLiteral("word/document.xml");

QString runTagId(qsizetype k) { return QStringLiteral("r") + QString::number(k); }

// Collects the target's text by tag id; text outside any tag goes to the buffer.
void collectByTag(const RunList& runs, QHash<QString, QString>& byTag, QString& untagged) {
    for (const RunPtr& run : runs) {
        if (run->isText()) {
            untagged += static_cast<const TextRun&>(*run).text();
            continue;
        }
        const auto& tag = static_cast<const InlineRun&>(*run);
        const QString id = tag.attribute(QStringLiteral("id"));
        if (!id.isEmpty())
            byTag[id] += plainText(tag.children());
        else
            collectByTag(tag.children(), byTag, untagged);
    }
}

DocxTextPart readTextPart(const ZipPackage& archive, const QString& path, QString unitPrefix) {
    DocxTextPart part{std::move(unitPrefix), readXmlPart(archive, path), {}};
    part.paragraphs = elementsNamed(*part.part.xml, "p");
    return part;
}

QString paragraphText(const pugi::xml_node& paragraph) {
    QString joined;
    for (const pugi::xml_node& t : docxTextRuns(paragraph)) joined += textOf(t);
    return joined;
}

// Writes one target into a paragraph's runs; false when the paragraph has no run.
bool writeParagraph(const pugi::xml_node& paragraph, const QString& unitId, const RunList& runs, QStringList& notes) {
    const std::vector<pugi::xml_node> t = docxTextRuns(paragraph);
    if (t.empty()) return false;
    const QString joined = plainText(runs);
    if (t.size() == 1) {
        setTextOf(t[0], joined);
        return true;
    }
    QHash<QString, QString> byTag;
    QString untagged;
    collectByTag(runs, byTag, untagged);
    if (byTag.isEmpty()) {
        setTextOf(t[0], joined);
        for (size_t k = 1; k < t.size(); ++k) setTextOf(t[k], QString());
        notes << messages::docxParagraphTagsLost(unitId.startsWith(u'p') ? unitId.mid(1) : unitId);
        return true;
    }
    QString first;
    for (size_t k = 0; k < t.size(); ++k) {
        const QString text = byTag.value(runTagId(qsizetype(k)));
        if (k == 0) first = text;
        setTextOf(t[k], text);
    }
    if (!untagged.isEmpty()) setTextOf(t[0], untagged + first);
    return true;
}

// Every table of the part whose paragraphs with text all turned right to left is laid out right to left.
void mirrorTables(const DocxTextPart& part, const std::unordered_set<pugi::xml_node_struct*>& rightToLeft) {
    for (const pugi::xml_node& table : elementsNamed(*part.part.xml, "tbl")) {
        bool any = false, all = true;
        for (const pugi::xml_node& paragraph : elementsNamed(table, "p")) {
            if (isBlank(paragraphText(paragraph))) continue;
            const bool turned = rightToLeft.count(paragraph.internal_object()) > 0;
            any |= turned;
            all &= turned;
        }
        if (any && all) makeDocxTableRightToLeft(table);
    }
}

}  // namespace

std::vector<pugi::xml_node> docxTextRuns(const pugi::xml_node& paragraph) {
    return elementsNamed(paragraph, "t");
}

DocxDocument::DocxDocument(const QByteArray& bytes) : m_archive(std::make_unique<ZipPackage>(bytes)) {
    if (!m_archive->contains(kDocumentPart)) throw FormatError(messages::docxDocumentMissing());
    m_parts.push_back(readTextPart(*m_archive, kDocumentPart, QString()));
    const auto numbered = [this](const QString& stem, const QString& letter) {
        const auto entries = numberedEntries(*m_archive, QStringLiteral("word/") + stem, stem);
        for (size_t i = 0; i < entries.size(); ++i)
            m_parts.push_back(readTextPart(*m_archive, entries[i].first, letter + QString::number(i) + u'_'));
    };
    numbered(QStringLiteral("header"), QStringLiteral("h"));
    numbered(QStringLiteral("footer"), QStringLiteral("f"));
    for (const auto& [path, prefix] : {std::pair{QStringLiteral("word/footnotes.xml"), QStringLiteral("fn_")},
                                       std::pair{QStringLiteral("word/endnotes.xml"), QStringLiteral("en_")}})
        if (m_archive->contains(path)) m_parts.push_back(readTextPart(*m_archive, path, prefix));
}

FilterImport DocxDocument::segments() const {
    FilterImport out;
    for (const DocxTextPart& part : m_parts) {
        for (size_t i = 0; i < part.paragraphs.size(); ++i) {
            const std::vector<pugi::xml_node> t = docxTextRuns(part.paragraphs[i]);
            if (t.empty()) continue;
            std::vector<QString> texts;
            texts.reserve(t.size());
            QString joined;
            for (const pugi::xml_node& run : t) {
                texts.push_back(textOf(run));
                joined += texts.back();
            }
            if (isBlank(joined)) continue;
            const QString id = part.unitPrefix + u'p' + QString::number(i);
            RunList runs;
            if (t.size() == 1) {
                runs.push_back(makeText(texts[0]));
            } else {
                out.notes << messages::docxParagraphRunsTagged(part.unitPrefix.isEmpty() ? QString::number(i) : id,
                                                               qint64(t.size()));
                for (size_t k = 0; k < texts.size(); ++k) {
                    if (texts[k].isEmpty()) continue;
                    runs.push_back(makeInline(QStringLiteral("g"), {{QStringLiteral("id"), runTagId(qsizetype(k))}},
                                              {makeText(texts[k])}));
                }
            }
            out.segments.push_back({id, std::move(runs)});
        }
    }
    return out;
}

QByteArray DocxDocument::writeTargets(const UnitTargets& targets, const MergeRequest& request, QStringList& notes) {
    QHash<QString, size_t> partOf;
    for (size_t i = 0; i < m_parts.size(); ++i) partOf.insert(m_parts[i].unitPrefix, i);
    std::vector<std::unordered_set<pugi::xml_node_struct*>> rightToLeft(m_parts.size());
    for (const auto& [id, runs] : targets) {
        const QString text = plainText(runs);
        const qsizetype cut = id.lastIndexOf(u'p');
        if (runs.empty() || isBlank(text) || cut < 0) continue;
        const auto part = partOf.constFind(id.left(cut));
        bool ok = false;
        const int index = id.mid(cut + 1).toInt(&ok);
        if (part == partOf.constEnd() || !ok || index < 0 || size_t(index) >= m_parts[*part].paragraphs.size()) continue;
        DocxTextPart& target = m_parts[*part];
        const pugi::xml_node paragraph = target.paragraphs[size_t(index)];
        if (!writeParagraph(paragraph, id, runs, notes)) continue;
        target.part.changed = true;
        if (request.turnsRightToLeft(text)) {
            makeDocxParagraphRightToLeft(paragraph);
            rightToLeft[*part].insert(paragraph.internal_object());
        }
    }
    std::vector<XmlPart*> changed;
    for (size_t i = 0; i < m_parts.size(); ++i) {
        if (!rightToLeft[i].empty()) mirrorTables(m_parts[i], rightToLeft[i]);
        changed.push_back(&m_parts[i].part);
    }
    return writeChangedParts(*m_archive, changed);
}

FilterImport DocxFilter::import(const QByteArray& original) const { return DocxDocument(original).segments(); }

OptionalContent DocxFilter::contentOf(const QString& unitId) const {
    if (unitId.startsWith(u'h')) return OptionalContent::headers;
    if (unitId.size() > 1 && unitId.front() == u'f' && unitId[1].isDigit()) return OptionalContent::footers;
    return OptionalContent::none;
}

FilterMerge DocxFilter::merge(const QByteArray& original, const UnitTargets& targets, const MergeRequest& request) const {
    DocxDocument document(original);
    FilterMerge out;
    out.bytes = document.writeTargets(targets, request, out.notes);
    return out;
}

}  // namespace lumo

#include "filters/docx_filter.h"

#include "filters/xml_part.h"
#include "domain/errors.h"

#include <QHash>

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

}  // namespace

std::vector<pugi::xml_node> docxTextRuns(const pugi::xml_node& paragraph) {
    return elementsNamed(paragraph, "t");
}

DocxDocument::DocxDocument(const QByteArray& bytes) : m_archive(std::make_unique<ZipPackage>(bytes)) {
    if (!m_archive->contains(kDocumentPart)) throw FormatError(QStringLiteral("DOCX has no word/document.xml"));
    const QByteArray xml = m_archive->read(kDocumentPart);
    m_documentXml = parseXmlPart(xml, kDocumentPart);
    m_documentXmlSize = xml.size();
    m_paragraphs = elementsNamed(*m_documentXml, "p");
}

QByteArray DocxDocument::writeTargets(const UnitTargets& targets, QStringList& notes) {
    bool changed = false;
    for (const auto& [id, runs] : targets) {
        if (runs.empty() || isBlank(plainText(runs)) || !id.startsWith(u'p')) continue;
        bool ok = false;
        const int index = id.mid(1).toInt(&ok);
        if (!ok || index < 0 || size_t(index) >= m_paragraphs.size()) continue;
        changed |= writeParagraph(index, runs, notes);
    }
    if (changed) m_archive->replace(kDocumentPart, printXmlPart(*m_documentXml, m_documentXmlSize));
    return m_archive->write();
}

bool DocxDocument::writeParagraph(int index, const RunList& runs, QStringList& notes) {
    const std::vector<pugi::xml_node> t = docxTextRuns(m_paragraphs[size_t(index)]);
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
        notes << QStringLiteral("Paragraph %1 has no inline tag left; the whole translation was placed in the first run.")
                     .arg(index);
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

FilterImport DocxDocument::segments() const {
    FilterImport out;
    for (size_t i = 0; i < m_paragraphs.size(); ++i) {
        const std::vector<pugi::xml_node> t = docxTextRuns(m_paragraphs[i]);
        if (t.empty()) continue;
        std::vector<QString> texts;
        texts.reserve(t.size());
        QString joined;
        for (const pugi::xml_node& run : t) {
            texts.push_back(textOf(run));
            joined += texts.back();
        }
        if (isBlank(joined)) continue;
        RunList runs;
        if (t.size() == 1) {
            runs.push_back(makeText(texts[0]));
        } else {
            out.notes << QStringLiteral("Paragraph %1 has %2 text runs; each run is tagged as g id=\"rN\" so "
                                        "formatting stays attached to its words.")
                             .arg(i)
                             .arg(t.size());
            for (size_t k = 0; k < texts.size(); ++k) {
                if (texts[k].isEmpty()) continue;
                runs.push_back(makeInline(QStringLiteral("g"), {{QStringLiteral("id"), runTagId(qsizetype(k))}},
                                          {makeText(texts[k])}));
            }
        }
        out.segments.push_back({QStringLiteral("p") + QString::number(i), std::move(runs)});
    }
    return out;
}

FilterImport DocxFilter::import(const QByteArray& original) const { return DocxDocument(original).segments(); }

FilterMerge DocxFilter::merge(const QByteArray& original, const UnitTargets& targets, const MergeRequest&) const {
    DocxDocument document(original);
    FilterMerge out;
    out.bytes = document.writeTargets(targets, out.notes);
    return out;
}

}  // namespace lumo

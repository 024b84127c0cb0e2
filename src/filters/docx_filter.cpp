/*
 * Reads a Word package into its text parts, turns each paragraph with text into a segment, and
 * writes translated targets back into the same paragraphs. The DocxDocument constructor parses the
 * main part first, then headers, footers, footnotes and endnotes, each under its own unit prefix.
 * segments() and writeTargets() both see a paragraph through docxSlots, which gives every text
 * element a look key, so runs formatted apart can be tagged on import and placed again on merge.
 * writeTargets splits each unit id back into prefix and paragraph index, writes the runs, turns
 * paragraphs right to left on request, and then mirrors tables whose text paragraphs all turned.
 * DocxFilter parses a new DocxDocument from the original bytes for every read and merge.
 */
#include "filters/docx_filter.h"

#include "domain/errors.h"
#include "domain/messages.h"
#include "filters/office_direction.h"
#include "filters/run_formatting.h"
#include "filters/xml_part.h"
#include "xliff/xml_text.h"

#include <QHash>
#include <cstring>
#include <unordered_set>

namespace lumo {

namespace {

const QString kDocumentPart = QStringLiteral("word/document.xml");

// The paragraphs are collected only after the part is built, so the nodes point into the tree held
// through part.xml.
DocxTextPart readTextPart(const ZipPackage& archive, const QString& path, QString unitPrefix) {
    DocxTextPart part{std::move(unitPrefix), readXmlPart(archive, path), {}};
    part.paragraphs = elementsNamed(*part.part.xml, "p");
    return part;
}

// Joins every text element below the paragraph, including those of fields and text boxes; here it
// only decides whether a table paragraph is blank.
QString paragraphText(const pugi::xml_node& paragraph) {
    QString joined;
    for (const pugi::xml_node& t : docxTextRuns(paragraph)) joined += textOf(t);
    return joined;
}

// Run properties that do not change how text looks: the language, proofing
// and the record of a tracked formatting change.
const std::vector<const char*> kIgnoredRunProperties{"lang", "noProof", "rPrChange"};
// On/off properties, which mean "on" without a value.
const std::vector<const char*> kRunToggles{"b",      "bCs",    "i",          "iCs",       "caps",    "smallCaps", "strike",
                                           "dstrike", "outline", "shadow",    "emboss",    "imprint", "snapToGrid", "vanish",
                                           "webHidden", "rtl",   "cs",        "specVanish", "oMath"};

// Only these three values switch a toggle off; any other value, including an empty or missing val,
// counts as on.
bool isOff(const QString& value) { return value == u"0" || value == u"false" || value == u"off"; }

// Whether a run's properties show on white space: underline, strike-through,
// highlight, shading, a border, or a character style (which may hold any of them).
bool showsOnSpace(const pugi::xml_node& properties) {
    // Only direct element children of rPr are checked. An underline or highlight counts unless its
    // val is exactly "none", so a bare underline element with no val counts; shading, border and
    // character style count whatever their value. A null properties node has no children, so the
    // answer is false.
    for (pugi::xml_node c = properties.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        const QString val = attributeValue(c, "val");
        const char* local = xml::localName(c.name());
        if ((std::strcmp(local, "u") == 0 || std::strcmp(local, "highlight") == 0) && val != u"none") return true;
        if ((std::strcmp(local, "strike") == 0 || std::strcmp(local, "dstrike") == 0) && !isOff(val)) return true;
        if (std::strcmp(local, "shd") == 0 || std::strcmp(local, "bdr") == 0 || std::strcmp(local, "rStyle") == 0)
            return true;
    }
    return false;
}

// The attributes of an element as a key, in their order.
QByteArray attributesKey(const pugi::xml_node& element) {
    // Local names drop namespace prefixes, so a hyperlink with r:id="rId5" and w:history="1" gives
    // "id=rId5 history=1 ". The same attributes in another order give a different key.
    QByteArray key;
    for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
        key += xml::localName(a.name());
        key += '=';
        key += a.value();
        key += ' ';
    }
    return key;
}

// The text elements of a paragraph with their looks: the run's element and
// properties, and the link, field or text-box paragraph it sits in below this
// paragraph. Runs of another namespace (formulas), of a field's result or
// inside a text box's paragraph are not plain runs.
std::vector<TextSlot> docxSlots(const pugi::xml_node& paragraph) {
    std::vector<TextSlot> slots;
    for (const pugi::xml_node& t : docxTextRuns(paragraph)) {
        TextSlot slot;
        slot.text = t;
        slot.content = textOf(t);
        slots.push_back(std::move(slot));
    }
    // With zero or one slot nothing is worked out, so a lone slot keeps TextSlot's default look,
    // plain flag and showsOnSpace.
    if (slots.size() < 2) return slots;
    // The result of a complex field (the runs between its fldChar begin and
    // end) belongs to the field: each field is a look of its own.
    std::vector<int> fieldOf;
    // Only the outermost begin starts a new field number, so nested fields share their outer
    // field's number, and an end with no open begin is ignored. fieldOf gets one entry per "t"
    // element in the walk, matched to slots by position. For t "See ", begin, instrText, separate,
    // t "page 3", end, t "." it holds 0, 1, 0.
    int depth = 0, fields = 0;
    xml::walkBelow(paragraph, [&](const pugi::xml_node& n) {
        if (xml::hasLocalName(n, "fldChar")) {
            const QString type = attributeValue(n, "fldCharType");
            if (type == u"begin" && depth++ == 0) ++fields;
            if (type == u"end" && depth > 0) --depth;
        } else if (xml::hasLocalName(n, "t")) {
            fieldOf.push_back(depth > 0 ? fields : 0);
        }
        return true;
    });
    const QByteArray paragraphPrefix = elementPrefix(paragraph);
    for (size_t k = 0; k < slots.size(); ++k) {
        TextSlot& slot = slots[k];
        const pugi::xml_node run = slot.text.parent();
        // A run is plain only when its parent is an "r" with the paragraph's own prefix; a
        // formula's run has local name r but another prefix.
        slot.plain = xml::hasLocalName(run, "r") && elementPrefix(run) == paragraphPrefix;
        // The look starts with the run element's full name, so runs of different namespaces never
        // share a look.
        QByteArray look = run.name();
        look += '|';
        // The bounds check guards against the walk finding fewer text elements than docxTextRuns
        // did.
        if (k < fieldOf.size() && fieldOf[k] > 0) {
            look += "field#" + QByteArray::number(fieldOf[k]);
            slot.plain = false;
        }
        // Every ancestor between run and paragraph adds to the look: a hyperlink by its
        // attributes, so links to different targets differ; a simple field by its attributes; an
        // inner paragraph, that of a text box, by its node address. The address only compares
        // within one parse, so looks are never compared across documents.
        for (pugi::xml_node a = run.parent(); a && a != paragraph; a = a.parent()) {
            if (xml::hasLocalName(a, "hyperlink")) {
                look += "link(" + attributesKey(a) + ')';
            } else if (xml::hasLocalName(a, "fldSimple")) {
                look += "field(" + attributesKey(a) + ')';
                slot.plain = false;
            } else if (xml::hasLocalName(a, "p")) {
                look += "paragraph@" + QByteArray::number(quintptr(a.internal_object()), 16);
                slot.plain = false;
            }
        }
        const pugi::xml_node properties = childNamed(run, "rPr");
        look += '|';
        // The third part of the look is the run's formatting, canonicalised with the ignored
        // properties and toggles above. A full look reads like "w:r|link(id=rId5 )|" followed by
        // that formatting. A run without rPr passes a null node.
        look += canonicalFormatting(properties, kIgnoredRunProperties, kRunToggles);
        slot.look = std::move(look);
        slot.showsOnSpace = showsOnSpace(properties);
    }
    return slots;
}

// The paragraph as notes name it: its index for the main part, its unit id elsewhere.
QString paragraphLabel(const QString& unitId) { return unitId.startsWith(u'p') ? unitId.mid(1) : unitId; }

// Writes one target into a paragraph's runs; false when the paragraph has no run.
bool writeParagraph(const pugi::xml_node& paragraph, const QString& unitId, const RunList& runs, QStringList& notes) {
    // Slots are worked out again from the paragraph being written, so looks match those segments()
    // saw in its own parse of the same bytes. A true result from writeByFormatting adds the
    // tags-lost note.
    const std::vector<TextSlot> slots = docxSlots(paragraph);
    if (slots.empty()) return false;
    if (writeByFormatting(slots, runs)) notes << messages::paragraphTagsLost(paragraphLabel(unitId));
    return true;
}

// Every table of the part whose paragraphs with text all turned right to left is laid out right to left.
void mirrorTables(const DocxTextPart& part, const std::unordered_set<pugi::xml_node_struct*>& rightToLeft) {
    // Every paragraph below the table, nested tables included, is counted. Blank paragraphs are
    // skipped, so a table with only blank paragraphs has no turned one and is left as it is.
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

// The document part is checked before anything else is parsed. It goes in first with an empty
// prefix, so paragraphs() can take m_parts.front().
DocxDocument::DocxDocument(const QByteArray& bytes) : m_archive(std::make_unique<ZipPackage>(bytes)) {
    if (!m_archive->contains(kDocumentPart)) throw FormatError(messages::docxDocumentMissing());
    m_parts.push_back(readTextPart(*m_archive, kDocumentPart, QString()));
    // The number in a prefix is the entry's position in the list numberedEntries returns, not the
    // number in the part's name: the first header found is "h0_", the next "h1_".
    const auto numbered = [this](const QString& stem, const QString& letter) {
        const auto entries = numberedEntries(*m_archive, QStringLiteral("word/") + stem, stem);
        for (size_t i = 0; i < entries.size(); ++i)
            m_parts.push_back(readTextPart(*m_archive, entries[i].first, letter + QString::number(i) + u'_'));
    };
    numbered(QStringLiteral("header"), QStringLiteral("h"));
    numbered(QStringLiteral("footer"), QStringLiteral("f"));
    // Footnote and endnote parts are read only when the package holds them.
    for (const auto& [path, prefix] : {std::pair{QStringLiteral("word/footnotes.xml"), QStringLiteral("fn_")},
                                       std::pair{QStringLiteral("word/endnotes.xml"), QStringLiteral("en_")}})
        if (m_archive->contains(path)) m_parts.push_back(readTextPart(*m_archive, path, prefix));
}

FilterImport DocxDocument::segments(InlineTagRule tags) const {
    FilterImport out;
    for (const DocxTextPart& part : m_parts) {
        // The index counts every paragraph of the part, skipped ones included, so an id names the
        // same paragraph whatever text the other paragraphs hold. A paragraph without text
        // elements, or whose text is all blank, yields no segment.
        for (size_t i = 0; i < part.paragraphs.size(); ++i) {
            const std::vector<TextSlot> slots = docxSlots(part.paragraphs[i]);
            if (slots.empty()) continue;
            QString joined;
            for (const TextSlot& slot : slots) joined += slot.content;
            if (isBlank(joined)) continue;
            const QString id = part.unitPrefix + u'p' + QString::number(i);
            const QString label = part.unitPrefix.isEmpty() ? QString::number(i) : id;
            RunList runs;
            // Under everyRun a note is added only for a paragraph of several text elements; under
            // byFormatting only when runsByFormatting reports at least one tag made.
            if (tags == InlineTagRule::everyRun) {
                runs = runsForEverySlot(slots);
                if (slots.size() > 1) out.notes << messages::docxParagraphRunsTagged(label, qint64(slots.size()));
            } else {
                int made = 0;
                runs = runsByFormatting(slots, &made);
                if (made > 0) out.notes << messages::paragraphRunsFormattedApart(label, made);
            }
            out.segments.push_back({id, std::move(runs)});
        }
    }
    return out;
}

QByteArray DocxDocument::writeTargets(const UnitTargets& targets, const MergeRequest& request, QStringList& notes) {
    // Maps each unit prefix to its part's position; the main part's prefix is the empty string.
    QHash<QString, size_t> partOf;
    for (size_t i = 0; i < m_parts.size(); ++i) partOf.insert(m_parts[i].unitPrefix, i);
    std::vector<std::unordered_set<pugi::xml_node_struct*>> rightToLeft(m_parts.size());
    for (const auto& [id, runs] : targets) {
        const QString text = plainText(runs);
        // The last "p" splits an id into prefix and index: "h0_p12" gives prefix "h0_" and index
        // 12, "fn_p3" gives "fn_" and 3, "p5" gives the main part and 5.
        const qsizetype cut = id.lastIndexOf(u'p');
        // Blank targets are skipped, so their paragraphs keep the source text; so are ids without
        // "p", with an unknown prefix, with a non-numeric index or with an index past the part's
        // paragraphs.
        if (runs.empty() || isBlank(text) || cut < 0) continue;
        const auto part = partOf.constFind(id.left(cut));
        bool ok = false;
        const int index = id.mid(cut + 1).toInt(&ok);
        if (part == partOf.constEnd() || !ok || index < 0 || size_t(index) >= m_parts[*part].paragraphs.size()) continue;
        DocxTextPart& target = m_parts[*part];
        const pugi::xml_node paragraph = target.paragraphs[size_t(index)];
        if (!writeParagraph(paragraph, id, runs, notes)) continue;
        target.part.changed = true;
        // A paragraph is turned right to left only after its runs were written, and is recorded by
        // node address so mirrorTables can check its tables.
        if (request.turnsRightToLeft(text)) {
            makeDocxParagraphRightToLeft(paragraph);
            rightToLeft[*part].insert(paragraph.internal_object());
        }
    }
    std::vector<XmlPart*> changed;
    for (size_t i = 0; i < m_parts.size(); ++i) {
        // Tables are mirrored only in parts where some paragraph turned. Every part is handed on
        // with the changed flag set above.
        if (!rightToLeft[i].empty()) mirrorTables(m_parts[i], rightToLeft[i]);
        changed.push_back(&m_parts[i].part);
    }
    return writeChangedParts(*m_archive, changed);
}

FilterImport DocxFilter::read(const QByteArray& original, InlineTagRule tags) const {
    return DocxDocument(original).segments(tags);
}

// Ids starting with "h" are headers. An "f" counts as a footer only when a digit follows, so
// footnote ids ("fn_p0") are not footers; everything else, main part and endnotes included, is
// none.
OptionalContent DocxFilter::contentOf(const QString& unitId) const {
    if (unitId.startsWith(u'h')) return OptionalContent::headers;
    if (unitId.size() > 1 && unitId.front() == u'f' && unitId[1].isDigit()) return OptionalContent::footers;
    return OptionalContent::none;
}

FilterMerge DocxFilter::merge(const QByteArray& original, const UnitTargets& targets, const MergeRequest& request) const {
    // Each merge parses the original again, so one merge's changes never reach the next.
    DocxDocument document(original);
    FilterMerge out;
    out.bytes = document.writeTargets(targets, request, out.notes);
    return out;
}

}  // namespace lumo

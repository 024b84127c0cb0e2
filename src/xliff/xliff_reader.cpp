// XliffCodec::import: bytes to an XliffDocument. Tolerant of structural
// problems (they become diagnostics); only unreadable bytes, unparsable XML, a
// foreign root element and a version other than 1.2 stop the import.

#include "domain/errors.h"
#include "domain/messages.h"
#include "xliff/xliff_document.h"
#include "xliff/xliff_layout.h"
#include "xliff/xliff_parts.h"
#include "xliff/xml_text.h"

#include <QSet>
#include <QStringDecoder>
#include <algorithm>
#include <utility>
#include <vector>

namespace lumo {

namespace {

using xml::hasLocalName;
using xml::qs;

// Inline tags nested deeper than this are refused: every later step (numbering,
// encoding, freeing the runs) walks them recursively.
constexpr int kMaxInlineDepth = 256;

bool isBlank(const char* s) {
    for (; *s; ++s)
        if (!(*s == ' ' || *s == '\t' || *s == '\r' || *s == '\n')) return false;
    return true;
}

std::optional<QString> attr(const pugi::xml_node& node, const char* name) {
    const pugi::xml_attribute a = node.attribute(name);
    if (!a) return std::nullopt;
    return qs(a.value());
}

// UTF-8 to a QString holding no spare capacity, in one allocation: a document
// keeps hundreds of thousands of these. The text is decoded into a reused
// buffer sized for the worst case, then copied once.
QString exactString(QByteArrayView utf8) {
    // A U+FEFF at the start of a text is a character, not a mark to drop.
    static thread_local QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                                         QStringDecoder::Flag::ConvertInitialBom);
    static thread_local std::vector<QChar> buffer;
    if (buffer.size() < size_t(utf8.size())) buffer.resize(size_t(utf8.size()));
    const QChar* end = decoder.appendToBuffer(buffer.data(), utf8);
    return QString(buffer.data(), end - buffer.data());
}

// The text of one element's run of text and CDATA nodes, copied only when it
// is made of more than one node.
class TextPieces {
public:
    void add(const char* piece) {
        if (!*piece) return;  // an empty CDATA section adds nothing
        if (!m_single && m_joined.isEmpty()) {
            m_single = piece;
            return;
        }
        if (m_single) m_joined.append(std::exchange(m_single, nullptr));
        m_joined.append(piece);
    }
    // Adds the text gathered so far as a run, if any, and starts again.
    void flushInto(RunList& out) {
        if (m_single) out.push_back(makeText(exactString(std::exchange(m_single, nullptr))));
        else if (!m_joined.isEmpty()) out.push_back(makeText(exactString(std::exchange(m_joined, {}))));
    }

private:
    const char* m_single = nullptr;
    QByteArray m_joined;
};

void runsFromElement(const pugi::xml_node& element, RunList& out, int depth) {
    if (depth > kMaxInlineDepth)
        throw XliffParseException(messages::xliffInvalidXml(messages::xmlInlineTooDeep(kMaxInlineDepth)));
    TextPieces text;
    for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling()) {
        switch (c.type()) {
            case pugi::node_pcdata:
            case pugi::node_cdata:
                text.add(c.value());
                break;
            case pugi::node_element: {
                text.flushInto(out);
                AttributeList attributes;
                for (pugi::xml_attribute a = c.first_attribute(); a; a = a.next_attribute())
                    attributes.push_back({qs(a.name()), qs(a.value())});
                RunList children;
                runsFromElement(c, children, depth + 1);
                const bool selfClosing = !c.first_child();
                out.push_back(makeInline(qs(xml::localName(c.name())), std::move(attributes),
                                         std::move(children), selfClosing));
                break;
            }
            default:  // comments and processing instructions are dropped
                break;
        }
    }
    text.flushInto(out);
}

RunList runsOf(const pugi::xml_node& element) {
    RunList runs;
    if (element) runsFromElement(element, runs, 0);
    return runs;
}

SegmentState stateOnImport(const pugi::xml_node& target, const RunList& targetRuns) {
    const bool content = hasContent(targetRuns);
    const char* state = target ? target.attribute("state").value() : "";
    auto is = [&](const char* v) { return std::strcmp(state, v) == 0; };
    if (is("translated")) return SegmentState::translated;
    if (is("needs-review-translation") || is("needs-review-signoff") || is("needs-review-l10n") ||
        is("needs-review-adaptation"))
        return SegmentState::reviewed;
    if (is("final") || is("signed-off")) return SegmentState::approved;
    // Values that say the text still needs work count as "new" does.
    if (is("new") || is("needs-translation") || is("needs-l10n") || is("needs-adaptation"))
        return content ? SegmentState::draft : SegmentState::initial;
    return content ? SegmentState::translated : SegmentState::initial;
}

// All text inside an element, nested elements' text included.
QString textContent(const pugi::xml_node& node) { return exactString(xml::descendantText(node)); }

[[noreturn]] void throwInvalidXml(const QString& detail) {
    throw XliffParseException(messages::xliffInvalidXml(detail), detail);
}

QString describe(const pugi::xml_parse_result& result, qsizetype offset) {
    return messages::xmlErrorAt(qs(result.description()), offset);
}

// Parses the whole text only to report where it is not well-formed.
[[noreturn]] void throwParseErrorOf(const QByteArray& text, qsizetype begin) {
    pugi::xml_document doc;
    const auto result = doc.load_buffer(text.constData() + begin, size_t(text.size() - begin),
                                        pugi::parse_full | pugi::parse_ws_pcdata, pugi::encoding_utf8);
    if (!result) throwInvalidXml(describe(result, result.offset));
    if (!doc.document_element()) throwInvalidXml(messages::xmlNoRootElement());
    throwInvalidXml(messages::xmlUnbalanced());
}

}  // namespace

// Reads a document one unit at a time: the skeleton (the file with every unit
// cut down to an empty placeholder) gives the files, bodies and groups; each
// unit is parsed on its own, read into segments, and dropped.
class XliffReader {
public:
    explicit XliffReader(XliffDocument& doc) : m_doc(doc) {}

    void read() {
        const QByteArray& text = m_doc.m_text;
        const qsizetype begin = m_doc.m_begin;
        const xliff_layout::Layout layout = xliff_layout::scanLayout(text, begin);
        if (!layout.ok) throwParseErrorOf(text, begin);
        for (const auto& span : layout.units) m_doc.m_units.push_back({span.start, span.end, {}, false});
        m_doc.m_segments.reserve(layout.units.size());
        m_doc.m_segmentUnit.reserve(layout.units.size());

        // The skeleton: the file with every unit cut down to an empty
        // placeholder, so its tree stays small; a placeholder's offset tells
        // which unit it stands for.
        QByteArray skeleton;
        qsizetype pos = begin;
        m_placeholderOffsets.reserve(layout.units.size());
        for (const auto& span : layout.units) {
            skeleton.append(text.constData() + pos, span.start - pos);
            m_placeholderOffsets.push_back(skeleton.size() + 1);  // where the element name starts
            skeleton += "<trans-unit/>";
            pos = span.end;
        }
        skeleton.append(text.constData() + pos, text.size() - pos);

        pugi::xml_document tree;
        constexpr unsigned kParse = pugi::parse_full & ~pugi::parse_ws_pcdata;
        if (!tree.load_buffer_inplace(skeleton.data(), size_t(skeleton.size()), kParse, pugi::encoding_utf8))
            throwParseErrorOf(text, begin);
        const pugi::xml_node root = tree.document_element();
        if (!root) throwInvalidXml(messages::xmlNoRootElement());
        const char* local = xml::localName(root.name());
        if (std::strcmp(local, "xliff") != 0) throw XliffUnsupportedException(messages::xliffRootNotXliff(qs(local)));
        const QString version = qs(root.attribute("version").value());
        if (!version.startsWith(QStringLiteral("1.2")))
            throw XliffUnsupportedException(messages::xliffVersionUnsupported(version));
        readRoot(root);
    }

private:

    void readRoot(const pugi::xml_node& root) {
        std::vector<pugi::xml_node> fileNodes;
        for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling())
            if (isXliffElement(c, "file")) fileNodes.push_back(c);
        if (fileNodes.empty())
            add(XliffSeverity::error, "missing-file", QStringLiteral("No <file> element found under <xliff>."));
        QSet<QString> usedIds;
        for (size_t i = 0; i < fileNodes.size(); ++i) readFile(fileNodes[i], static_cast<int>(i), usedIds);
    }

    void add(XliffSeverity severity, const char* code, QString message,
             std::optional<QString> unitId = std::nullopt, std::optional<QString> mid = std::nullopt) {
        m_doc.m_diagnostics.push_back({severity, QString::fromLatin1(code), std::move(message), std::move(unitId),
                                 std::move(mid)});
    }

    void readFile(const pugi::xml_node& file, int i, QSet<QString>& usedIds) {
        const pugi::xml_attribute idAttr = file.attribute("id");
        QString id = (idAttr && !isBlank(idAttr.value())) ? qs(idAttr.value())
                                                          : QStringLiteral("file_") + QString::number(i);
        if (usedIds.contains(id)) {
            const QString newId = id + u'_' + QString::number(i);
            add(XliffSeverity::warning, "duplicate-file-id",
                QStringLiteral("Duplicate <file id=\"%1\">; using \"%2\" internally.").arg(id, newId));
            id = newId;
        }
        usedIds.insert(id);

        XliffFileInfo info;
        info.id = id;
        if (auto lang = attr(file, "source-language")) {
            info.sourceLanguage = *lang;
        } else {
            add(XliffSeverity::warning, "missing-source-language",
                QStringLiteral("<file id=\"%1\"> has no source-language; using \"und\".").arg(id));
            info.sourceLanguage = QStringLiteral("und");
        }
        info.targetLanguage = attr(file, "target-language");
        info.original = attr(file, "original");

        pugi::xml_node body;
        for (pugi::xml_node c = file.first_child(); c; c = c.next_sibling())
            if (isXliffElement(c, "body")) { body = c; break; }
        if (!body) {
            add(XliffSeverity::warning, "missing-body", QStringLiteral("<file id=\"%1\"> has no <body>.").arg(id));
        } else {
            for (const pugi::xml_node& placeholder : collectUnits(body))
                if (readUnit(unitIndexOf(placeholder), scopeOf(placeholder.parent()), id)) ++info.unitCount;
        }
        m_doc.m_files.push_back(std::move(info));
    }

    // trans-units of a body in document order, groups walked where they stand.
    std::vector<pugi::xml_node> collectUnits(const pugi::xml_node& body) {
        std::vector<pugi::xml_node> units;
        std::vector<pugi::xml_node> stack{body.first_child()};
        while (!stack.empty()) {
            pugi::xml_node node = stack.back();
            stack.pop_back();
            if (!node) continue;
            stack.push_back(node.next_sibling());
            if (hasLocalName(node, "trans-unit")) {
                units.push_back(node);
            } else if (hasLocalName(node, "group")) {
                stack.push_back(node.first_child());
            } else if (hasLocalName(node, "bin-unit")) {
                add(XliffSeverity::warning, "skipped-bin-unit",
                    QStringLiteral("<bin-unit> is preserved but not editable in Phase 1."));
            }
        }
        return units;
    }

    // The index in the document's scopes of the XLIFF prefixes at a unit's
    // parent, added when new. Neighbouring units mostly share their parent.
    quint16 scopeOf(const pugi::xml_node& parent) {
        if (parent == m_lastParent) return m_lastScope;
        XliffPrefixes prefixes = xliffPrefixesAt(parent);
        auto& scopes = m_doc.m_scopes;
        auto it = std::find(scopes.begin(), scopes.end(), prefixes);
        if (it == scopes.end()) {
            if (scopes.size() > 0xFFFF) throwInvalidXml(messages::xmlTooManyNamespaceScopes());
            it = scopes.insert(scopes.end(), std::move(prefixes));
        }
        m_lastParent = parent;
        m_lastScope = quint16(it - scopes.begin());
        return m_lastScope;
    }

    // Parses unit i on its own and reads it into segments.
    bool readUnit(int index, quint16 scope, const QString& fileId) {
        m_doc.m_units[size_t(index)].scope = scope;
        const XliffPrefixes& outer = m_doc.m_scopes[scope];
        const pugi::xml_node unit = parsedUnit(index);
        const int n = static_cast<int>(m_doc.m_segments.size());
        const pugi::xml_attribute idAttr = unit.attribute("id");
        QString unitId;
        if (idAttr && !isBlank(idAttr.value())) {
            unitId = exactString(idAttr.value());
        } else {
            unitId = QStringLiteral("unit_") + QString::number(n);
            add(XliffSeverity::error, "missing-unit-id",
                QStringLiteral("<trans-unit> has no id; using \"%1\".").arg(unitId), unitId);
        }
        const UnitParts parts = unitParts(unit);
        const std::optional<QString> note =
            parts.note ? std::optional<QString>(textContent(parts.note).trimmed()) : std::nullopt;
        if (!parts.source && !parts.segSource) {
            add(XliffSeverity::error, "missing-source", QStringLiteral("Unit has neither <source> nor <seg-source>."),
                unitId);
            return false;
        }

        std::vector<pugi::xml_node> marks;
        for (pugi::xml_node c = parts.segSource.first_child(); c; c = c.next_sibling()) {
            if (!isXliffElement(c, "mrk", outer)) continue;
            const pugi::xml_attribute mtype = c.attribute("mtype");
            if (!mtype || std::strcmp(mtype.value(), "seg") == 0) marks.push_back(c);
        }

        if (marks.empty()) {
            if (parts.segSource)
                add(XliffSeverity::warning, "empty-seg-source",
                    QStringLiteral("<seg-source> has no <mrk mtype=\"seg\">; treating the unit as a single segment."),
                    unitId);
            RunList target = runsOf(parts.target);
            const SegmentState state = stateOnImport(parts.target, target);
            addSegment({fileId, unitId, std::nullopt}, n, runsOf(parts.source ? parts.source : parts.segSource),
                       std::move(target), state, note, index);
            return true;
        }

        QList<QString> targetMidOrder;
        const QHash<QString, pugi::xml_node> targetMarks = targetMarksOf(parts.target, outer, &targetMidOrder);
        QSet<QString> sourceMids;
        int made = 0;
        for (const pugi::xml_node& mark : marks) {
            const pugi::xml_attribute midAttr = mark.attribute("mid");
            if (midAttr) sourceMids.insert(qs(midAttr.value()));
            if (!midAttr || isBlank(midAttr.value())) {
                add(XliffSeverity::error, "missing-mid", QStringLiteral("<mrk mtype=\"seg\"> has no mid attribute."),
                    unitId);
                continue;
            }
            const QString mid = qs(midAttr.value());
            const pugi::xml_node targetMark = targetMarks.value(mid);
            if (parts.target && !targetMark)
                add(XliffSeverity::warning, "target-mid-mismatch",
                    QStringLiteral("<target> has no <mrk mid=\"%1\">; segment starts empty.").arg(mid), unitId, mid);
            RunList target = runsOf(targetMark);
            const SegmentState state = stateOnImport(parts.target, target);
            addSegment({fileId, unitId, mid}, n + made, runsOf(mark), std::move(target), state, note, index);
            ++made;
        }
        for (const QString& mid : targetMidOrder)
            if (!sourceMids.contains(mid))
                add(XliffSeverity::warning, "unpaired-target-mrk",
                    QStringLiteral("<target> contains <mrk mid=\"%1\"> with no matching source segment.").arg(mid),
                    unitId, mid);
        return true;
    }

    void addSegment(SegmentRef ref, int ordinal, RunList source, RunList target, SegmentState state,
                    const std::optional<QString>& note, int unitIndex) {
        m_doc.m_segments.emplace_back(std::move(ref), ordinal, std::move(source), std::move(target), state, note);
        m_doc.m_segmentUnit.push_back(unitIndex);
    }

    int unitIndexOf(const pugi::xml_node& placeholder) const {
        const auto it = std::lower_bound(m_placeholderOffsets.begin(), m_placeholderOffsets.end(),
                                         qsizetype(placeholder.offset_debug()));
        return int(it - m_placeholderOffsets.begin());
    }

    // The parsed element of unit `index`. Units are parsed in batches of about
    // a megabyte (asked for in increasing order), so the reader never holds a
    // tree of the whole file and parses few times.
    pugi::xml_node parsedUnit(int index) {
        if (index < m_batchFirst || index >= m_batchFirst + int(m_batchUnits.size())) parseBatchFrom(index);
        return m_batchUnits[size_t(index - m_batchFirst)];
    }

    void parseBatchFrom(int first) {
        constexpr qsizetype kBatchBytes = 1 << 20;
        const auto& units = m_doc.m_units;
        const char* text = m_doc.m_text.constData();
        m_batchText.assign("<b>");
        int last = first;
        do {
            m_batchText.append(text + units[size_t(last)].start, size_t(units[size_t(last)].end - units[size_t(last)].start));
            ++last;
        } while (last < int(units.size()) && qsizetype(m_batchText.size()) < kBatchBytes);
        m_batchText.append("</b>");
        m_batchTree.reset();
        constexpr unsigned kParse = pugi::parse_full | pugi::parse_ws_pcdata;
        if (!m_batchTree.load_buffer_inplace(m_batchText.data(), m_batchText.size(), kParse, pugi::encoding_utf8)) {
            // Find the unit at fault, for an offset that points into the file.
            for (int i = first; i < last; ++i) {
                const auto& span = units[size_t(i)];
                pugi::xml_document single;
                const auto result = single.load_buffer(text + span.start, size_t(span.end - span.start), kParse,
                                                       pugi::encoding_utf8);
                if (!result) throwInvalidXml(describe(result, span.start - m_doc.m_begin + result.offset));
            }
            throwInvalidXml(messages::xmlUnbalanced());
        }
        m_batchFirst = first;
        m_batchUnits.clear();
        for (pugi::xml_node n = m_batchTree.document_element().first_child(); n; n = n.next_sibling())
            m_batchUnits.push_back(n);
        if (int(m_batchUnits.size()) != last - first) throwInvalidXml(messages::xmlUnbalanced());
    }

    XliffDocument& m_doc;
    std::vector<qsizetype> m_placeholderOffsets;  // in the skeleton, by unit index
    std::string m_batchText;        // "<b>" + a run of units + "</b>"; the batch tree points into it
    pugi::xml_document m_batchTree;
    std::vector<pugi::xml_node> m_batchUnits;
    int m_batchFirst = 0;
    pugi::xml_node m_lastParent;  // the parent scopeOf saw last, and its scope
    quint16 m_lastScope = 0;
};

std::unique_ptr<XliffDocument> XliffCodec::import(const QByteArray& bytes, const QString& fileName) {
    DecodedXliffUtf8 decoded = decodeXliffBytesToUtf8(bytes);
    std::unique_ptr<XliffDocument> doc(new XliffDocument());
    doc->m_text = std::move(decoded.utf8);
    doc->m_begin = decoded.begin;
    doc->m_encoding = decoded.encoding;
    doc->m_hasBom = decoded.hasBom;
    doc->m_fileName = fileName;
    XliffReader(*doc).read();
    doc->m_segments.shrink_to_fit();
    doc->m_segmentUnit.shrink_to_fit();
    return doc;
}

}  // namespace lumo

// XliffCodec::import: bytes to an XliffDocument. Tolerant of structural
// problems (they become diagnostics); only unreadable bytes, unparsable XML, a
// foreign root element and a version other than 1.2 stop the import.

#include "domain/errors.h"
#include "xliff/xliff_document.h"
#include "xliff/xml_text.h"

#include <QSet>
#include <vector>

namespace lumo {

namespace {

using xml::hasExactName;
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

void runsFromElement(const pugi::xml_node& element, RunList& out, int depth) {
    if (depth > kMaxInlineDepth)
        throw XliffParseException(QStringLiteral("Invalid XML: inline tags are nested more than %1 levels deep")
                                      .arg(kMaxInlineDepth));
    QByteArray pending;
    auto flush = [&] {
        if (!pending.isEmpty()) out.push_back(makeText(QString::fromUtf8(pending)));
        pending.clear();
    };
    for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling()) {
        switch (c.type()) {
            case pugi::node_pcdata:
            case pugi::node_cdata:
                pending.append(c.value());
                break;
            case pugi::node_element: {
                flush();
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
    flush();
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
    if (is("translated")) return SegmentState::Translated;
    if (is("needs-review-translation") || is("needs-review-signoff")) return SegmentState::Reviewed;
    if (is("final") || is("signed-off")) return SegmentState::Approved;
    if (is("new")) return content ? SegmentState::Draft : SegmentState::Initial;
    return content ? SegmentState::Translated : SegmentState::Initial;
}

// All text inside an element, nested elements' text included.
QString textContent(const pugi::xml_node& node) {
    QByteArray text;
    for (pugi::xml_node n = node.first_child(); n;) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) text.append(n.value());
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (n && !n.next_sibling() && n != node) n = n.parent();
        if (!n || n == node) break;
        n = n.next_sibling();
    }
    return QString::fromUtf8(text);
}

// Offsets of the root element's first and one-past-last byte, found lexically
// in text that the parser has already accepted.
std::pair<qsizetype, qsizetype> rootSpan(const QByteArray& text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (i < n) {
        if (isSpace(text[i])) {
            ++i;
        } else if (text.sliced(i).startsWith("<?")) {
            const qsizetype e = text.indexOf("?>", i + 2);
            i = e < 0 ? n : e + 2;
        } else if (text.sliced(i).startsWith("<!--")) {
            const qsizetype e = text.indexOf("-->", i + 4);
            i = e < 0 ? n : e + 3;
        } else if (text.sliced(i).startsWith("<!")) {  // DOCTYPE, possibly with an internal subset
            int bracket = 0;
            char quote = 0;
            for (++i; i < n; ++i) {
                const char c = text[i];
                if (quote) {
                    if (c == quote) quote = 0;
                } else if (c == '"' || c == '\'') quote = c;
                else if (c == '[') ++bracket;
                else if (c == ']') --bracket;
                else if (c == '>' && bracket <= 0) { ++i; break; }
            }
        } else {
            break;
        }
    }
    const qsizetype start = i;
    qsizetype end = n;
    while (end > start) {
        if (isSpace(text[end - 1])) {
            --end;
        } else if (text.first(end).endsWith("-->")) {
            end = text.lastIndexOf("<!--", end - 3);
        } else if (text.first(end).endsWith("?>")) {
            end = text.lastIndexOf("<?", end - 2);
        } else {
            break;
        }
        if (end < start) { end = n; break; }
    }
    return {start, end};
}

class Reader {
public:
    explicit Reader(XliffDocument& doc, std::vector<XliffFileInfo>& files, std::vector<Segment>& segments,
                    QHash<SegmentRef, SegmentBinding>& bindings, std::vector<XliffDiagnostic>& diagnostics)
        : m_files(files), m_segments(segments), m_bindings(bindings), m_diagnostics(diagnostics) {
        Q_UNUSED(doc);
    }

    void readRoot(const pugi::xml_node& root) {
        std::vector<pugi::xml_node> fileNodes;
        for (pugi::xml_node c = root.first_child(); c; c = c.next_sibling())
            if (hasExactName(c, "file")) fileNodes.push_back(c);
        if (fileNodes.empty())
            add(XliffSeverity::error, "missing-file", QStringLiteral("No <file> element found under <xliff>."));
        QSet<QString> usedIds;
        for (size_t i = 0; i < fileNodes.size(); ++i) readFile(fileNodes[i], static_cast<int>(i), usedIds);
    }

private:
    void add(XliffSeverity severity, const char* code, QString message,
             std::optional<QString> unitId = std::nullopt, std::optional<QString> mid = std::nullopt) {
        m_diagnostics.push_back({severity, QString::fromLatin1(code), std::move(message), std::move(unitId),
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
            if (hasExactName(c, "body")) { body = c; break; }
        if (!body) {
            add(XliffSeverity::warning, "missing-body", QStringLiteral("<file id=\"%1\"> has no <body>.").arg(id));
        } else {
            for (const pugi::xml_node& unit : collectUnits(body))
                if (readUnit(unit, id)) ++info.unitCount;
        }
        m_files.push_back(std::move(info));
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

    bool readUnit(const pugi::xml_node& unit, const QString& fileId) {
        const int n = static_cast<int>(m_segments.size());
        const pugi::xml_attribute idAttr = unit.attribute("id");
        QString unitId;
        if (idAttr && !isBlank(idAttr.value())) {
            unitId = qs(idAttr.value());
        } else {
            unitId = QStringLiteral("unit_") + QString::number(n);
            add(XliffSeverity::error, "missing-unit-id",
                QStringLiteral("<trans-unit> has no id; using \"%1\".").arg(unitId), unitId);
        }
        auto binding = std::make_shared<UnitBinding>();
        binding->unit = unit;
        pugi::xml_node noteNode;
        for (pugi::xml_node c = unit.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) continue;
            const char* local = xml::localName(c.name());
            if (!binding->source && std::strcmp(local, "source") == 0) binding->source = c;
            else if (!binding->segSource && std::strcmp(local, "seg-source") == 0) binding->segSource = c;
            else if (!binding->target && std::strcmp(local, "target") == 0) binding->target = c;
            else if (!noteNode && std::strcmp(local, "note") == 0) noteNode = c;
        }
        const std::optional<QString> note =
            noteNode ? std::optional<QString>(textContent(noteNode).trimmed()) : std::nullopt;
        if (!binding->source && !binding->segSource) {
            add(XliffSeverity::error, "missing-source", QStringLiteral("Unit has neither <source> nor <seg-source>."),
                unitId);
            return false;
        }

        std::vector<pugi::xml_node> marks;
        for (pugi::xml_node c = binding->segSource.first_child(); c; c = c.next_sibling()) {
            if (!hasExactName(c, "mrk")) continue;
            const pugi::xml_attribute mtype = c.attribute("mtype");
            if (!mtype || std::strcmp(mtype.value(), "seg") == 0) marks.push_back(c);
        }

        if (marks.empty()) {
            if (binding->segSource)
                add(XliffSeverity::warning, "empty-seg-source",
                    QStringLiteral("<seg-source> has no <mrk mtype=\"seg\">; treating the unit as a single segment."),
                    unitId);
            RunList target = runsOf(binding->target);
            const SegmentState state = stateOnImport(binding->target, target);
            SegmentRef ref{fileId, unitId, std::nullopt};
            m_segments.emplace_back(ref, n, runsOf(binding->source ? binding->source : binding->segSource),
                                    std::move(target), state, note);
            m_bindings.insert(ref, binding);
            return true;
        }

        QList<QString> targetMidOrder;
        for (pugi::xml_node c = binding->target.first_child(); c; c = c.next_sibling()) {
            if (!hasExactName(c, "mrk")) continue;
            const pugi::xml_attribute mid = c.attribute("mid");
            if (!mid) continue;
            const QString key = qs(mid.value());
            if (!binding->targetMarks.contains(key)) targetMidOrder << key;
            binding->targetMarks.insert(key, c);
        }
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
            const pugi::xml_node targetMark = binding->targetMarks.value(mid);
            if (binding->target && !targetMark)
                add(XliffSeverity::warning, "target-mid-mismatch",
                    QStringLiteral("<target> has no <mrk mid=\"%1\">; segment starts empty.").arg(mid), unitId, mid);
            RunList target = runsOf(targetMark);
            const SegmentState state = stateOnImport(binding->target, target);
            SegmentRef ref{fileId, unitId, mid};
            m_segments.emplace_back(ref, n + made, runsOf(mark), std::move(target), state, note);
            m_bindings.insert(ref, binding);
            ++made;
        }
        for (const QString& mid : targetMidOrder)
            if (!sourceMids.contains(mid))
                add(XliffSeverity::warning, "unpaired-target-mrk",
                    QStringLiteral("<target> contains <mrk mid=\"%1\"> with no matching source segment.").arg(mid),
                    unitId, mid);
        return true;
    }

    std::vector<XliffFileInfo>& m_files;
    std::vector<Segment>& m_segments;
    QHash<SegmentRef, SegmentBinding>& m_bindings;
    std::vector<XliffDiagnostic>& m_diagnostics;
};

}  // namespace

std::unique_ptr<XliffDocument> XliffCodec::import(const QByteArray& bytes, const QString& fileName) {
    const DecodedXliffUtf8 decoded = decodeXliffBytesToUtf8(bytes);
    const QByteArray& text = decoded.utf8;
    std::unique_ptr<XliffDocument> doc(new XliffDocument());
    doc->m_encoding = decoded.encoding;
    doc->m_hasBom = decoded.hasBom;
    doc->m_fileName = fileName;
    doc->m_tree = std::make_unique<pugi::xml_document>();

    // pugixml parses its own copy in place and keeps it for the tree's strings;
    // the decoded text stays intact for the prolog and epilogue.
    void* parseBuffer = pugi::get_memory_allocation_function()(static_cast<size_t>(text.size()) + 1);
    if (!parseBuffer) throw XliffParseException(QStringLiteral("Invalid XML: out of memory"));
    std::memcpy(parseBuffer, text.constData(), static_cast<size_t>(text.size()));
    constexpr unsigned kParse = pugi::parse_full | pugi::parse_ws_pcdata;
    const pugi::xml_parse_result result = doc->m_tree->load_buffer_inplace_own(
        parseBuffer, static_cast<size_t>(text.size()), kParse, pugi::encoding_utf8);
    if (!result) {
        const QString detail = QStringLiteral("%1 at offset %2").arg(qs(result.description())).arg(result.offset);
        throw XliffParseException(QStringLiteral("Invalid XML: ") + detail, detail);
    }
    const pugi::xml_node root = doc->m_tree->document_element();
    if (!root) {
        const QString detail = QStringLiteral("No document element found");
        throw XliffParseException(QStringLiteral("Invalid XML: ") + detail, detail);
    }
    const char* local = xml::localName(root.name());
    if (std::strcmp(local, "xliff") != 0)
        throw XliffUnsupportedException(QStringLiteral("Root element is <%1>, expected <xliff>").arg(qs(local)));
    const QString version = qs(root.attribute("version").value());
    if (!version.startsWith(QStringLiteral("1.2")))
        throw XliffUnsupportedException(
            QStringLiteral("Unsupported XLIFF version \"%1\". Phase 1 supports XLIFF 1.2 only.").arg(version));

    const auto [start, end] = rootSpan(text);
    doc->m_prolog = text.first(start);
    doc->m_epilogue = text.sliced(end);

    Reader reader(*doc, doc->m_files, doc->m_segments, doc->m_bindings, doc->m_diagnostics);
    reader.readRoot(root);
    return doc;
}

}  // namespace lumo

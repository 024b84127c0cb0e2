// The ways out of the XLIFF subsystem: writing edited targets back into the
// units they were read from, saving the bytes safely, and building new XLIFF text.

#include "domain/errors.h"
#include "domain/file_io.h"
#include "domain/messages.h"
#include "xliff/xliff_document.h"
#include "xliff/xliff_parts.h"
#include "xliff/xml_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

namespace lumo {

namespace {

// Maps a segment state to an XLIFF 1.2 state value; initial and draft both give "new", so the two
// cannot be told apart after a round trip.
const char* stateAttributeFor(SegmentState state) {
    switch (state) {
        case SegmentState::initial:
        case SegmentState::draft: return "new";
        case SegmentState::translated: return "translated";
        case SegmentState::reviewed: return "needs-review-translation";
        case SegmentState::approved: return "final";
    }
    // Reached only for a value outside the listed enumerators, which is also written as "new".
    return "new";
}

// Text runs become text nodes, and empty text adds none; inline runs become an element named by
// the tag, with attributes in stored order and children appended by recursion, so depth follows
// the run nesting.
void appendRun(pugi::xml_node parent, const ContentRun& run) {
    if (run.isText()) {
        const QString& text = static_cast<const TextRun&>(run).text();
        if (!text.isEmpty()) parent.append_child(pugi::node_pcdata).set_value(text.toUtf8().constData());
        return;
    }
    const auto& tag = static_cast<const InlineRun&>(run);
    pugi::xml_node element = parent.append_child(tag.tag().toUtf8().constData());
    for (const auto& a : tag.attributes())
        element.append_attribute(a.name.toUtf8().constData()).set_value(a.value.toUtf8().constData());
    for (const auto& child : tag.children()) appendRun(element, *child);
    // A tag that wraps (possibly empty) content keeps its end tag.
    if (!tag.selfClosing() && !element.first_child()) element.append_child(pugi::node_pcdata);
}

// Writes one unit's segments (in the order given) into its parsed element;
// `outer` are the XLIFF prefixes where the unit stands. A new target takes
// the unit's prefix, a new mark the target's.
void applySegments(pugi::xml_node unit, const XliffPrefixes& outer, const std::vector<const Segment*>& segments) {
    // unitParts finds the unit's source, seg-source and target children; only the target is
    // changed here.
    UnitParts parts = unitParts(unit);
    // With no target yet, one is created right after seg-source if there is one, else after
    // source, else at the end of the unit.
    if (!parts.target) {
        const std::string name = prefixOf(unit) + "target";
        const pugi::xml_node after = parts.segSource ? parts.segSource : parts.source;
        parts.target = after ? unit.insert_child_after(name.c_str(), after) : unit.append_child(name.c_str());
    }
    // Marks are keyed by mid; a mark created below is added, so two segments with the same mid
    // share one mark and the later one's runs replace the earlier's.
    QHash<QString, pugi::xml_node> marks = targetMarksOf(parts.target, outer);
    const std::string markName = prefixOf(parts.target) + "mrk";
    for (const Segment* segment : segments) {
        pugi::xml_node container = parts.target;
        // A segment with no mid fills the whole target element.
        if (const auto& mid = segment->ref().mid) {
            container = marks.value(*mid);
            if (!container) {
                // A mark that does not exist yet is appended at the end of the target, as
                // mtype="seg" with the segment's mid.
                container = parts.target.append_child(markName.c_str());
                container.append_attribute("mtype").set_value("seg");
                container.append_attribute("mid").set_value(mid->toUtf8().constData());
                marks.insert(*mid, container);
            }
        }
        writeRunsInto(container, segment->target());
        // The state sits on the target, not on the mark, so with several segments the last one
        // decides it: translated then approved gives "final".
        pugi::xml_attribute state = parts.target.attribute("state");
        if (!state) state = parts.target.append_attribute("state");
        state.set_value(stateAttributeFor(segment->state()));
    }
}

// Encodes the path with Qt's file-name encoding so std::filesystem sees the same file QFile would.
std::filesystem::path fsPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

// Puts the path in native separators into the message and throws; being noreturn, callers can use
// it in a bare if.
[[noreturn]] void ioFailure(QString (*message)(const QString& path, const QString& why), const QString& path,
                            const QString& why) {
    throw IoError(message(QDir::toNativeSeparators(path), why));
}

}  // namespace

// format_raw adds no indentation or line breaks, so the printed node keeps exactly the whitespace
// it parsed with.
QByteArray printCompact(const pugi::xml_node& node) {
    QByteArray out;
    xml::ByteArrayWriter writer(out);
    node.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
    // Line ends were normalised on reading, so a carriage return left in the
    // tree came from a character reference and must stay one.
    if (out.contains('\r')) out.replace("\r", "&#13;");
    return out;
}

// Removes every child first (text, elements, comments), then appends the runs; the element's own
// attributes stay as they are.
void writeRunsInto(pugi::xml_node element, const RunList& runs) {
    while (pugi::xml_node child = element.first_child()) element.remove_child(child);
    for (const auto& run : runs) appendRun(element, *run);
}

// Rewrites only the units that hold one of the given segments, then splices them into the original
// text, so every byte outside those units is kept.
QByteArray XliffCodec::exportDocument(XliffDocument& document, const std::vector<const Segment*>& segments) {
    // The given segments, by unit, each unit's in the order given.
    std::vector<std::pair<int, std::vector<const Segment*>>> byUnit;
    QHash<int, size_t> slot;
    for (const Segment* segment : segments) {
        const size_t ordinal = size_t(segment->ordinal());
        // A segment that sits at its own ordinal in this document is found directly; any other is
        // looked up by its reference, and one not found is skipped.
        const bool own = ordinal < document.m_segments.size() && &document.m_segments[ordinal] == segment;
        const int index = own ? int(ordinal) : document._indexOf(segment->ref());
        if (index < 0) continue;
        const int unit = document.m_segmentUnit[size_t(index)];
        // slot gives a unit's position in byUnit, so units keep the order in which their first
        // segment was given.
        auto it = slot.find(unit);
        if (it == slot.end()) {
            it = slot.insert(unit, byUnit.size());
            byUnit.push_back({unit, {}});
        }
        byUnit[it.value()].second.push_back(segment);
    }

    pugi::xml_document tree;
    std::string buffer;
    for (const auto& [unitIndex, unitSegments] : byUnit) {
        XliffDocument::Unit& unit = document.m_units[size_t(unitIndex)];
        // A unit rewritten by an earlier export starts from those bytes, so repeated exports build
        // on earlier edits; otherwise its original slice [start, end) is used.
        if (unit.isRewritten) buffer.assign(unit.rewritten.constData(), size_t(unit.rewritten.size()));
        else buffer.assign(document.m_text.constData() + unit.start, size_t(unit.end - unit.start));
        // parse_full keeps comments and processing instructions, and parse_ws_pcdata keeps
        // whitespace-only text, so the unit prints back with them.
        tree.reset();
        // The unit parsed when the document was read, so it parses again.
        tree.load_buffer_inplace(buffer.data(), buffer.size(), pugi::parse_full | pugi::parse_ws_pcdata,
                                 pugi::encoding_utf8);
        applySegments(tree.document_element(), document.m_scopes[unit.scope], unitSegments);
        // Marked as rewritten, the unit is spliced in below and is reused by the next export.
        unit.rewritten = printCompact(tree.document_element());
        unit.isRewritten = true;
    }

    const QByteArray& text = document.m_text;
    const bool anyRewritten =
        std::any_of(document.m_units.begin(), document.m_units.end(), [](const auto& u) { return u.isRewritten; });
    // When no unit was ever rewritten, the text is UTF-8 and starts right after the byte-order
    // mark or at 0, the read bytes are returned unchanged.
    if (!anyRewritten && document.encoding() == XliffEncoding::utf8 && document.m_begin == (document.hasBom() ? 3 : 0))
        return text;  // the file as it was read, mark included
    QByteArray utf8;
    utf8.reserve(text.size());
    // Copies the gaps between rewritten units from m_text; with a 100-byte text and [40, 60)
    // rewritten to 30 bytes, the result is 40 + 30 + 40 = 110 bytes.
    qsizetype pos = document.m_begin;
    for (const auto& unit : document.m_units) {
        if (!unit.isRewritten) continue;
        utf8.append(text.constData() + pos, unit.start - pos);
        utf8 += unit.rewritten;
        pos = unit.end;
    }
    utf8.append(text.constData() + pos, text.size() - pos);
    // Converts back to the document's own encoding and byte-order mark choice.
    return encodeXliffUtf8(utf8, document.encoding(), document.hasBom());
}

// Exporting comes first, so the bytes exist before any file is created; returns the backup path
// when an older file was there, else nothing, and any file step that fails throws IoError.
std::optional<QString> saveXliffToFile(XliffDocument& document, const QString& path,
                                       const std::vector<const Segment*>& segments) {
    const QByteArray bytes = XliffCodec::exportDocument(document, segments);
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) ioFailure(messages::folderNotCreated, info.absolutePath(), {});

    // The microsecond clock makes the temporary name differ from any left by an earlier save of
    // the same path.
    const QString tmp = path + QStringLiteral(".tmp.") + QString::number(std::chrono::duration_cast<std::chrono::microseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count());
    writeFileFlushed(tmp, bytes);
    std::optional<QString> backup;
    if (QFileInfo::exists(path)) {
        // The old file stays at path until the rename replaces it in one step,
        // so a crash here leaves the old file, the backup and the new temporary file.
        const QString bak = path + QStringLiteral(".bak");
        std::error_code ec;
        // overwrite_existing replaces the backup of the previous save, so only one backup is kept
        // per path.
        std::filesystem::copy_file(fsPath(path), fsPath(bak),
                                   std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) ioFailure(messages::fileNotBackedUp, path, QString::fromStdString(ec.message()));
        backup = bak;
    }
    std::error_code ec;
    std::filesystem::rename(fsPath(tmp), fsPath(path), ec);
    if (ec) ioFailure(messages::fileNotReplaced, path, QString::fromStdString(ec.message()));
    return backup;
}

// Builds an XLIFF 1.2 text with one file element and one trans-unit per item, each with the item's
// id, its runs as source and an empty target; printing the root alone gives no XML declaration.
QString buildXliffFromSegments(const std::vector<XliffSourceItem>& items, const QString& originalName,
                               const QString& sourceLang, const QString& targetLang) {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("xliff");
    root.append_attribute("version").set_value("1.2");
    root.append_attribute("xmlns").set_value("urn:oasis:names:tc:xliff:document:1.2");
    pugi::xml_node file = root.append_child("file");
    file.append_attribute("source-language").set_value(sourceLang.toUtf8().constData());
    file.append_attribute("target-language").set_value(targetLang.toUtf8().constData());
    file.append_attribute("datatype").set_value("plaintext");
    file.append_attribute("original").set_value(originalName.toUtf8().constData());
    pugi::xml_node body = file.append_child("body");
    for (const auto& item : items) {
        pugi::xml_node unit = body.append_child("trans-unit");
        unit.append_attribute("id").set_value(item.id.toUtf8().constData());
        writeRunsInto(unit.append_child("source"), item.runs);
        unit.append_child("target");
    }
    return QString::fromUtf8(printCompact(root));
}

// Builds a document with no units under the name "pending.xlf" and reads it back through import,
// encoded as UTF-8 without a byte-order mark, so it is set up the same way as a file that was
// opened.
std::unique_ptr<XliffDocument> emptyXliffDocument(const QString& sourceLang, const QString& targetLang) {
    const QString pending = QStringLiteral("pending.xlf");
    const QString text = buildXliffFromSegments({}, pending, sourceLang, targetLang);
    return XliffCodec::import(encodeText(text, XliffEncoding::utf8, false), pending);
}

}  // namespace lumo

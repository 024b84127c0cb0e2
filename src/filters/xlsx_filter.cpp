#include "filters/xlsx_filter.h"

#include "domain/errors.h"
#include "domain/messages.h"
#include "filters/office_direction.h"
#include "filters/run_formatting.h"
#include "filters/xml_part.h"
#include "xliff/xml_text.h"

#include <QRegularExpression>
#include <cstring>
#include <optional>

namespace lumo {

namespace {

struct SheetTarget {
    QString name;
    QString path;
};

// On/off run properties, which mean "on" without a value.
const std::vector<const char*> kRunToggles{"b", "i", "strike", "condense", "extend", "outline", "shadow"};

// Whether a run's properties show on white space: underline or strike-through.
bool showsOnSpace(const pugi::xml_node& properties) {
    const pugi::xml_node underline = childNamed(properties, "u"), strike = childNamed(properties, "strike");
    const QString strikeValue = attributeValue(strike, "val");
    return (underline && attributeValue(underline, "val") != u"none") ||
           (strike && strikeValue != u"0" && strikeValue != u"false");
}

// The text runs of a string item (si or is): a t of its own (the cell's
// font) and each rich-text run r with its t, in order; phonetic runs are
// not text of the cell.
std::vector<TextSlot> itemSlots(const pugi::xml_node& item) {
    std::vector<TextSlot> slots;
    for (pugi::xml_node c = item.first_child(); c; c = c.next_sibling()) {
        pugi::xml_node t;
        pugi::xml_node properties;
        if (xml::hasLocalName(c, "t")) {
            t = c;
        } else if (xml::hasLocalName(c, "r")) {
            t = childNamed(c, "t");
            properties = childNamed(c, "rPr");
        }
        if (!t) continue;
        TextSlot slot;
        slot.text = t;
        slot.content = textOf(t);
        slot.look = canonicalFormatting(properties, {}, kRunToggles, true);
        slot.showsOnSpace = showsOnSpace(properties);
        slots.push_back(std::move(slot));
    }
    return slots;
}

// The text of a string item as the every-run rule read it: every t inside, phonetic runs included.
QString flattenedText(const pugi::xml_node& item) {
    QString text;
    for (const pugi::xml_node& t : elementsNamed(item, "t")) text += textOf(t);
    return text;
}

// Relationship id -> package path of its target.
QHash<QString, QString> readWorkbookRelationships(const ZipPackage& archive) {
    QHash<QString, QString> targets;
    const QString path = QStringLiteral("xl/_rels/workbook.xml.rels");
    if (!archive.contains(path)) return targets;
    const XmlPart part = readXmlPart(archive, path);
    for (const pugi::xml_node& rel : elementsNamed(*part.xml, "Relationship")) {
        const pugi::xml_attribute id = rel.attribute("Id");
        const pugi::xml_attribute target = rel.attribute("Target");
        if (!id || !target) continue;
        QString p = QString::fromUtf8(target.value());
        if (p.startsWith(u'/'))
            p.remove(0, 1);
        else if (!p.startsWith(QStringLiteral("xl/")))
            p.prepend(QStringLiteral("xl/"));
        targets.insert(QString::fromUtf8(id.value()), p);
    }
    return targets;
}

std::vector<SheetTarget> sheetTargets(const ZipPackage& archive) {
    std::vector<SheetTarget> sheets;
    const QHash<QString, QString> relationships = readWorkbookRelationships(archive);
    const QString workbook = QStringLiteral("xl/workbook.xml");
    if (archive.contains(workbook)) {
        const XmlPart part = readXmlPart(archive, workbook);
        for (const pugi::xml_node& sheet : elementsNamed(*part.xml, "sheet")) {
            std::optional<QString> relId;
            for (pugi::xml_attribute a = sheet.first_attribute(); a && !relId; a = a.next_attribute())
                if (std::strcmp(xml::localName(a.name()), "id") == 0) relId = QString::fromUtf8(a.value());
            if (!relId || !relationships.contains(*relId)) continue;
            const pugi::xml_attribute name = sheet.attribute("name");
            sheets.push_back({name ? QString::fromUtf8(name.value()) : QStringLiteral("Sheet"), relationships.value(*relId)});
        }
    }
    if (!sheets.empty()) return sheets;
    for (const auto& [path, number] : numberedEntries(archive, QStringLiteral("xl/worksheets/sheet"), QStringLiteral("sheet")))
        sheets.push_back({QStringLiteral("Sheet") + QString::number(number), path});
    return sheets;
}

// The string item a cell shows: its shared string's si or its own is; none
// for a formula, a string result or a cell of another type.
pugi::xml_node stringItem(const pugi::xml_node& cell, const std::vector<pugi::xml_node>& shared) {
    if (childNamed(cell, "f")) return {};
    const char* type = cell.attribute("t").value();
    if (std::strcmp(type, "s") == 0) {
        const pugi::xml_node v = childNamed(cell, "v");
        if (!v) return {};
        bool ok = false;
        const qlonglong index = textOf(v).trimmed().toLongLong(&ok);
        if (!ok || index < 0 || quint64(index) >= shared.size()) return {};
        return shared[size_t(index)];
    }
    if (std::strcmp(type, "inlineStr") == 0) return childNamed(cell, "is");
    return {};
}

// The cell's text and source runs by the rule; none for a cell without text.
std::optional<std::pair<QString, RunList>> cellContent(const pugi::xml_node& cell,
                                                        const std::vector<pugi::xml_node>& shared, InlineTagRule tags) {
    if (childNamed(cell, "f")) return std::nullopt;
    if (std::strcmp(cell.attribute("t").value(), "str") == 0) {
        const pugi::xml_node v = childNamed(cell, "v");
        if (!v) return std::nullopt;
        const QString text = textOf(v);
        return std::pair{text, RunList{makeText(text)}};
    }
    const pugi::xml_node item = stringItem(cell, shared);
    if (!item) return std::nullopt;
    if (tags == InlineTagRule::everyRun) {
        const QString text = std::strcmp(cell.attribute("t").value(), "s") == 0 ? flattenedText(item) : textOf(item);
        return std::pair{text, RunList{makeText(text)}};
    }
    const std::vector<TextSlot> slots = itemSlots(item);
    QString text;
    for (const TextSlot& slot : slots) text += slot.content;
    return std::pair{text, runsByFormatting(slots)};
}

// Turns the cell into an inline string holding the target: plain text when
// its source string has one look without run properties, otherwise one rich
// run per piece of the target with a copy of the properties of its look's
// source run (see run_formatting.h for how pieces find their look). The new
// elements take the cell's own prefix (none in the usual sheet), so a sheet
// that spells its namespace with a prefix keeps them in it. True when the
// target's tags were lost.
bool writeInlineString(pugi::xml_node cell, const pugi::xml_node& sourceItem, const RunList& target) {
    pugi::xml_attribute type = cell.attribute("t");
    if (!type) type = cell.append_attribute("t");
    type.set_value("inlineStr");
    const QByteArray prefix = elementPrefix(cell);
    const QByteArray isName = prefix + "is", rName = prefix + "r", tName = prefix + "t";
    // The new string is made before the old content goes: an inline string's
    // run properties are copied from inside the cell.
    pugi::xml_node is = cell.append_child(isName.constData());
    const auto addText = [&tName](pugi::xml_node parent, const QString& text) {
        pugi::xml_node t = parent.append_child(tName.constData());
        t.append_attribute("xml:space").set_value("preserve");
        setTextOf(t, text);
    };
    const std::vector<TextSlot> slots = itemSlots(sourceItem);
    const SlotLooks looks = lookOfSlots(slots);
    const auto propertiesOf = [&](int look) {
        return look < 0 ? pugi::xml_node() : childNamed(slots[size_t(looks.firstSlot[size_t(look)])].text.parent(), "rPr");
    };
    bool tagsLost = false;
    if (looks.count() <= 1 && !propertiesOf(looks.dominant)) {
        addText(is, plainText(target));
    } else {
        const TargetPieces cut = targetPieces(target, slots, looks);
        tagsLost = cut.tagsLost;
        for (const TargetPiece& piece : cut.pieces) {
            pugi::xml_node r = is.append_child(rName.constData());
            if (const pugi::xml_node properties = propertiesOf(piece.look)) appendCopyWithPrefix(r, properties, prefix);
            addText(r, piece.text);
        }
    }
    while (cell.first_child() != is) cell.remove_child(cell.first_child());
    while (is.next_sibling()) cell.remove_child(is.next_sibling());
    return tagsLost;
}


// Every view of the sheet shows it right to left (a sheet without views gets one).
void showRightToLeft(pugi::xml_document& sheet) {
    pugi::xml_node worksheet = sheet.document_element();
    pugi::xml_node views = childInSchemaOrder(worksheet, "sheetViews", {"sheetPr", "dimension", "sheetViews"});
    if (!childNamed(views, "sheetView")) {
        const QByteArray name(views.name());
        const QByteArray prefix = name.left(name.indexOf(':') + 1);
        views.append_child(QByteArray(prefix + "sheetView").constData()).append_attribute("workbookViewId").set_value("0");
    }
    for (pugi::xml_node view = views.first_child(); view; view = view.next_sibling()) {
        if (!xml::hasLocalName(view, "sheetView")) continue;
        pugi::xml_attribute rtl = view.attribute("rightToLeft");
        if (!rtl) rtl = view.append_attribute("rightToLeft");
        rtl.set_value("1");
    }
}

}  // namespace

XlsxDocument::XlsxDocument(const QByteArray& bytes, InlineTagRule tags)
    : m_archive(std::make_unique<ZipPackage>(bytes)) {
    const QString sharedPath = QStringLiteral("xl/sharedStrings.xml");
    if (m_archive->contains(sharedPath)) {
        m_sharedStrings = readXmlPart(*m_archive, sharedPath);
        m_sharedItems = elementsNamed(*m_sharedStrings.xml, "si");
    }
    const std::vector<SheetTarget> targets = sheetTargets(*m_archive);
    if (targets.empty()) throw FormatError(messages::xlsxNoWorksheets());
    for (size_t i = 0; i < targets.size(); ++i) {
        XlsxSheet sheet{targets[i].name, {targets[i].path, nullptr, 0, false}, {}};
        if (m_archive->contains(sheet.part.path)) {
            sheet.part = readXmlPart(*m_archive, sheet.part.path);
            for (const pugi::xml_node& cell : elementsNamed(*sheet.part.xml, "c")) {
                const QString ref = QString::fromUtf8(cell.attribute("r").value());
                if (ref.isEmpty()) continue;
                sheet.cells.insert(ref, cell);
                auto content = cellContent(cell, m_sharedItems, tags);
                if (!content || isBlank(content->first)) continue;
                m_segments.push_back({QStringLiteral("x") + QString::number(i) + u'_' + ref, int(m_segments.size()),
                                      int(i), sheet.name, ref, std::move(content->first), std::move(content->second)});
            }
        }
        m_sheets.push_back(std::move(sheet));
    }
    const QString styles = QStringLiteral("xl/styles.xml");
    if (m_archive->contains(styles)) m_styles = readXmlPart(*m_archive, styles);
}

QString XlsxDocument::rightToLeftFormat(const QString& format) {
    const auto known = m_rightToLeftFormats.constFind(format);
    if (known != m_rightToLeftFormats.constEnd()) return *known;
    pugi::xml_node formats = m_styles.xml ? childNamed(childNamed(*m_styles.xml, "styleSheet"), "cellXfs") : pugi::xml_node();
    if (!formats) return format;
    std::vector<pugi::xml_node> all;
    for (pugi::xml_node xf = formats.first_child(); xf; xf = xf.next_sibling())
        if (xml::hasLocalName(xf, "xf")) all.push_back(xf);
    bool ok = false;
    const qulonglong index = format.isEmpty() ? 0 : format.toULongLong(&ok);
    if ((!format.isEmpty() && !ok) || index >= all.size()) return format;
    pugi::xml_node twin = formats.append_copy(all[size_t(index)]);
    pugi::xml_node alignment = childInSchemaOrder(twin, "alignment", {"alignment", "protection", "extLst"});
    pugi::xml_attribute order = alignment.attribute("readingOrder");
    if (!order) order = alignment.append_attribute("readingOrder");
    order.set_value("2");
    pugi::xml_attribute apply = twin.attribute("applyAlignment");
    if (!apply) apply = twin.append_attribute("applyAlignment");
    apply.set_value("1");
    formats.attribute("count") ? formats.attribute("count").set_value(qulonglong(all.size() + 1))
                               : formats.append_attribute("count").set_value(qulonglong(all.size() + 1));
    m_styles.changed = true;
    const QString made = QString::number(all.size());
    m_rightToLeftFormats.insert(format, made);
    return made;
}

QByteArray XlsxDocument::writeTargets(const UnitTargets& targets, const MergeRequest& request, QStringList& notes) {
    static const QRegularExpression idPattern(QStringLiteral("\\Ax([0-9]+)_(.+)\\z"));
    for (const auto& [id, runs] : targets) {
        const QString text = plainText(runs);
        if (isBlank(text)) continue;
        const QRegularExpressionMatch m = idPattern.match(id);
        if (!m.hasMatch()) continue;
        bool ok = false;
        const qulonglong index = m.captured(1).toULongLong(&ok);
        if (!ok || index >= m_sheets.size()) continue;
        XlsxSheet& sheet = m_sheets[index];
        pugi::xml_node cell = sheet.cells.value(m.captured(2));
        if (!cell) continue;
        if (writeInlineString(cell, stringItem(cell, m_sharedItems), runs)) notes << messages::paragraphTagsLost(id);
        sheet.part.changed = true;
        if (!request.turnsRightToLeft(text)) continue;
        const QString format = rightToLeftFormat(QString::fromUtf8(cell.attribute("s").value()));
        if (!format.isEmpty()) (cell.attribute("s") ? cell.attribute("s") : cell.append_attribute("s")).set_value(format.toUtf8().constData());
        if (request.options.mirrorSheets) showRightToLeft(*sheet.part.xml);
    }
    std::vector<XmlPart*> parts{&m_styles};
    for (XlsxSheet& sheet : m_sheets) parts.push_back(&sheet.part);
    return writeChangedParts(*m_archive, parts);
}

FilterImport XlsxFilter::read(const QByteArray& original, InlineTagRule tags) const {
    const XlsxDocument document(original, tags);
    FilterImport out;
    for (const XlsxSegment& s : document.cellSegments()) out.segments.push_back({s.id, s.runs});
    return out;
}

FilterMerge XlsxFilter::merge(const QByteArray& original, const UnitTargets& targets, const MergeRequest& request) const {
    FilterMerge out;
    out.bytes = XlsxDocument(original).writeTargets(targets, request, out.notes);
    return out;
}

}  // namespace lumo

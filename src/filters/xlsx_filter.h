#pragma once
// Excel workbooks, cell by cell. Every worksheet cell holding text (a shared
// string, an inline string or a formula-free string result) is one segment;
// numbers, booleans, dates, errors and formula cells are left alone. The runs
// of a rich-text string formatted apart from its dominant formatting are g
// tags (run_formatting.h; plain text in projects stored under the every-run
// rule). A translated cell becomes an inline-string cell, rich where its
// source was, so the shared-string table and the workbook are never rewritten
// and two cells that shared one source string can be translated differently.

#include "filters/format_filter.h"
#include "filters/package_part.h"

#include <QHash>
#include <QString>
#include <memory>
#include <vector>

namespace lumo {

struct XlsxSegment {
    QString id;  // "x" + sheet index + "_" + cell reference, e.g. "x0_B3"
    int position = 0;  // in the segment list
    int sheetIndex = 0;
    QString sheetName;
    QString cellRef;  // the cell's r attribute as written
    QString text;     // untrimmed
    RunList runs;     // the source runs: the text, tagged by the import's rule
};

struct XlsxSheet {
    QString name;
    XmlPart part;  // part.xml is null when the listed part is missing from the package
    QHash<QString, pugi::xml_node> cells;  // by reference; a later cell with the same reference wins
};

// A workbook as read: the archive and its sheets with their cells. Merging
// changes the trees of its own copy only.
class XlsxDocument {
public:
    // Raises FormatError for a package that is not a ZIP, lists no worksheet
    // ("XLSX has no worksheets") or has a workbook, relationship,
    // shared-string or sheet part that is not well-formed XML; SizeLimitError
    // for an oversized part.
    explicit XlsxDocument(const QByteArray& bytes, InlineTagRule tags = InlineTagRule::byFormatting);

    // By index in the workbook's sheet list (chart sheets and missing parts included).
    const std::vector<XlsxSheet>& sheets() const { return m_sheets; }
    // The text cells, in sheet order, then document order of cells.
    const std::vector<XlsxSegment>& cellSegments() const { return m_segments; }

    // Turns each target's cell into an inline string holding its text, in
    // rich-text runs where the cell's source string has runs formatted apart
    // (units naming no cell and blank texts are skipped; a note where such a
    // cell got a target without a tag) and returns the
    // bytes of the whole package; only the sheets a target was written into
    // are rewritten. A cell whose text the request turns right to left gets
    // a cell format derived from its own with readingOrder="2" (added to
    // xl/styles.xml; a workbook without that part keeps its formats), and with
    // mirrorSheets its sheet is shown right to left.
    QByteArray writeTargets(const UnitTargets& targets, const MergeRequest& request, QStringList& notes);

private:
    // The index of a cell format like `format` that reads right to left, made once per format.
    QString rightToLeftFormat(const QString& format);

    std::unique_ptr<ZipPackage> m_archive;
    std::vector<XlsxSheet> m_sheets;
    std::vector<XlsxSegment> m_segments;
    XmlPart m_sharedStrings;                 // xl/sharedStrings.xml, read only; xml null without one
    std::vector<pugi::xml_node> m_sharedItems;  // its si elements, by index
    XmlPart m_styles;  // xl/styles.xml; xml null when the workbook has none
    QHash<QString, QString> m_rightToLeftFormats;  // cell format index -> its right-to-left twin
};

class XlsxFilter final : public FormatFilter {
public:
    DocumentFormat format() const override { return DocumentFormat::xlsx; }
    FilterMerge merge(const QByteArray& original, const UnitTargets& targets, const MergeRequest& request) const override;

protected:
    FilterImport read(const QByteArray& original, InlineTagRule tags) const override;
};

}  // namespace lumo

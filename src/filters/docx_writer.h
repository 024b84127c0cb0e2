#pragma once
// Two small writers of new Word documents, built without a template: the
// bilingual review document (a two-column table of source and target) and
// the translated document (one right-to-left paragraph per line; the way a
// PDF project is saved). Both write the minimal package of three entries
// ([Content_Types].xml, _rels/.rels, word/document.xml). Neither fails on any
// text: characters XML does not allow are dropped, markup is escaped.

#include <QByteArray>
#include <QString>
#include <vector>

namespace lumo {

struct ReviewRow {
    QString source;
    QString target;
};

// Title (bold, 14 pt), then a right-to-left table with a repeated header row
// and one row per review row: source left to right, target right to left.
// The document carries xml:lang = language.
QByteArray buildBilingualDocx(const std::vector<ReviewRow>& rows, const QString& language, const QString& title);

// A bold right-to-left title paragraph when the title is not blank, then one
// right-to-left paragraph per line (line feeds inside a line become breaks).
// Never an empty body.
QByteArray buildTranslatedDocx(const std::vector<QString>& lines, const QString& title);

// Text for element content and attribute values: characters outside XML 1.0
// dropped, then & < > " ' escaped.
QString escapeDocxText(const QString& text);

}  // namespace lumo

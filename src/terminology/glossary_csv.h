#pragma once
// The glossary's CSV dialect: "," between fields, a line feed between records,
// quotation marks around fields that need them with inner ones doubled.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace lumo {

// Records of the text, each a list of fields. A quotation mark opens a quoted
// part anywhere in a field; carriage returns outside quotes are dropped;
// records whose fields are all empty are left out. Raises FormatError when a
// quoted part is still open at the end of the text, since everything after it
// would otherwise be swallowed into one field.
std::vector<QStringList> parseCsv(const QString& text);

// Fields containing a comma, quotation mark, line feed or carriage return are
// quoted; records are separated by line feeds.
QString buildCsv(const std::vector<QStringList>& records);

}  // namespace lumo

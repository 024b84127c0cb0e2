#pragma once
// Glossary exchange as TBX-Basic.

#include "terminology/term.h"

#include <QString>
#include <optional>
#include <vector>

namespace lumo {

// One term pair read from a TBX file; languages as written in the file.
struct TbxEntry {
    QString sourceTerm;
    QString targetTerm;
    QString sourceLang;
    QString targetLang;
    std::optional<QString> definition;
    bool deprecated = false;
    bool caseSensitive = false;

    bool operator==(const TbxEntry&) const = default;
};

struct TbxImportResult {
    std::vector<TbxEntry> entries;
    int skipped = 0;  // term entries that gave no source/target pair
};

// The TBX-Basic document of the terms, one term entry per term in list order
// (ids e1, e2, ...), forbidden terms marked deprecated, case-sensitive ones
// marked with a "caseSensitive" note so the flag survives a round trip.
QString buildTbx(const std::vector<Term>& terms);

// Term pairs of every term entry whose language sets match the requested
// languages (case-insensitive, and a region matches its language: en-US and en).
// A language set's term is the first non-empty one of its term groups, written
// as "tig/term" or as "ntig/termGrp/term". The bytes are decoded as their mark
// or zero bytes say (UTF-8 or UTF-16, domain/text_encoding.h). Raises
// FormatError when the text is not well-formed XML.
TbxImportResult parseTbx(const QByteArray& bytes, const QString& sourceLang, const QString& targetLang);

}  // namespace lumo

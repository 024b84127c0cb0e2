#pragma once
// Translation memory exchange as TMX 1.4.

#include "memory/tm_entry.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

namespace lumo {

struct TmxImportResult {
    int imported = 0;    // pairs that became new entries of the memory
    int duplicates = 0;  // pairs whose entry was already there (earlier in the file included): it takes their texts
    int skipped = 0;     // units not read as a pair: without two usable languages, or with a blank side

    bool operator==(const TmxImportResult&) const = default;
};

// Bounds that keep a hostile or broken file from exhausting memory: the reader
// never holds more than about maxPieceBytes of unparsed input, nor a segment
// longer than maxSegmentLength UTF-16 code units (its text and codes, each end
// of a tag counting eight), nor units waiting for the header longer than that
// in all.
struct TmxLimits {
    qint64 maxPieceBytes = 16 * 1024 * 1024;
    qint64 maxSegmentLength = 1'000'000;
};

// Writes a TMX document unit by unit, as UTF-8, so a large memory is never
// held twice: the header (with "srclang" only when a source language is
// given), then one unit per add(), then the end on finish(). A pair's tags
// are written as TMX inline elements with their codes: a tag around text as
// a bpt/ept pair (or the hi it came as), one standing alone as a ph (or the
// it it came as), each with its number as "x" (and as the "i" of a pair).
class TmxWriter {
public:
    explicit TmxWriter(const std::optional<QString>& sourceLang);
    void add(const TmEntry& entry);
    QByteArray finish();

private:
    QByteArray m_out;
};

// The TMX document of the entries whose languages equal the given ones (a
// language not given matches every entry), in list order: UTF-8, on one line,
// without an XML declaration; "srclang" in the header only when sourceLang is given.
QByteArray buildTmx(const std::vector<TmEntry>& entries, const std::optional<QString>& sourceLang,
                    const std::optional<QString>& targetLang);

// Reads the file as a stream, in the encoding its byte-order mark or zero
// bytes name (UTF-8 otherwise; see domain/text_encoding.h) with malformed
// sequences replaced, and hands each usable pair to onPair in document order:
// an entry with its language codes exactly as written, its plain texts, and
// when the unit has inline codes, its tagged texts and codes (tm_entry.h);
// nothing else of the entry is set. A segment's inline elements are its
// tags: a bpt and its ept (by "i") a tag around text ("[[n]]…[[/n]]"), so is
// a hi; a ph, it or ut, or a bpt or ept without its other end, a tag standing
// alone ("[[n/]]"). What a code element holds is the tag's code, not text
// (a "sub" inside is kept in the code); the text of a hi is text. The source's
// tags are numbered in the order they start, a target tag takes the number
// of the source tag with its "x" and kind, else with its element, code and
// type.
// A pair's source is the language the unit's "srclang" names, else the one the
// header's names, when the unit has it; otherwise its first language. A unit
// that (against TMX's order) comes before the header and the body waits for
// the header, so the header's "srclang" applies to it too. Units
// without two usable languages, or whose source or target is blank, are
// dropped with a warning each. Raises FormatError when the XML is not well-formed or a
// limit is exceeded; pairs handed over before that must then be discarded.
void readTmx(QIODevice& device, QStringList& warnings, const std::function<void(TmEntry&&)>& onPair,
             const TmxLimits& limits = {});

// readTmx over bytes, as entries with new ids, normalised sources, created now,
// without project and use count 0.
std::vector<TmEntry> parseTmx(const QByteArray& bytes, QStringList& warnings);

}  // namespace lumo

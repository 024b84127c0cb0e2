#pragma once
// What the tags of a stored pair stand for, beside their numbers in the pair's
// tagged texts: the TMX inline element each is exchanged as, and the native
// code it holds (the markup of the file the pair came from), so a memory
// exported for other tools keeps its formatting where it was.

#include "domain/content_run.h"
#include "domain/inline_codec.h"

#include <QString>
#include <vector>

namespace lumo {

// A piece of native code: code text, or a sub-flow (TMX "sub": translatable
// text inside a code, an image's alternative text, say).
struct CodePiece {
    QString text;
    bool sub = false;
    bool operator==(const CodePiece&) const = default;
};
using NativeCode = std::vector<CodePiece>;

struct InlineCode {
    // The TMX element: a tag around text is a bpt/ept pair or a "hi"; a tag
    // standing alone is a "ph", or an "it" (one end of a pair whose other end
    // is outside the segment).
    enum class Element { pair, highlight, placeholder, isolatedBegin, isolatedEnd };
    qint64 number = 0;
    Element element = Element::pair;
    NativeCode code;     // of bpt, ph or it
    NativeCode endCode;  // of ept
    QString type;        // TMX "type", empty when none was given

    bool operator==(const InlineCode&) const = default;
};

// The codes of a pair: the source's tags, and the target's where they differ
// from the source tag of the same number (or the source has none).
struct PairCodes {
    std::vector<InlineCode> source;
    std::vector<InlineCode> target;

    bool empty() const { return source.empty() && target.empty(); }
    // The code of a tag on one side: the target's own, else the source's; null when there is none.
    const InlineCode* find(qint64 number, bool onTarget) const;
    bool operator==(const PairCodes&) const = default;

    // The stored form: compact JSON, empty for no codes.
    QString toJson() const;
    // Reads the stored form; raises FormatError when it is damaged.
    static PairCodes fromJson(const QString& json);
};

// The codes of a segment's numbered tags as an XLIFF file writes them: a
// tag around text the pair "<g id=…>" and "</g>", one standing alone "<x …/>",
// its "ctype" as the type. Target tags appear only where they differ from the
// source tag of their number.
PairCodes codesOfRuns(const InlineCodec& codec, const RunList& source, const RunList& target);

}  // namespace lumo

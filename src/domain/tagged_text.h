#pragma once
// A text with its tags in the placeholder form the translation memory keeps:
// "[[n]]" opens a tag around text, "[[/n]]" closes it, "[[n/]]" is a tag that
// stands alone. Unlike the editor's form, where a self-closing tag is a bare
// "[[n]]", every placeholder says what kind of tag it is, so a stored text
// alone tells which tags it has. The numbers are a segment's: its source's
// tags from 1 in source order, a target tag the number of the source tag it
// copies (InlineCodec::forSegment). Text is not escaped: text that looks like
// a placeholder reads back as one.

#include "domain/content_run.h"
#include "domain/inline_codec.h"

#include <QString>
#include <optional>
#include <vector>

namespace lumo {

// Where a tag opens, closes or stands in a text.
struct TagMark {
    enum class Kind { open, close, standalone };
    Kind kind = Kind::standalone;
    qint64 number = 0;
    qsizetype offset = 0;  // in the plain text: the mark stands before the unit at this offset

    bool operator==(const TagMark&) const = default;
};

struct TaggedText {
    QString plain;               // the text without its tags
    std::vector<TagMark> marks;  // in text order

    bool hasTags() const { return !marks.empty(); }
    bool operator==(const TaggedText&) const = default;

    // A text without tags.
    static TaggedText plainText(QString text) { return {std::move(text), {}}; }
    // Reads the memory's placeholder form, and the editor's too: a "[[n]]"
    // that a later "[[/n]]" closes opens a tag, one never closed stands alone.
    // What cannot be a tag stays text: a closing placeholder with no tag open
    // under its number, a number a tag used already, a number beyond 64 bits.
    // fault, when given, is set to the first such placeholder's Persian
    // message (the messages the editor gives for the same faults).
    static TaggedText fromPlaceholders(const QString& text, std::optional<QString>* fault = nullptr);
    // The runs with the codec's numbers; a tag the codec has no number for
    // counts as its text, as the codec writes it.
    static TaggedText fromRuns(const RunList& runs, const InlineCodec& codec);

    // The memory's placeholder form.
    QString placeholders() const;
    // The runs of the text with fresh copies of the codec's tags. The marks
    // must name tags of the codec, of their kind, and must nest (as
    // adaptMatch's target does); otherwise raises StateError.
    RunList toRuns(const InlineCodec& codec) const;
};

// One tag of a tagged text: its number and whether it wraps text.
struct TextTag {
    qint64 number = 0;
    bool paired = false;
    bool operator==(const TextTag&) const = default;
};

// The tags of the text in the order they start (their opening or standalone
// mark), each once; a tag whose opening has no closing counts as standalone.
std::vector<TextTag> tagsOf(const TaggedText& text);

// The first fault of a target's tags against its source's, as a Persian
// message: a number the source has no tag for, or a tag of the other kind.
std::optional<QString> targetTagFault(const TaggedText& source, const TaggedText& target);

}  // namespace lumo

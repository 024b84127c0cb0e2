#pragma once
// Inline tags by formatting, shared by the DOCX, PPTX and XLSX filters
// (InlineTagRule::byFormatting). A paragraph (or a rich-text cell) is a list
// of text elements, each with the formatting it shows. Adjacent elements that
// look the same count as one run; the look of most of the paragraph's
// characters is its dominant formatting and carries no tag; every other run
// becomes a g tag with id "r" + the number of its first text element (the id
// the old every-run rule gave that element, so targets of both rules name
// the same elements).
//
// Writing back follows the target's order: each piece of the target (a
// tagged text, or the untagged text between tags) goes into the next unused
// element of its look, its own element when that is still ahead; a piece
// whose look has no element left ahead gets a copy of that look's first run
// right after the text written so far. Elements left unused are emptied, and
// runs holding nothing else are removed.

#include "domain/content_run.h"

#include <QByteArray>
#include <QString>
#include <pugixml.hpp>
#include <vector>

namespace lumo {

// One text element of a paragraph and how its text looks.
struct TextSlot {
    pugi::xml_node text;  // the element holding the text (w:t, a:t, t); its parent is the run
    QString content;      // its text as read
    // The formatting key: slots with equal keys look the same. Formats build
    // it with canonicalFormatting and whatever else sets runs apart (a link),
    // and only for a paragraph of several slots (one slot has nothing to be
    // told apart from).
    QByteArray look;
    // The look shows on white space (underline, strike-through, highlight):
    // a slot of white space alone in a look that does not show on it counts
    // as the dominant formatting, so a lone space never becomes a tag.
    bool showsOnSpace = false;
    // A run of the paragraph's own text: it may be copied to carry more text
    // in its look, it is emptied (and removed when it holds nothing else)
    // when the target leaves it unused, and only such runs decide the
    // dominant formatting. Other slots (fields, formula runs, the text of a
    // text box inside the paragraph) are written only through their own tags
    // (a tag's text goes into the first slot of its look, the look's other
    // slots are emptied) and otherwise keep their text.
    bool plain = true;
};

// The looks of a paragraph's slots.
struct SlotLooks {
    std::vector<int> lookOf;     // per slot: its look, -1 for a slot without text
    std::vector<int> firstSlot;  // per look: the first slot in it
    int dominant = -1;           // the look of most characters (the first of equals); -1 without text
    int count() const { return int(firstSlot.size()); }
};
SlotLooks lookOfSlots(const std::vector<TextSlot>& slots);

// The source runs of a paragraph by formatting: dominant text plain, every
// other run of adjacent slots of one look a g tag "r" + its first slot.
// `tags`, when given, receives the number of tags made.
RunList runsByFormatting(const std::vector<TextSlot>& slots, int* tags = nullptr);
// The same runs under the every-run rule: one slot's text plain, several
// slots a g tag "r" + number for each slot with text.
RunList runsForEverySlot(const std::vector<TextSlot>& slots);

// A piece of a target in the look it is written in.
struct TargetPiece {
    int look = -1;
    int slot = -1;  // the slot its tag names, -1 for untagged text
    QString text;
};
struct TargetPieces {
    std::vector<TargetPiece> pieces;  // in target order, none empty, neighbours of one look joined
    // The paragraph has text in more than one look but the target kept no
    // tag naming one of its slots: everything went into the dominant look.
    bool tagsLost = false;
};
// Cuts a target into pieces: a g tag whose id is "r" + the number of a slot
// with text takes that slot's look; untagged text, and text in tags naming
// no slot, the dominant look; a tag without id is read through.
TargetPieces targetPieces(const RunList& target, const std::vector<TextSlot>& slots, const SlotLooks& looks);

// Writes a target into the paragraph's slots, cut by targetPieces; a
// paragraph of one slot receives the whole plain text. True when the
// target's tags were lost (see TargetPieces). The slots must not be empty.
bool writeByFormatting(const std::vector<TextSlot>& slots, const RunList& target);

// A formatting element (w:rPr, a:rPr, rPr) as a key: its attributes and its
// children's keys by local name, without the attributes and children named
// in `ignored` (local names: language, proofing and revision marks, which do
// not change how text looks). Attributes count in their order (a writer
// writes them in one order), children too where the schema fixes their order
// (Word and DrawingML); with anyOrder (workbook runs, whose schema lets
// properties come in any order) children are sorted. A null element gives
// the empty key, and so does an element left without attribute or child.
// On/off values are read alike: "true", "on" and "1" as "1"; "false", "off"
// and "0" as "0"; the toggles named in `toggles` without a val as "1".
QByteArray canonicalFormatting(const pugi::xml_node& properties, const std::vector<const char*>& ignored,
                               const std::vector<const char*>& toggles = {}, bool anyOrder = false);

// A copy of `element` appended to `parent`, every element of the copy
// renamed to `prefix` (with its colon, or empty) + its local name.
pugi::xml_node appendCopyWithPrefix(pugi::xml_node parent, const pugi::xml_node& element, const QByteArray& prefix);

// The namespace prefix of an element's name with its colon ("w:"), or empty.
QByteArray elementPrefix(const pugi::xml_node& element);

}  // namespace lumo

#pragma once
// The text layer of a PDF as Poppler lays it out: pages in order, text lines
// in reading order, each line's words in logical order (right-to-left lines
// are turned from their drawn order back into the order they are read in).

#include <QByteArray>
#include <QString>
#include <optional>
#include <vector>

namespace lumo {

// The raw lines of every page, or nothing when Poppler cannot open the file
// (damaged beyond repair, or locked). Raises LumoError when the PDF reader
// cannot be loaded.
std::optional<std::vector<QString>> popplerTextLines(const QByteArray& file);

// A line whose characters are in the order they were drawn, left to right,
// turned into reading order: a line with more right-to-left letters than
// left-to-right ones is read from the right, runs of left-to-right words and
// numbers inside it keep their order, and mirrored characters such as
// parentheses are turned back. Arabic presentation forms (glyph codes some
// writers use) become the letters they show.
QString visualToLogical(const QString& line);

}  // namespace lumo

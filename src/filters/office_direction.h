#pragma once
// Right-to-left marks written into translated office paragraphs. What a
// reader sees decided the values: LibreOffice (like Word) reads "left" and
// "right" of a right-to-left Word paragraph as its start and end, so a Word
// paragraph mirrors by turning right to left alone; DrawingML alignment is
// absolute, so a slide paragraph has left and right swapped.

#include <QString>
#include <initializer_list>
#include <pugixml.hpp>

namespace lumo {

// The child of parent with this local name, made (with parent's namespace
// prefix) when missing and put where the schema's sequence wants it: before
// the first child whose local name comes later in `order`. Names missing from
// `order` count as coming last.
pugi::xml_node childInSchemaOrder(pugi::xml_node parent, const char* local,
                                  std::initializer_list<const char*> order);

// A Word paragraph (w:p) made right to left: w:bidi in its properties, and
// every run holding right-to-left text marked w:rtl, with complex-script
// bold, italic and size added where the run sets only the plain ones.
void makeDocxParagraphRightToLeft(pugi::xml_node paragraph);
// A Word table (w:tbl) laid out right to left: w:bidiVisual.
void makeDocxTableRightToLeft(pugi::xml_node table);

// A slide paragraph (a:p) made right to left: rtl="1" on a:pPr, algn "l" and
// "r" swapped, no algn (left) becoming "r" unless keepAbsentAlignment.
void makePptxParagraphRightToLeft(pugi::xml_node paragraph, bool keepAbsentAlignment);
// The slide paragraphs after a turned one in its text body that state no
// direction of their own state left to right (rtl="0", the default they
// had): LibreOffice carries a paragraph's direction on to the next ones of
// the text body that leave it unstated. Call once every paragraph is turned.
void keepFollowingPptxParagraphsLeftToRight(pugi::xml_node turned);

// True when the text's first strong character is right to left (a text
// without strong characters is not).
bool startsRightToLeft(const QString& text);

}  // namespace lumo

#pragma once
// XML parts of office packages: parsing them the one way every filter does,
// writing them back compactly, and the few tree walks the filters share.
// Elements are matched by local name whatever their namespace prefix.

#include <QByteArray>
#include <QString>
#include <memory>
#include <pugixml.hpp>
#include <vector>

namespace lumo {

// Decodes the bytes as UTF-8 (malformed sequences become U+FFFD) and parses
// them keeping everything (whitespace-only text, comments, declaration).
// Raises FormatError naming the part, the offset and the parser's reason.
std::unique_ptr<pugi::xml_document> parseXmlPart(const QByteArray& bytes, const QString& partName);

// The whole tree compactly, in UTF-8, with the XML declaration that was read
// (none when there was none). A carriage return in the tree (from a character
// reference, since line ends were normalised on reading) is written as a
// reference again. sizeHint reserves the output buffer.
QByteArray printXmlPart(const pugi::xml_document& document, qsizetype sizeHint = 0);

// Every element under node (node itself included) whose local name is local,
// in document order, depth first.
std::vector<pugi::xml_node> elementsNamed(const pugi::xml_node& node, const char* local);
// The first direct child element with this local name, or an empty node.
pugi::xml_node childNamed(const pugi::xml_node& node, const char* local);
// The value of the first attribute whose full name or local name is name,
// or a null QString.
QString attributeValue(const pugi::xml_node& node, const char* name);

// The text without the characters XML 1.0 cannot carry at all (controls
// other than tab, LF, CR; lone surrogates; U+FFFE, U+FFFF).
QString withoutInvalidXmlChars(const QString& text);

// All text and CDATA inside the element, at any depth, joined.
QString textOf(const pugi::xml_node& element);
// Replaces the element's content with one text node (characters XML cannot
// carry are dropped, so the part stays readable); when the text starts or
// ends with white space the element gets xml:space="preserve" (an existing
// xml:space is never removed).
void setTextOf(pugi::xml_node element, const QString& text);
// Removes every child of the element.
void clearElement(pugi::xml_node element);

// True when the text, trimmed of white space at both ends, is empty.
inline bool isBlank(const QString& text) { return text.trimmed().isEmpty(); }

}  // namespace lumo

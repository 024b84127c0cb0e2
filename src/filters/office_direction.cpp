/*
 * Rewrites parsed Word and slide XML so that translated paragraphs and tables read right to left.
 * Any missing property element is created with its parent's namespace prefix and placed by the
 * schema sequences below, so children keep the order the schema requires. Toggles are switched on
 * by removing any val attribute rather than by writing one. A Word run gets w:rtl and
 * complex-script twins only when its text holds a strong right-to-left character; slide paragraphs
 * get rtl and mirrored alignment, and a separate pass pins the paragraphs that follow to left to
 * right.
 */
#include "filters/office_direction.h"

#include "domain/text_normalization.h"
#include "filters/xml_part.h"
#include "xliff/xml_text.h"

#include <QByteArray>
#include <QString>
#include <cstring>

namespace lumo {

namespace {

// The schema sequences of the property elements written here.
constexpr std::initializer_list<const char*> kParagraphProperties{
    "pStyle", "keepNext", "keepLines", "pageBreakBefore", "framePr", "widowControl", "numPr", "suppressLineNumbers",
    "pBdr", "shd", "tabs", "suppressAutoHyphens", "kinsoku", "wordWrap", "overflowPunct", "topLinePunct",
    "autoSpaceDE", "autoSpaceDN", "bidi", "adjustRightInd", "snapToGrid", "spacing", "ind", "contextualSpacing",
    "mirrorIndents", "suppressOverlap", "jc", "textDirection", "textAlignment", "textboxTightWrap", "outlineLvl",
    "divId", "cnfStyle", "rPr", "sectPr", "pPrChange"};
constexpr std::initializer_list<const char*> kRunProperties{
    "rStyle", "rFonts", "b", "bCs", "i", "iCs", "caps", "smallCaps", "strike", "dstrike", "outline", "shadow",
    "emboss", "imprint", "noProof", "snapToGrid", "vanish", "webHidden", "color", "spacing", "w", "kern",
    "position", "sz", "szCs", "highlight", "u", "effect", "bdr", "shd", "fitText", "vertAlign", "rtl", "cs", "em",
    "lang", "eastAsianLayout", "specVanish", "oMath"};
constexpr std::initializer_list<const char*> kTableProperties{
    "tblStyle", "tblpPr", "tblOverlap", "bidiVisual", "tblStyleRowBandSize", "tblStyleColBandSize", "tblW", "jc",
    "tblCellSpacing", "tblInd", "tblBorders", "shd", "tblLayout", "tblCellMar", "tblLook", "tblCaption",
    "tblDescription", "tblPrChange"};

// Returns the name's rank in the sequence; a name missing from it gets the sequence length, so it
// sorts after every listed name. Example: "bidi" ranks 18 in kParagraphProperties.
int orderOf(const char* local, std::initializer_list<const char*> order) {
    int i = 0;
    for (const char* name : order) {
        if (std::strcmp(name, local) == 0) return i;
        ++i;
    }
    return i;
}

// Keeps everything up to and including the first colon. A name without a colon gives indexOf -1,
// so left(0) is empty. Example: "w:p" gives "w:".
QByteArray prefixOf(const pugi::xml_node& node) {
    const QByteArray name(node.name());
    return name.left(name.indexOf(':') + 1);
}

// The properties element (pPr, rPr, tblPr) of an element: always its first child.
pugi::xml_node firstChildProperties(pugi::xml_node element, const char* local) {
    // An existing properties element stays where it is; a new one is prepended, because the schema
    // puts it first.
    if (pugi::xml_node found = childNamed(element, local)) return found;
    const QByteArray name = prefixOf(element) + local;
    return element.prepend_child(name.constData());
}

// A toggle property (w:bidi, w:rtl, w:bidiVisual) switched on: present, without a value that turns it off.
void switchOn(pugi::xml_node properties, const char* local, std::initializer_list<const char*> order) {
    pugi::xml_node toggle = childInSchemaOrder(properties, local, order);
    // The next attribute is fetched before removal, because removing a invalidates its handle. Any
    // val goes, whatever its prefix and whether it reads "1", "0" or "true"; the bare toggle then
    // reads as on.
    for (pugi::xml_attribute a = toggle.first_attribute(); a;) {
        const pugi::xml_attribute next = a.next_attribute();
        if (std::strcmp(xml::localName(a.name()), "val") == 0) toggle.remove_attribute(a);
        a = next;
    }
}

// The complex-script twin of a run property (bCs of b, szCs of sz) as the run sets the plain one.
void copyToComplexScript(pugi::xml_node runProperties, const char* plain, const char* complex) {
    const pugi::xml_node source = childNamed(runProperties, plain);
    // No twin is made when the plain property is absent or when the run already states its own
    // complex-script value, which is left untouched. A new twin copies every attribute, w:val
    // included.
    if (!source || childNamed(runProperties, complex)) return;
    pugi::xml_node twin = childInSchemaOrder(runProperties, complex, kRunProperties);
    for (pugi::xml_attribute a = source.first_attribute(); a; a = a.next_attribute())
        twin.append_attribute(a.name()).set_value(a.value());
}

// Only the prefixes are compared, not the namespace URIs they stand for.
bool sameNamespace(const pugi::xml_node& a, const pugi::xml_node& b) { return prefixOf(a) == prefixOf(b); }

// True when any character of the text is a strong right-to-left one.
bool holdsRightToLeft(const QString& text) {
    // toUcs4 keeps a surrogate pair as one code point, so letters outside the Basic Multilingual
    // Plane are classed correctly.
    for (const char32_t c : text.toUcs4()) {
        const QChar::Direction d = QChar::direction(c);
        if (d == QChar::DirR || d == QChar::DirAL) return true;
    }
    return false;
}

}  // namespace

pugi::xml_node childInSchemaOrder(pugi::xml_node parent, const char* local, std::initializer_list<const char*> order) {
    if (pugi::xml_node found = childNamed(parent, local)) return found;
    // Example: adding bidi (rank 18) to a pPr holding pStyle (0) and jc (26) inserts it before jc;
    // with no later-ranked child it is appended. Non-element children are skipped in the scan.
    const int rank = orderOf(local, order);
    const QByteArray name = prefixOf(parent) + local;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element && orderOf(xml::localName(c.name()), order) > rank)
            return parent.insert_child_before(name.constData(), c);
    return parent.append_child(name.constData());
}

bool startsRightToLeft(const QString& text) {
    // directionFor calls a text without strong characters right to left; a
    // Latin letter after it shows whether the text itself decided.
    return directionFor(text + u'a') == TextDirection::rightToLeft;
}

void makeDocxParagraphRightToLeft(pugi::xml_node paragraph) {
    switchOn(firstChildProperties(paragraph, "pPr"), "bidi", kParagraphProperties);
    for (const pugi::xml_node& run : elementsNamed(paragraph, "r")) {
        if (!sameNamespace(run, paragraph)) continue;  // math runs
        QString text;
        // A run's text is its t elements joined; a run holding only tabs, breaks or fields has
        // empty text and is left unmarked.
        for (const pugi::xml_node& t : elementsNamed(run, "t")) text += textOf(t);
        if (!holdsRightToLeft(text)) continue;
        pugi::xml_node properties = firstChildProperties(run, "rPr");
        // Only runs holding right-to-left text get rtl, so a Latin run inside a turned paragraph
        // is not marked.
        switchOn(properties, "rtl", kRunProperties);
        copyToComplexScript(properties, "b", "bCs");
        copyToComplexScript(properties, "i", "iCs");
        copyToComplexScript(properties, "sz", "szCs");
    }
}

void makeDocxTableRightToLeft(pugi::xml_node table) {
    switchOn(firstChildProperties(table, "tblPr"), "bidiVisual", kTableProperties);
}

void makePptxParagraphRightToLeft(pugi::xml_node paragraph, bool keepAbsentAlignment) {
    pugi::xml_node properties = firstChildProperties(paragraph, "pPr");
    // rtl becomes "1" whatever it held before, "0" included.
    pugi::xml_attribute rtl = properties.attribute("rtl");
    if (!rtl) rtl = properties.append_attribute("rtl");
    rtl.set_value("1");
    pugi::xml_attribute align = properties.attribute("algn");
    if (!align) {
        // With keepAbsentAlignment, a paragraph without algn keeps rtl="1" and gets no alignment.
        // Otherwise a missing algn, which means left, becomes "r". Centred and justified values
        // are left alone.
        if (keepAbsentAlignment) return;
        properties.append_attribute("algn").set_value("r");
    } else if (std::strcmp(align.value(), "l") == 0) {
        align.set_value("r");
    } else if (std::strcmp(align.value(), "r") == 0) {
        align.set_value("l");
    }
}

void keepFollowingPptxParagraphsLeftToRight(pugi::xml_node turned) {
    // Every later sibling a:p is visited, not only the next one. A paragraph that already has an
    // rtl attribute, of either value, is left as it is.
    for (pugi::xml_node next = turned.next_sibling(); next; next = next.next_sibling()) {
        if (next.type() != pugi::node_element || !xml::hasLocalName(next, "p") || !sameNamespace(next, turned)) continue;
        pugi::xml_node properties = firstChildProperties(next, "pPr");
        // A paragraph with no pPr gains one here only to carry rtl="0".
        if (!properties.attribute("rtl")) properties.append_attribute("rtl").set_value("0");
    }
}

}  // namespace lumo

#pragma once
// Finds where each trans-unit element lies in XLIFF text without building a
// tree of the whole file. The document keeps the file's own bytes and cuts
// them at these spans: reading parses one unit at a time, and saving rewrites
// only the units whose targets changed, copying every other byte as it was.

#include <QByteArray>
#include <vector>

namespace lumo::xliff_layout {

struct Span {
    qsizetype start = 0;  // offset of '<'
    qsizetype end = 0;    // one past the closing '>'
};

struct Layout {
    bool ok = false;  // false: the text is not well-formed (the caller reports the parser's error)
    Span root;        // the root element
    std::vector<Span> units;  // outermost trans-unit elements (any prefix), in document order
};

// Scans text[begin, end). Comments, CDATA, processing instructions, the
// document type declaration and quoted attribute values are skipped as XML
// defines them; element nesting is counted, not validated (pugixml validates
// every piece afterwards).
Layout scanLayout(const QByteArray& text, qsizetype begin);

}  // namespace lumo::xliff_layout

#pragma once
// The light formatting model the document preview draws an open DOCX with:
// direct formatting of paragraphs and runs only. Styles, themes and inherited
// properties are not resolved, except that a paragraph style named like a
// heading or title gives a heading level.

#include <QString>
#include <optional>
#include <vector>

namespace lumo {

class DocxDocument;

enum class DocxAlignment { start, center, end, justify };

struct DocxStyleRun {
    QString text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::optional<double> size;     // points; absent when the run sets none
    std::optional<QString> color;   // as written; absent when none or "auto"
};

struct DocxStyledParagraph {
    int index = 0;  // position in DocxDocument::paragraphs(), so "p" + index is its segment id
    std::vector<DocxStyleRun> runs;  // never empty
    DocxAlignment alignment = DocxAlignment::start;
    std::optional<int> headingLevel;
    bool isList = false;
    QString text() const;
};

// The styled paragraphs of the document, in paragraph order. Only the direct
// "r" children of a paragraph are read; a paragraph without a run that has
// text yields nothing (its index is not reused).
std::vector<DocxStyledParagraph> readDocxStyledParagraphs(const DocxDocument& document);

}  // namespace lumo

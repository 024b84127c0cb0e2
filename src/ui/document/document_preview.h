#pragma once
// The DOCX preview: the open DOCX's styled paragraphs as a reader sees them,
// each translated paragraph showing its target in the style of its first
// run, the others their own runs. previewParagraph decides; DocxPreview
// lays the decisions out as a sheet.

#include "domain/segment.h"
#include "filters/docx_styles.h"

#include <QColor>
#include <QStackedWidget>
#include <QTextBrowser>
#include <optional>
#include <vector>

namespace lumo {

class EditorController;
class XliffDocument;

struct PreviewSpan {
    QString text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::optional<double> size;   // points; the paragraph's size when absent
    std::optional<QColor> color;  // the paragraph's colour when absent
};

struct PreviewParagraph {
    std::vector<PreviewSpan> spans;
    double fontSize = 13;
    bool heading = false;
    double lineHeight = 1.9;
    int spaceBelow = 8;
    bool rightToLeft = false;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignAbsolute;
    bool bullet = false;
    bool translated = false;
};

// A run's colour: exactly six hexadecimal digits, else none.
std::optional<QColor> runColor(const std::optional<QString>& color);
// How one paragraph shows, given its segment (absent when none) and the
// document's target language.
PreviewParagraph previewParagraph(const DocxStyledParagraph& paragraph, const Segment* segment,
                                  const QString& targetLanguage);
// The segment whose unit id is "p" + the paragraph's index, or null.
const Segment* segmentForParagraph(const XliffDocument& document, int paragraphIndex);

class DocxPreview : public QTextBrowser {
    Q_OBJECT
public:
    explicit DocxPreview(EditorController& controller, QWidget* parent = nullptr);
    // Lays the sheet out again from the controller (the page calls it on each change while shown).
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    EditorController& m_controller;
};

// The preview document view: the DOCX sheet for a DOCX project, the
// reading list of the segments for any other.
class PreviewView : public QStackedWidget {
    Q_OBJECT
public:
    PreviewView(EditorController& controller, QWidget* plain, QWidget* parent = nullptr);
    void refresh();
    DocxPreview* docx() const { return m_docx; }

private:
    EditorController& m_controller;
    QWidget* m_plain;
    DocxPreview* m_docx;
};

}  // namespace lumo

/*
 * Turns the DOCX styled paragraphs into preview paragraphs and lays them into a text document
 * shaped as a centred sheet. previewParagraph decides each paragraph's spans, size, direction and
 * alignment, using the segment that segmentForParagraph pairs with it through its unit id.
 * DocxPreview::refresh clears and rebuilds the whole document on every call. PreviewView puts the
 * DOCX sheet in front when the controller has styled paragraphs, and the plain reading view when
 * it has none.
 */
#include "ui/document/document_preview.h"

#include "app/editor_controller.h"
#include "domain/messages.h"
#include "domain/text_normalization.h"
#include "ui/theme/design_tokens.h"
#include "xliff/xliff_document.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>

namespace lumo {

namespace {

// Pixel sizes: the sheet's width including its side padding, and the padding itself.
constexpr int kSheetWidth = 720;
constexpr int kPadH = 56;
constexpr int kPadV = 48;

// The lowercased language must equal one of these codes exactly, so "AR" matches while a regional
// tag such as "fa-IR" does not.
bool rightToLeftLanguage(const QString& language) {
    static const QStringList languages{QStringLiteral("fa"), QStringLiteral("ar"), QStringLiteral("he"),
                                       QStringLiteral("ur")};
    return languages.contains(language.toLower());
}

// The style comes from the run and the text is passed in separately, so a translation can take on
// its first run's style.
PreviewSpan spanOf(const DocxStyleRun& run, const QString& text) {
    return {text, run.bold, run.italic, run.underline, run.size, runColor(run.color)};
}

// AlignAbsolute makes Left and Right mean screen sides, so start is the right side in a
// right-to-left paragraph; justify falls to the final return.
Qt::Alignment alignmentOf(DocxAlignment alignment, bool rightToLeft) {
    const Qt::Alignment start = rightToLeft ? Qt::AlignRight : Qt::AlignLeft;
    const Qt::Alignment end = rightToLeft ? Qt::AlignLeft : Qt::AlignRight;
    switch (alignment) {
        case DocxAlignment::start: return start | Qt::AlignAbsolute;
        case DocxAlignment::center: return Qt::AlignHCenter;
        // The end of the paragraph's own direction.
        case DocxAlignment::end: return end | Qt::AlignAbsolute;
        case DocxAlignment::justify: break;
    }
    return Qt::AlignJustify;
}

}  // namespace

std::optional<QColor> runColor(const std::optional<QString>& color) {
    static const QRegularExpression sixHex(QStringLiteral("^[0-9A-Fa-f]{6}$"));
    if (!color || !sixHex.match(*color).hasMatch()) return std::nullopt;
    // The six hex digits become the RGB value and the top byte is set to full alpha: "1F4E79"
    // gives 0xFF1F4E79, an opaque colour.
    return QColor::fromRgb(QRgb(0xFF000000u | color->toUInt(nullptr, 16)));
}

PreviewParagraph previewParagraph(const DocxStyledParagraph& paragraph, const Segment* segment,
                                  const QString& targetLanguage) {
    PreviewParagraph out;
    // A target of only whitespace counts as untranslated, and the source runs show instead.
    out.translated = segment && !segment->targetText().trimmed().isEmpty();
    // A translated paragraph without runs goes to the loop, which adds nothing, so it shows no
    // text.
    if (out.translated && !paragraph.runs.empty()) {
        // The whole target becomes one span in the first run's style; the styling of every later
        // run is dropped.
        out.spans.push_back(spanOf(paragraph.runs.front(), segment->targetText()));
    } else {
        for (const DocxStyleRun& run : paragraph.runs) out.spans.push_back(spanOf(run, run.text));
    }
    if (paragraph.headingLevel) {
        out.heading = true;
        // Level 1 gives 26 pt, 2 gives 24, 6 gives 16; level 7 gives 14, which clamps to 15, and
        // level 0 gives 28, which clamps to 26.
        out.fontSize = std::clamp(28 - 2 * *paragraph.headingLevel, 15, 26);
        out.lineHeight = 1.6;
        out.spaceBelow = 12;
    }
    QString shown;
    for (const PreviewSpan& span : out.spans) shown += span.text;
    // Right to left when the target language is listed or the shown text reads right to left;
    // empty text is decided by language alone.
    out.rightToLeft = rightToLeftLanguage(targetLanguage) ||
                      (!shown.isEmpty() && directionFor(shown) == TextDirection::rightToLeft);
    out.alignment = alignmentOf(paragraph.alignment, out.rightToLeft);
    out.bullet = paragraph.isList;
    return out;
}

const Segment* segmentForParagraph(const XliffDocument& document, int paragraphIndex) {
    // Index 3 looks for unit id "p3"; the scan is linear and the first match wins.
    const QString id = QStringLiteral("p") + QString::number(paragraphIndex);
    for (const Segment& s : document.segments())
        if (s.ref().unitId == id) return &s;
    return nullptr;
}

DocxPreview::DocxPreview(EditorController& controller, QWidget* parent)
    : QTextBrowser(parent), m_controller(controller) {
    setObjectName(QStringLiteral("docxPreview"));
    setReadOnly(true);
    setOpenLinks(false);
    setFrameShape(QFrame::NoFrame);
}

// PreviewView::refresh skips the sheet while it is hidden, so the sheet is rebuilt here each time
// it shows.
void DocxPreview::showEvent(QShowEvent* event) {
    QTextBrowser::showEvent(event);
    refresh();
}

void DocxPreview::refresh() {
    QTextDocument* doc = document();
    doc->clear();
    const Palette& p = Tokens::colors();
    // For a 1000 px viewport the side margin is (1000 - 720) / 2 + 56 = 196, leaving a 608 px
    // column; below 720 px the result falls under 56 and the margin stays at 56.
    const int side = std::max(kPadH, (viewport()->width() - kSheetWidth) / 2 + kPadH);
    setViewportMargins(0, 0, 0, 0);
    doc->setDocumentMargin(0);
    // A width of -1 lets the document follow the viewport's width instead of a fixed one.
    doc->setTextWidth(-1);
    QTextFrameFormat frame = doc->rootFrame()->frameFormat();
    frame.setLeftMargin(side);
    frame.setRightMargin(side);
    frame.setTopMargin(kPadV);
    frame.setBottomMargin(kPadV);
    frame.setBackground(p.surface);
    doc->rootFrame()->setFrameFormat(frame);
    const XliffDocument* xliff = m_controller.document();
    const std::vector<DocxStyledParagraph>& paragraphs = m_controller.docxStyledParagraphs();
    QTextCursor cursor(doc);
    // With no styled paragraphs or no open document, the sheet shows only a centred message.
    if (paragraphs.empty() || !xliff) {
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignCenter);
        cursor.setBlockFormat(centred);
        cursor.insertText(messages::noPreview());
        return;
    }
    const QString target = m_controller.targetLanguage();
    bool first = true;
    for (const DocxStyledParagraph& paragraph : paragraphs) {
        const PreviewParagraph shown = previewParagraph(paragraph, segmentForParagraph(*xliff, paragraph.index), target);
        QTextBlockFormat block;
        block.setAlignment(shown.alignment);
        block.setLayoutDirection(shown.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        // The factor becomes a percentage: 1.9 is 190 % proportional line height.
        block.setLineHeight(shown.lineHeight * 100, QTextBlockFormat::ProportionalHeight);
        block.setBottomMargin(shown.spaceBelow);
        // The first paragraph reuses the empty block a cleared document already has; inserting a
        // block there too would leave a blank line at the top.
        if (first) cursor.setBlockFormat(block);
        else cursor.insertBlock(block);
        first = false;
        QTextCharFormat base;
        base.setFontPointSize(shown.fontSize);
        base.setFontWeight(shown.heading ? QFont::Bold : QFont::Normal);
        base.setForeground(p.text);
        // The bullet takes the paragraph's base format and comes before every span.
        if (shown.bullet) cursor.insertText(QStringLiteral("• "), base);
        for (const PreviewSpan& span : shown.spans) {
            QTextCharFormat format = base;
            // A span can only add bold, so a heading's bold is never removed by a run; italic and
            // underline come from the span alone.
            if (span.bold) format.setFontWeight(QFont::Bold);
            format.setFontItalic(span.italic);
            format.setFontUnderline(span.underline);
            if (span.size) format.setFontPointSize(*span.size);
            if (span.color) format.setForeground(*span.color);
            cursor.insertText(span.text, format);
        }
    }
}

PreviewView::PreviewView(EditorController& controller, QWidget* plain, QWidget* parent)
    : QStackedWidget(parent), m_controller(controller), m_plain(plain), m_docx(new DocxPreview(controller, this)) {
    // The plain view sits at index 0 and the DOCX sheet at index 1.
    addWidget(m_plain);
    addWidget(m_docx);
    refresh();
}

void PreviewView::refresh() {
    const bool docx = !m_controller.docxStyledParagraphs().empty();
    // The cast gives both branches of the conditional the same pointer type.
    setCurrentWidget(docx ? static_cast<QWidget*>(m_docx) : m_plain);
    if (docx && isVisible()) m_docx->refresh();
}

}  // namespace lumo

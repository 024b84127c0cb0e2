#include "ui/grid/target_editor.h"

#include "app/editor_controller.h"
#include "domain/messages.h"
#include "domain/text_normalization.h"
#include "ui/theme/design_tokens.h"
#include "ui/theme/icons.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QResizeEvent>
#include <QTextBlock>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace lumo {

void insertTagChips(QTextCursor& cursor, qint64 number, bool selfClosing, const ChipTags& tags) {
    const QString open = QStringLiteral("[[%1]]").arg(number);
    cursor.beginEditBlock();
    if (selfClosing) {
        cursor.removeSelectedText();
        insertChipText(cursor, open, tags);
    } else {
        const int start = cursor.selectionStart();
        const int end = cursor.selectionEnd();
        cursor.clearSelection();
        cursor.setPosition(end);
        insertChipText(cursor, QStringLiteral("[[/%1]]").arg(number), tags);
        cursor.setPosition(start);
        insertChipText(cursor, open, tags);
        // Between the chips of an empty pair, after the closing one of a wrapped selection.
        cursor.setPosition(start == end ? start + 1 : end + 2);
    }
    cursor.endEditBlock();
}

// ---- the field ------------------------------------------------------------------------

namespace {

bool isNavigationKey(const QKeyEvent& key) {
    if (!(key.modifiers() & Qt::ControlModifier)) return false;
    switch (key.key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Return:
        case Qt::Key_Enter: return true;
        default: return false;
    }
}

// A typed blank or punctuation mark: where a word of the typing ends.
bool isWordEnd(const QKeyEvent& key) {
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    const QString text = key.text();
    return text.size() == 1 && (text[0] == u' ' || text[0].isPunct());
}

bool isCommitKey(const QKeyEvent& key) {
    const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
    return enter && !(key.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier));
}

QString chipStyle(const QColor& text, const QColor& background, const QColor& border) {
    return QStringLiteral("QPushButton{color:%1;background:%2;border:1px solid %3;border-radius:%4px;padding:2px 8px;}")
        .arg(text.name(QColor::HexArgb), background.name(QColor::HexArgb), border.name(QColor::HexArgb))
        .arg(metrics::radiusChip);
}

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

void clearRow(QHBoxLayout* row) {
    while (QLayoutItem* item = row->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Out of the editor at once (a chip may be the one being clicked,
            // so it is deleted only once its signal has returned).
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
}

}  // namespace

TargetField::TargetField(QWidget* parent) : QPlainTextEdit(parent) {
    // Tab reaches keyPressEvent, which turns it into a step to another segment.
    setTabChangesFocus(false);
    setPlaceholderText(messages::targetHint());
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    TagChipRenderer::install(*document());
    m_tags = [](qint64) { return ChipTag{}; };
}

QString TargetField::text() const { return chipText(*document()); }

void TargetField::setText(const QString& text) {
    document()->setUndoRedoEnabled(false);
    QTextCursor all(document());
    all.beginEditBlock();
    all.select(QTextCursor::Document);
    all.removeSelectedText();
    insertChipText(all, text, m_tags);
    all.endEditBlock();
    document()->setUndoRedoEnabled(true);
    moveCursor(QTextCursor::Start);
}

void TargetField::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    if (event->size().width() != event->oldSize().width()) Q_EMIT widthChanged();
}

QMimeData* TargetField::createMimeDataFromSelection() const {
    auto* data = new QMimeData;
    data->setText(chipText(textCursor()));
    return data;
}

void TargetField::insertFromMimeData(const QMimeData* source) {
    if (!source->hasText() || isReadOnly()) return;
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    insertChipText(cursor, source->text(), m_tags);
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

int TargetField::contentHeight() const {
    int lines = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        lines += std::max(1, block.layout() ? block.layout()->lineCount() : 1);
    const int margins = int(2 * document()->documentMargin()) + 2 * frameWidth() + 2 * metrics::spaceXs;
    return std::max(1, lines) * fontMetrics().lineSpacing() + margins;
}

bool TargetField::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        // A chip names its tag.
        showChipToolTip(*this, *static_cast<QHelpEvent*>(event));
        return true;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        const auto& key = *static_cast<QKeyEvent*>(event);
        // The page's navigation shortcuts win over the text editor's own keys.
        if (isNavigationKey(key)) {
            event->ignore();
            return true;
        }
        // Undo and redo are the field's own first, Ctrl+Y included.
        if (historyStep(key) != 0) {
            event->accept();
            return true;
        }
    }
    return QPlainTextEdit::event(event);
}

int TargetField::historyStep(const QKeyEvent& key) {
    if (key.matches(QKeySequence::Undo)) return -1;
    if (key.matches(QKeySequence::Redo) ||
        (key.key() == Qt::Key_Y && (key.modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier))
        return +1;
    return 0;
}

void TargetField::keyPressEvent(QKeyEvent* event) {
    if (isCommitKey(*event)) {
        Q_EMIT commitRequested();
        return;
    }
    if (event->key() == Qt::Key_F8 && !isReadOnly()) {
        Q_EMIT missingTagsRequested(event->modifiers() & Qt::ControlModifier);
        return;
    }
    if (const int step = historyStep(*event)) {
        // The typing is undone first, word by word; with nothing left of it,
        // the document's history takes the key.
        const bool own = step < 0 ? document()->isUndoAvailable() : document()->isRedoAvailable();
        if (own) step < 0 ? undo() : redo();
        else Q_EMIT historyRequested(step);
        return;
    }
    if (!isReadOnly() && isWordEnd(*event)) {
        // A blank or a mark after a word is its own undo step, so the typing
        // before it is undone a word at a time.
        QTextCursor cursor = textCursor();
        cursor.beginEditBlock();
        cursor.insertText(event->text());
        cursor.endEditBlock();
        setTextCursor(cursor);
        return;
    }
    if ((event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        const bool back = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
        Q_EMIT stepRequested(back ? -1 : +1);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TargetField::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    Q_EMIT focusEntered();
}

void TargetField::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    // A context menu of the field's own keeps the editing going.
    if (event->reason() != Qt::PopupFocusReason) Q_EMIT focusLeft();
}

// ---- the editor -----------------------------------------------------------------------

TargetEditor::TargetEditor(EditorController& controller, QWidget* parent)
    : QFrame(parent), m_controller(controller), m_codec(InlineCodec::fromRuns({})) {
    setObjectName(QStringLiteral("targetEditor"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(metrics::spaceXs);

    auto chipRow = [this, column](QWidget*& holder, QHBoxLayout*& row) {
        holder = new QWidget(this);
        row = new QHBoxLayout(holder);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(metrics::spaceXs);
        column->addWidget(holder);
        holder->hide();
    };
    chipRow(m_tags, m_tagRow);
    chipRow(m_terms, m_termRow);

    m_offer = new QFrame(this);
    m_offer->setObjectName(QStringLiteral("uncommittedOffer"));
    auto* offer = new QVBoxLayout(m_offer);
    offer->setContentsMargins(0, 0, 0, 0);
    offer->setSpacing(metrics::spaceXs);
    auto* offerText = new QLabel(messages::uncommittedOffer(), m_offer);
    offerText->setObjectName(QStringLiteral("muted"));
    offerText->setWordWrap(true);
    offer->addWidget(offerText);
    m_offerKept = new QLabel(m_offer);
    m_offerKept->setObjectName(QStringLiteral("uncommittedText"));
    m_offerKept->setWordWrap(true);
    offer->addWidget(m_offerKept);
    auto* answers = new QHBoxLayout;
    auto* restore = new QPushButton(messages::uncommittedRestore(), m_offer);
    restore->setObjectName(QStringLiteral("uncommittedRestore"));
    restore->setProperty("variant", QStringLiteral("outlined"));
    auto* discard = new QPushButton(messages::uncommittedDiscard(), m_offer);
    discard->setObjectName(QStringLiteral("uncommittedDiscard"));
    discard->setProperty("variant", QStringLiteral("text"));
    for (QPushButton* button : {restore, discard}) {
        button->setFocusPolicy(Qt::NoFocus);
        button->setProperty("dense", true);
        answers->addWidget(button);
    }
    answers->addStretch(1);
    offer->addLayout(answers);
    connect(restore, &QPushButton::clicked, this, &TargetEditor::restoreUncommitted);
    connect(discard, &QPushButton::clicked, this, &TargetEditor::discardUncommitted);
    column->addWidget(m_offer);
    m_offer->hide();

    m_field = new TargetField(this);
    column->addWidget(m_field);
    connect(m_field, &TargetField::missingTagsRequested, this, &TargetEditor::insertMissingTags);
    connect(m_field, &TargetField::widthChanged, this, &TargetEditor::fitField);
    connect(m_field, &QPlainTextEdit::textChanged, this, [this] {
        applyDirection();
        fitField();
        // While kept text is offered, typing does not replace it.
        const Segment* s = segment();
        if (s && !m_offered && !m_field->isReadOnly()) m_controller.keepUncommitted(*s, m_field->text());
    });
    connect(m_field, &TargetField::focusEntered, this, &TargetEditor::activated);
    connect(m_field, &TargetField::focusLeft, this, &TargetEditor::commit);
    connect(m_field, &TargetField::commitRequested, this, &TargetEditor::commit);
    connect(m_field, &TargetField::stepRequested, this, [this](int step) {
        // Text that does not decode stays with its row, with its error, as when a row is clicked.
        commit();
        Q_EMIT stepRequested(step);
    });
    connect(m_field, &TargetField::historyRequested, this, [this](int step) {
        commit();
        Q_EMIT historyRequested(step);
    });

    m_aiBox = new QFrame(this);
    m_aiBox->setObjectName(QStringLiteral("aiBox"));
    m_aiBox->setFrameShape(QFrame::StyledPanel);
    auto* ai = new QVBoxLayout(m_aiBox);
    ai->setContentsMargins(metrics::spaceS, metrics::spaceS, metrics::spaceS, metrics::spaceS);
    auto* aiHeader = new QHBoxLayout;
    auto* aiTitle = new QLabel(messages::aiBoxTitle(), m_aiBox);
    aiTitle->setObjectName(QStringLiteral("muted"));
    aiHeader->addWidget(aiTitle, 1);
    m_copyIcon = new QToolButton(m_aiBox);
    m_copyIcon->setToolTip(messages::copySuggestionTooltip());
    m_copyIcon->setAccessibleName(messages::copySuggestionTooltip());
    m_copyIcon->setAutoRaise(true);
    aiHeader->addWidget(m_copyIcon);
    ai->addLayout(aiHeader);
    m_aiText = new QLabel(m_aiBox);
    m_aiText->setWordWrap(true);
    m_aiText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_aiText->setLayoutDirection(Qt::RightToLeft);
    ai->addWidget(m_aiText);
    auto* aiButtons = new QHBoxLayout;
    auto* accept = new QPushButton(messages::acceptSuggestion(), m_aiBox);
    auto* dismiss = new QPushButton(messages::dismissSuggestion(), m_aiBox);
    auto* copy = new QPushButton(messages::copySuggestion(), m_aiBox);
    dismiss->setProperty("variant", QStringLiteral("outlined"));
    copy->setProperty("variant", QStringLiteral("outlined"));
    aiButtons->addWidget(accept);
    aiButtons->addWidget(dismiss);
    aiButtons->addWidget(copy);
    aiButtons->addStretch(1);
    ai->addLayout(aiButtons);
    column->addWidget(m_aiBox);
    m_aiBox->hide();
    const auto copyText = [this] {
        if (const auto& s = m_controller.suggestion()) QApplication::clipboard()->setText(s->text);
    };
    connect(m_copyIcon, &QToolButton::clicked, this, copyText);
    connect(copy, &QPushButton::clicked, this, copyText);
    connect(accept, &QPushButton::clicked, this, [this] { m_controller.acceptSuggestion(); });
    connect(dismiss, &QPushButton::clicked, this, [this] { m_controller.dismissSuggestion(); });

    m_errorLine = new QLabel(this);
    m_errorLine->setObjectName(QStringLiteral("errorLine"));
    m_errorLine->setWordWrap(true);
    column->addWidget(m_errorLine);
    m_errorLine->hide();
    m_termIssue = new QLabel(this);
    m_termIssue->setObjectName(QStringLiteral("termIssue"));
    m_termIssue->setWordWrap(true);
    column->addWidget(m_termIssue);
    m_termIssue->hide();
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

const Segment* TargetEditor::segment() const {
    if (!m_document || m_document != m_controller.document() || m_row < 0 ||
        m_row >= int(m_document->segments().size()))
        return nullptr;
    return &m_document->segments()[size_t(m_row)];
}

void TargetEditor::bind(const XliffDocument* document, int row, const std::optional<TargetDraft>& draft) {
    m_document = document;
    m_row = row;
    reset();
    const Segment* s = segment();
    if (s && draft && draft->revision == s->revision()) {
        m_field->setText(draft->text);
        m_error = draft->error;
        showError();
    }
    const std::optional<QString> kept = s ? m_controller.uncommittedText(*s) : std::nullopt;
    if (kept) m_offerKept->setText(QChar(0x200F) + messages::isolated(*kept));
    showOffer(kept && *kept != m_field->text() && !m_field->isReadOnly());
    sync();
}

void TargetEditor::showOffer(bool offered) {
    m_offered = offered;
    m_offer->setVisible(offered);
    Q_EMIT heightChanged();
}

void TargetEditor::restoreUncommitted() {
    const Segment* s = segment();
    const std::optional<QString> kept = s ? m_controller.uncommittedText(*s) : std::nullopt;
    showOffer(false);
    if (!kept) return;
    m_field->setText(*kept);
    m_field->moveCursor(QTextCursor::End);
    m_field->setFocus(Qt::OtherFocusReason);
    commit();
}

void TargetEditor::discardUncommitted() {
    showOffer(false);
    if (const Segment* s = segment()) {
        m_controller.discardUncommitted(*s);
        // Whatever was typed meanwhile is the text to keep now.
        m_controller.keepUncommitted(*s, m_field->text());
    }
}

void TargetEditor::unbind() {
    m_document = nullptr;
    m_row = -1;
    m_error.clear();
    {
        const QSignalBlocker block(m_field);
        m_field->clear();
    }
    showOffer(false);
    showError();
}

void TargetEditor::reset() {
    const Segment* s = segment();
    m_codec = s ? placeholderCodec(*s) : InlineCodec::fromRuns({});
    m_field->setChipTags(chipTagsOf(m_codec));
    const QSignalBlocker block(m_field);
    m_field->setText(s ? editorText(*s) : QString());
    m_field->moveCursor(QTextCursor::End);
    m_lastRevision = s ? s->revision() : 0;
    m_error.clear();
    m_direction = Qt::LayoutDirectionAuto;  // redrawn below whatever it was
    applyDirection();
    m_field->setReadOnly(s && s->locked());
    showError();
    fitField();
}

void TargetEditor::sync() {
    const Segment* s = segment();
    // During a commit the change is the field's own: the text and caret stay.
    if (s && !m_committing && s->revision() != m_lastRevision) reset();
    rebuildChips();
    rebuildSuggestion();
    const std::vector<TermIssue> issues = s ? m_controller.termIssuesFor(*s) : std::vector<TermIssue>{};
    m_termIssue->setVisible(!issues.empty());
    if (!issues.empty()) m_termIssue->setText(issues.front().message);
    m_termIssue->setStyleSheet(QStringLiteral("color:%1;").arg(Tokens::colors().warning.name()));
    Q_EMIT heightChanged();
}

bool TargetEditor::commit() {
    const Segment* s = segment();
    if (!s) return true;
    const QString content = m_field->text();
    if (!m_error.isEmpty() && content.isEmpty()) return false;
    // Nothing typed since the field took its text: the segment already holds it.
    if (m_error.isEmpty() && s->revision() == m_lastRevision && content == editorText(*s)) return true;
    m_committing = true;
    const std::optional<QString> failure = m_controller.updateTarget(*s, content);
    m_committing = false;
    if (failure) {
        m_error = *failure;
        showError();
        return false;
    }
    // updateTarget told the listeners; the segment may be another object now.
    if (const Segment* now = segment()) m_lastRevision = now->revision();
    m_error.clear();
    showError();
    // A commit forgets the kept text: nothing is left to offer.
    if (m_offered) showOffer(false);
    return true;
}

std::optional<TargetDraft> TargetEditor::draft() const {
    const Segment* s = segment();
    if (!s || m_error.isEmpty()) return std::nullopt;
    return TargetDraft{m_field->text(), m_error, m_lastRevision};
}

void TargetEditor::setFontSize(int pixels) {
    QFont font = m_field->font();
    if (font.pixelSize() == pixels) return;
    font.setPixelSize(pixels);
    m_field->setFont(font);
    fitField();
}

void TargetEditor::setShowTags(bool show) {
    m_showTags = show;
    rebuildChips();
}

void TargetEditor::insertTag(qint64 number) {
    const auto run = m_codec.numberedRuns().find(number);
    if (run == m_codec.numberedRuns().end() || m_field->isReadOnly()) return;
    QTextCursor cursor = m_field->textCursor();
    // The chip row is pressed from outside the text: without a selection the tag goes at the end.
    if (!cursor.hasSelection()) cursor.movePosition(QTextCursor::End);
    insertTagChips(cursor, number, run->second->selfClosing(), m_field->chipTags());
    m_field->setTextCursor(cursor);
    m_field->setFocus(Qt::OtherFocusReason);
    commit();
}

std::vector<TextTag> TargetEditor::missingTags() const {
    const Segment* s = segment();
    if (!s) return {};
    const std::vector<TextTag> held = tagsOf(TaggedText::fromPlaceholders(m_field->text()));
    std::vector<TextTag> missing;
    for (const TextTag& tag : tagsOf(TaggedText::fromRuns(s->source(), m_codec)))
        if (std::none_of(held.begin(), held.end(), [&](const TextTag& h) { return h.number == tag.number; }))
            missing.push_back(tag);
    return missing;
}

void TargetEditor::insertMissingTags(bool all) {
    if (m_field->isReadOnly()) return;
    const std::vector<TextTag> missing = missingTags();
    if (missing.empty()) return;
    QTextCursor cursor = m_field->textCursor();
    if (all) {
        cursor.beginEditBlock();
        cursor.movePosition(QTextCursor::End);
        for (const TextTag& tag : missing) {
            insertTagChips(cursor, tag.number, !tag.paired, m_field->chipTags());
            cursor.movePosition(QTextCursor::End);
        }
        cursor.endEditBlock();
    } else {
        insertTagChips(cursor, missing.front().number, !missing.front().paired, m_field->chipTags());
    }
    m_field->setTextCursor(cursor);
}

void TargetEditor::insertTerm(const Term& term) {
    const Segment* s = segment();
    if (!s || m_field->isReadOnly()) return;
    // The term goes into this segment: it becomes the active one first.
    m_controller.setActiveSegment(s);
    const QTextCursor cursor = m_field->textCursor();
    const QTextDocument& text = *m_field->document();
    m_committing = true;
    const TermInsertion inserted =
        m_controller.insertTerm(term, m_field->text(), textOffsetOf(text, cursor.selectionStart()),
                                textOffsetOf(text, cursor.selectionEnd()));
    m_committing = false;
    m_field->setText(inserted.text);
    QTextCursor caret = m_field->textCursor();
    caret.setPosition(positionOfTextOffset(text, std::min(inserted.caret, int(inserted.text.size()))));
    m_field->setTextCursor(caret);
    if (const Segment* now = segment(); now && !inserted.refusal) m_lastRevision = now->revision();
    m_error = inserted.refusal.value_or(QString());
    showError();
    m_field->setFocus(Qt::OtherFocusReason);
}

int TargetEditor::heightForWidth(int width) const {
    // Without a wrapping line shown, the layout has no height for a width:
    // the field already has the height its text needs.
    return layout() && layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width) : sizeHint().height();
}

void TargetEditor::applyDirection() {
    const Qt::LayoutDirection direction =
        directionFor(m_field->text()) == TextDirection::leftToRight ? Qt::LeftToRight : Qt::RightToLeft;
    if (direction == m_direction) return;
    m_direction = direction;
    QTextOption option = m_field->document()->defaultTextOption();
    option.setTextDirection(direction);
    option.setAlignment((direction == Qt::LeftToRight ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignAbsolute);
    m_field->document()->setDefaultTextOption(option);
    m_field->setLayoutDirection(direction);
}

void TargetEditor::rebuildChips() {
    clearRow(m_tagRow);
    clearRow(m_termRow);
    const Segment* s = segment();
    const Palette& p = Tokens::colors();
    // Chips read in both themes: the theme's text on its brand tint.
    const QString tagStyle = chipStyle(p.text, p.brandSoft, withAlpha(p.brand, 0.25));
    const bool tags = s && m_showTags && m_codec.tagCount() > 0;
    if (tags) {
        auto* caption = new QLabel(messages::tagsCaption(), m_tags);
        caption->setToolTip(messages::missingTagsKeys());
        m_tagRow->addWidget(caption);
        for (const auto& [number, run] : m_codec.numberedRuns()) {
            auto* chip = new QPushButton(messages::tagChip(number, run->tag()), m_tags);
            chip->setObjectName(QStringLiteral("tagChip"));
            chip->setFocusPolicy(Qt::NoFocus);
            chip->setStyleSheet(tagStyle);
            const qint64 n = number;
            connect(chip, &QPushButton::clicked, this, [this, n] { insertTag(n); });
            m_tagRow->addWidget(chip);
        }
        m_tagRow->addStretch(1);
    }
    m_tags->setVisible(tags);

    const std::vector<TermHit> hits = s ? m_controller.termHitsFor(s->sourceText()) : std::vector<TermHit>{};
    if (!hits.empty()) {
        m_termRow->addWidget(new QLabel(messages::glossaryCaption(), m_terms));
        for (const TermHit& hit : hits) {
            const QColor colour = hit.term.forbidden ? p.danger : p.brandDeep;
            auto* chip = new QPushButton(messages::termChip(hit.term.sourceTerm, hit.term.targetTerm), m_terms);
            chip->setObjectName(QStringLiteral("termChip"));
            chip->setFocusPolicy(Qt::NoFocus);
            chip->setStyleSheet(chipStyle(colour, withAlpha(colour, 0.07), withAlpha(colour, 0.25)));
            const Term term = hit.term;
            connect(chip, &QPushButton::clicked, this, [this, term] { insertTerm(term); });
            m_termRow->addWidget(chip);
        }
        m_termRow->addStretch(1);
    }
    m_terms->setVisible(!hits.empty());
}

void TargetEditor::rebuildSuggestion() {
    const Segment* s = segment();
    const bool shown = s && m_controller.suggestion() && m_controller.suggestionRef() == s->ref();
    m_aiBox->setVisible(shown);
    if (!shown) return;
    m_aiText->setText(m_controller.suggestion()->text);
    // Drawn in the theme of the moment the box shows.
    m_copyIcon->setIcon(lumoIcon(IconName::copy, Tokens::colors().textMuted));
}

void TargetEditor::showError() {
    const Palette& p = Tokens::colors();
    m_errorLine->setVisible(!m_error.isEmpty());
    // A text that lacks tags is offered the keys that put them in.
    const bool tagsToPlace = !m_error.isEmpty() && !missingTags().empty();
    m_errorLine->setText(tagsToPlace ? m_error + u' ' + messages::missingTagsKeys() : m_error);
    m_errorLine->setStyleSheet(QStringLiteral("color:%1;").arg(p.danger.name()));
    m_field->setProperty("error", !m_error.isEmpty());
    m_field->setStyleSheet(QStringLiteral("QPlainTextEdit{border:1px solid %1;border-radius:%3px;}"
                                          "QPlainTextEdit:focus{border:1px solid %2;}")
                               .arg(m_error.isEmpty() ? p.lineStrong.name() : p.danger.name(),
                                    m_error.isEmpty() ? p.brand.name() : p.danger.name())
                               .arg(metrics::radiusInput));
    Q_EMIT heightChanged();
}

void TargetEditor::fitField() {
    const int height = m_field->contentHeight();
    if (m_field->height() == height && m_field->minimumHeight() == height) return;
    m_field->setFixedHeight(height);
    Q_EMIT heightChanged();
}

}  // namespace lumo

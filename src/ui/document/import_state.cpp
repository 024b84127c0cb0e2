/*
 * Builds the screen for a project that has no source file yet. A centred card holds an icon, a
 * title, the language pair, a hint, the import button, a row of format chips and a note. The
 * constructor lays out the card once. setProject fills in the title and pair text, and
 * refreshIcons paints the upload icon, so the icon stays blank until refreshIcons is first called.
 * A click on the button is passed on unchanged as importRequested.
 */
#include "ui/document/import_state.h"

#include "domain/messages.h"
#include "ui/theme/design_tokens.h"
#include "ui/theme/icons.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace lumo {

ImportState::ImportState(QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(metrics::spaceL, metrics::spaceXl, metrics::spaceL, metrics::spaceXl);
    outer->addStretch();
    auto* card = new QFrame(this);
    card->setObjectName(QStringLiteral("importCard"));
    card->setMaximumWidth(metrics::importCardWidth);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(metrics::spaceXl, metrics::spaceXl, metrics::spaceXl, metrics::spaceXl);
    column->setSpacing(metrics::spaceM);
    m_icon = new QLabel(card);
    m_icon->setAlignment(Qt::AlignCenter);
    column->addWidget(m_icon);
    m_title = new QLabel(card);
    m_title->setObjectName(QStringLiteral("dashTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    column->addWidget(m_title);
    m_pair = new QLabel(card);
    m_pair->setObjectName(QStringLiteral("muted"));
    m_pair->setAlignment(Qt::AlignCenter);
    column->addWidget(m_pair);
    auto* hint = new QLabel(messages::importHint(), card);
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignCenter);
    column->addWidget(hint);
    m_import = new QPushButton(messages::importSource(), card);
    m_import->setProperty("variant", QStringLiteral("filled"));
    // The button's clicked signal is connected straight to the importRequested signal, so this
    // widget does no importing itself.
    connect(m_import, &QPushButton::clicked, this, &ImportState::importRequested);
    column->addWidget(m_import, 0, Qt::AlignHCenter);
    auto* chips = new QHBoxLayout;
    chips->addStretch();
    // Each format is a static label with the chip property set, for the style sheet to draw as a
    // pill.
    for (const char* format : {"DOCX", "PPTX", "XLSX", "PDF", "TXT", "MD", "XLIFF"}) {
        auto* chip = new QLabel(QString::fromLatin1(format), card);
        chip->setProperty("chip", true);
        chips->addWidget(chip);
    }
    chips->addStretch();
    column->addLayout(chips);
    auto* note = new QLabel(messages::importNote(), card);
    note->setObjectName(QStringLiteral("caption"));
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignCenter);
    column->addWidget(note);
    auto* row = new QHBoxLayout;
    row->addStretch();
    // Placed between two equal stretches and capped at importCardWidth, the card stays
    // horizontally centred at any window width.
    row->addWidget(card, 1);
    row->addStretch();
    outer->addLayout(row);
    // The stretch above the card weighs 1 and this one weighs 2, so the card sits about a third of
    // the way down rather than in the middle.
    outer->addStretch(2);
}

void ImportState::setProject(const QString& name, const QString& sourceLanguage, const QString& targetLanguage) {
    // An empty name falls back to the unnamed ready message.
    m_title->setText(name.isEmpty() ? messages::importProjectReady() : messages::importProjectReadyNamed(name));
    m_pair->setText(messages::importLanguagePair(messages::languagePairText(sourceLanguage, targetLanguage)));
}

void ImportState::refreshIcons() {
    // The pixmap is drawn in the current brand colour at the widget's current device pixel ratio,
    // so the icon follows a theme or screen change only when this is called again.
    m_icon->setPixmap(iconPixmap(IconName::upload, Tokens::colors().brand, 48, devicePixelRatioF()));
}

}  // namespace lumo

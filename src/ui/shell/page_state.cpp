#include "ui/shell/page_state.h"

#include "filters/format_filter.h"

#include "domain/messages.h"
#include "ui/theme/design_tokens.h"

namespace lumo {

WidthClass widthClassOf(int windowWidth) {
    if (windowWidth < metrics::compactBelow) return WidthClass::compact;
    if (windowWidth < metrics::expandedFrom) return WidthClass::wide;
    return WidthClass::expanded;
}

ShellState shellStateOf(const EditorController& c) {
    ShellState s;
    if (!c.document()) s.section = ShellSection::projects;
    s.title = c.displayName();
    s.subtitle = messages::languagePairText(c.sourceLanguage(), c.targetLanguage());
    if (c.document()) {
        // One count of a long document serves both.
        const int translated = c.translatedCount();
        const int total = c.totalCount();
        s.progress = total > 0 ? double(translated) / double(total) : 0.0;
        s.progressText = messages::progressOf(translated, total);
        s.unsaved = c.exportPending();
    }
    if (const auto account = c.account(); account && c.isSignedIn()) {
        s.signedIn = true;
        s.accountEmail = account->email;
    }
    return s;
}

QString encodingLabel(XliffEncoding encoding) {
    switch (encoding) {
        case XliffEncoding::utf16le: return QStringLiteral("UTF-16 LE");
        case XliffEncoding::utf16be: return QStringLiteral("UTF-16 BE");
        case XliffEncoding::utf8: break;
    }
    return QStringLiteral("UTF-8");
}

StatusBarState statusBarStateOf(EditorController& c, int windowWidth) {
    StatusBarState s;
    const XliffDocument* document = c.document();
    if (document) {
        QString encoding = encodingLabel(document->encoding());
        if (document->hasBom()) encoding += messages::bomSuffix();
        s.info << encoding;
    }
    s.info << messages::fileCount(document ? qint64(document->files().size()) : 0)
           << messages::segmentCount(document ? qint64(document->segments().size()) : 0);
    if (c.project())
        s.info << (c.lastAutosaveAt() ? messages::autosaveAt(messages::clockText(*c.lastAutosaveAt()))
                                      : messages::autosaveOn());
    s.error = c.error();
    s.path = c.gateway().currentPath();
    s.busy = c.busy();
    const bool signedIn = c.isSignedIn();
    s.syncing = c.syncing();
    if (!signedIn) s.syncLabel = messages::syncNoAccount();
    else if (s.syncing) s.syncLabel = messages::syncRunning();
    else if (!c.lastSyncAt()) s.syncLabel = messages::syncIdle();
    else s.syncLabel = messages::syncLastAt(messages::clockText(*c.lastSyncAt()));
    s.syncTooltip = signedIn ? messages::syncTooltipSignedIn() : messages::syncTooltipSignedOut();
    s.syncEnabled = signedIn && document && !c.isPending() && !s.syncing;
    s.conflicts = int(c.conflicts().size());
    s.compact = windowWidth < metrics::compactBelow;
    return s;
}

QString exportFormatLabel(const EditorController& c) {
    // What saving writes: the source's own format, a translated DOCX for a PDF.
    const FormatFilter* filter = formatFilter(c.sourceFormat());
    return formatKey(filter ? filter->mergedFormat() : DocumentFormat::xliff).toUpper();
}

}  // namespace lumo

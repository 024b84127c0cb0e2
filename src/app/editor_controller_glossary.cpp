// Glossary, QA and alignment commands of the editor.

#include "app/editor_controller.h"
#include "async/worker_support.h"

#include "alignment/alignment_engine.h"
#include "app/event_loop_yield.h"
#include "domain/messages.h"
#include "domain/text_encoding.h"
#include "quality/qa_engine.h"
#include "quality/qa_fix_all.h"
#include "terminology/tbx.h"
#include "terminology/term_matcher.h"

#include <QRegularExpression>

namespace lumo {

std::optional<QString> EditorController::_projectId() const {
    return m_project ? std::optional<QString>(m_project->id) : std::nullopt;
}

std::vector<TermHit> EditorController::termHitsFor(const QString& text) const {
    return findTermHits(text, m_glossaryTerms);
}

std::vector<TermIssue> EditorController::termIssuesFor(const Segment& segment) const {
    return checkTermConsistency(segment.sourceText(), segment.targetText(), m_glossaryTerms);
}

std::optional<QString> EditorController::addTerm(const QString& definition, const QString& source,
                                                 const QString& target, bool forbidden, bool global) {
    // A global term serves every project, so it needs no open document.
    const auto pair = global ? std::optional(_pairOrDefault()) : languagePair();
    if (!pair) return messages::fileLanguagesUnknown();
    if (source.trimmed().isEmpty() || target.trimmed().isEmpty()) return messages::termFieldsRequired();
    try {
        TermInput input;
        input.sourceTerm = source.trimmed();
        input.targetTerm = target.trimmed();
        input.sourceLang = pair->first;
        input.targetLang = pair->second;
        if (!definition.trimmed().isEmpty()) input.definition = definition.trimmed();
        input.forbidden = forbidden;
        input.projectId = global ? std::nullopt : _projectId();
        m_terminology.add(input);
    } catch (const std::exception& e) {
        return _friendly(e);
    }
    loadGlossary();
    _notify();
    return std::nullopt;
}

namespace {

// True when the text before `at` ends with an opening placeholder ("[[n]]").
bool afterOpeningTag(const QString& text, int at) {
    static const QRegularExpression opening(QStringLiteral("\\[\\[\\d+\\]\\]$"));
    return opening.match(QStringView(text).left(at)).hasMatch();
}

// True when the text from `at` starts with a closing placeholder ("[[/n]]").
bool beforeClosingTag(const QString& text, int at) {
    static const QRegularExpression closing(QStringLiteral("^\\[\\[/\\d+\\]\\]"));
    return closing.match(QStringView(text).mid(at)).hasMatch();
}

}  // namespace

TermInsertion placeTerm(const QString& text, int from, int to, const QString& term) {
    from = std::clamp(from, 0, int(text.size()));
    to = std::clamp(to, from, int(text.size()));
    // A blank between the term and the words either side of it, never a
    // second one, and none inside the tag pair the term goes into.
    const bool before = from > 0 && !text[from - 1].isSpace() && !afterOpeningTag(text, from);
    const bool after = to < text.size() && !text[to].isSpace() && !beforeClosingTag(text, to);
    const QString placed = (before ? QStringLiteral(" ") : QString()) + term + (after ? QStringLiteral(" ") : QString());
    return {text.left(from) + placed + text.mid(to), from + int(placed.size()) - (after ? 1 : 0), std::nullopt};
}

TermInsertion EditorController::insertTerm(const Term& term, const QString& editedText, int from, int to) {
    Segment* active = m_activeRef ? _segment(*m_activeRef) : nullptr;
    if (!active) return {editedText, to, messages::selectSegmentFirst()};
    if (active->locked()) return {editedText, to, messages::segmentLocked()};
    TermInsertion inserted = placeTerm(editedText, from, to, term.targetTerm);
    // The rest of the text, its tags included, goes through the same check as typing.
    inserted.refusal = _commitText(*active, inserted.text, EditOrigin::glossaryTerm);
    return inserted;
}

std::optional<QString> EditorController::editTerm(const Term& term, const QString& source, const QString& target,
                                                  const QString& definition, bool forbidden) {
    if (source.trimmed().isEmpty() || target.trimmed().isEmpty()) return messages::termFieldsRequired();
    try {
        TermInput input;
        input.sourceTerm = source.trimmed();
        input.targetTerm = target.trimmed();
        input.sourceLang = term.sourceLang;
        input.targetLang = term.targetLang;
        if (!definition.trimmed().isEmpty()) input.definition = definition.trimmed();
        input.forbidden = forbidden;
        input.caseSensitive = term.caseSensitive;
        input.projectId = term.projectId;
        // The same source updates the term in place; a new source is stored
        // first and the old entry removed only then, so a failure loses nothing.
        const Term stored = m_terminology.add(input);
        if (stored.id != term.id) m_terminology.deleteTerm(term.id);
    } catch (const std::exception& e) {
        return _friendly(e);
    }
    loadGlossary();
    _notify();
    return std::nullopt;
}

void EditorController::deleteTerm(const QString& id) {
    try {
        m_terminology.deleteTerm(id);
    } catch (const std::exception& e) {
        _fail(e);
    }
    loadGlossary();
}

std::optional<TbxImportResult> EditorController::importGlossaryFromTbx(const OpenedBinary& file) {
    const auto pair = languagePair();
    if (!pair) return std::nullopt;
    TbxImportResult result = parseTbx(file.bytes, pair->first, pair->second);
    std::vector<TermInput> inputs;
    for (const TbxEntry& entry : result.entries) {
        TermInput input;
        input.sourceTerm = entry.sourceTerm;
        input.targetTerm = entry.targetTerm;
        input.sourceLang = entry.sourceLang;
        input.targetLang = entry.targetLang;
        input.definition = entry.definition;
        input.forbidden = entry.deprecated;
        input.caseSensitive = entry.caseSensitive;
        input.projectId = _projectId();
        inputs.push_back(std::move(input));
    }
    m_terminology.addMany(inputs);
    loadGlossary();
    return result;
}

std::optional<CsvImportResult> EditorController::importGlossaryFromCsv(const OpenedBinary& file) {
    const auto pair = languagePair();
    if (!pair) return std::nullopt;
    const CsvImportResult result = m_terminology.importCsv(file.bytes, pair->first, pair->second, _projectId());
    loadGlossary();
    return result;
}

std::optional<TbxImportResult> EditorController::importGlossaryTbx() {
    if (!languagePair()) return std::nullopt;
    const auto file = m_gateway->openBinary({QStringLiteral("tbx"), QStringLiteral("xml")}, QStringLiteral("Glossary TBX"));
    if (!file) return std::nullopt;
    return importGlossaryFromTbx(*file);
}

std::optional<CsvImportResult> EditorController::importGlossaryCsv() {
    const auto pair = languagePair();
    if (!pair) return std::nullopt;
    const auto file = m_gateway->openBinary({QStringLiteral("csv")}, QStringLiteral("Glossary CSV"));
    if (!file) return std::nullopt;
    // Terms imported from the glossary dialog serve every project.
    const CsvImportResult result = m_terminology.importCsv(file->bytes, pair->first, pair->second, std::nullopt);
    loadGlossary();
    return result;
}

std::optional<OpenedBinary> EditorController::pickGlossaryFile() {
    return m_gateway->openBinary({QStringLiteral("csv"), QStringLiteral("tbx")}, QStringLiteral("Glossary File"));
}

void EditorController::runQa() {
    if (!m_document) {
        m_qaReport.reset();
        _notify();
        return;
    }
    _notify();
    const QaEngine engine(glossaryRecords(m_glossaryTerms));
    m_qaReport = engine.checkAll(m_document->segments());
    _notify();
}

std::vector<QaFixEdit> EditorController::pendingQaFixes() const {
    if (!m_document || !m_qaReport) return {};
    return qaFixEdits(m_document->segments(), *m_qaReport);
}

int EditorController::applyAllQaFixes() {
    if (!m_document || !m_qaReport) return 0;
    const size_t changed =
        _applyEdits(segmentEditsOf(qaFixEdits(m_document->segments(), *m_qaReport)), EditOrigin::qaFix).size();
    if (changed > 0) flushAutosave(true);
    runQa();
    return int(changed);
}

QCoro::Task<std::optional<AlignmentImportResult>> EditorController::importAlignedText() {
    const auto source = m_gateway->openBinary({QStringLiteral("txt")}, messages::alignSourceLabel());
    if (!source) co_return std::nullopt;
    const auto target = m_gateway->openBinary({QStringLiteral("txt")}, messages::alignTargetLabel());
    if (!target) co_return std::nullopt;
    if (m_busy) co_return std::nullopt;
    BusyFrame frame(*this);
    try {
        const auto pair = _pairOrDefault();
        const QString sourceText = decodeTextFile(source->bytes);
        const QString targetText = decodeTextFile(target->bytes);
        // The search is pure computation: it runs on a worker thread while the
        // window stays live; only the memory is written from here.
        auto aligning = m_life.guard(
            runOnWorker([sourceText, targetText, progress = _progressFromWorker(messages::aligning())] {
                return AlignmentEngine().alignTexts(sourceText, targetText, progress);
            }));
        const AlignmentResult aligned = co_await std::move(aligning);
        std::vector<TmEntry> entries;
        for (const AlignmentPair& p : aligned.pairs) {
            TmEntry e;
            e.sourceText = p.source;
            e.targetText = p.target;
            e.sourceLang = pair.first;
            e.targetLang = pair.second;
            e.projectId = _projectId();
            entries.push_back(std::move(e));
        }
        m_memory.addMany(entries);
        m_tmEntryCount = m_memory.count();
        _searchTm();
        co_return AlignmentImportResult{aligned.averagePercent(), int(entries.size()),
                                        int(aligned.unmatchedSource.size() + aligned.unmatchedTarget.size())};
    } catch (const std::exception& e) {
        m_error = _friendly(e);
    }
    co_return std::nullopt;
}

}  // namespace lumo

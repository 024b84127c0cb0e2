#pragma once
// The segment model: one translatable unit of a document, with its identity,
// source and target runs, state and flags.

#include "domain/content_run.h"

#include <QHash>
#include <QString>
#include <optional>

namespace lumo {

// Identity of a segment within one document. An absent mid equals only an
// absent mid (an empty mid is a different value).
struct SegmentRef {
    QString fileId;
    QString unitId;
    std::optional<QString> mid;

    bool operator==(const SegmentRef&) const = default;
    QString toString() const;
};
size_t qHash(const SegmentRef& ref, size_t seed = 0) noexcept;

// Translation states, in their fixed order (comparisons and index mappings rely on it).
enum class SegmentState { initial = 0, draft = 1, translated = 2, reviewed = 3, approved = 4 };

// The states a translator sets by hand, in the order the editor offers them.
inline constexpr SegmentState kConfirmableStates[] = {SegmentState::draft, SegmentState::translated,
                                                      SegmentState::reviewed, SegmentState::approved};

// Key under which a state is stored and exchanged ("initial", "draft", ...).
QString storageKey(SegmentState state);
// The state whose key equals the text exactly; any other text reads as initial.
SegmentState stateFromStorageKey(const QString& key);
// Persian label shown to the translator.
QString displayName(SegmentState state);
// "SegmentState.translated"
QString toString(SegmentState state);
// translated, reviewed and approved count as translated.
bool countsAsTranslated(SegmentState state);

class Segment {
public:
    Segment(SegmentRef ref, int ordinal, RunList source, RunList target, SegmentState state,
            std::optional<QString> note = std::nullopt);

    const SegmentRef& ref() const { return m_ref; }
    int ordinal() const { return m_ordinal; }
    const RunList& source() const { return m_source; }
    const RunList& target() const { return m_target; }
    SegmentState state() const { return m_state; }
    bool locked() const { return m_locked; }
    const std::optional<QString>& note() const { return m_note; }
    int changeCount() const { return m_changeCount; }
    bool isChanged() const { return m_changeCount > 0; }
    // A stamp that moves with every change of the target, state, note or
    // lock, unique among all segments of the process and never reset (the
    // change count goes back to 0 when a document is saved): what a view
    // keeps of a segment is current while the stamp is the same.
    quint64 revision() const { return m_revision; }

    QString sourceText() const { return plainText(m_source); }
    QString targetText() const { return plainText(m_target); }

    // Replaces the target. Without newState the state becomes Translated when
    // the new text, trimmed, is not empty and initial otherwise. Counts one change.
    void replaceTarget(RunList runs, std::optional<SegmentState> newState = std::nullopt);

    // Loading from the project database sets these without counting a change.
    void setTarget(RunList runs) {
        m_target = std::move(runs);
        restamp();
    }
    void setNote(std::optional<QString> note) {
        m_note = std::move(note);
        restamp();
    }
    void setState(SegmentState state) {
        m_state = state;
        restamp();
    }
    void setLocked(bool locked) {
        m_locked = locked;
        restamp();
    }
    void setChangeCount(int count) { m_changeCount = count; }

    QString toString() const;

private:
    void restamp();

    SegmentRef m_ref;
    int m_ordinal;
    RunList m_source;
    RunList m_target;
    SegmentState m_state;
    bool m_locked = false;
    std::optional<QString> m_note;
    int m_changeCount = 0;
    quint64 m_revision = 0;
};

}  // namespace lumo

template <>
struct std::hash<lumo::SegmentRef> {
    size_t operator()(const lumo::SegmentRef& r) const noexcept { return lumo::qHash(r); }
};

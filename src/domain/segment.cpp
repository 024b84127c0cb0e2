#include "domain/segment.h"

#include "domain/messages.h"

#include <array>
#include <atomic>

namespace lumo {

namespace {
struct StateInfo {
    SegmentState state;
    const char16_t* key;
};
// Segments are made on worker threads too (a document read off the window's thread).
std::atomic<quint64> g_revisions{0};

constexpr std::array<StateInfo, 5> kStates{{
    {SegmentState::initial, u"initial"},
    {SegmentState::draft, u"draft"},
    {SegmentState::translated, u"translated"},
    {SegmentState::reviewed, u"reviewed"},
    {SegmentState::approved, u"approved"},
}};
}  // namespace

QString SegmentRef::toString() const {
    QString s = QStringLiteral("SegmentRef(") + fileId + u'/' + unitId;
    if (mid) s += u'/' + *mid;
    return s + u')';
}

size_t qHash(const SegmentRef& ref, size_t seed) noexcept {
    size_t h = ::qHash(ref.fileId, seed);
    h = h * 31 + ::qHash(ref.unitId, seed);
    h = h * 31 + (ref.mid ? ::qHash(*ref.mid, seed) + 1 : 0);
    return h;
}

QString storageKey(SegmentState state) {
    return QString::fromUtf16(kStates[static_cast<size_t>(state)].key);
}

SegmentState stateFromStorageKey(const QString& key) {
    for (const auto& info : kStates)
        if (key == QStringView(info.key)) return info.state;
    return SegmentState::initial;
}

QString displayName(SegmentState state) {
    switch (state) {
        case SegmentState::initial: return messages::stateInitial();
        case SegmentState::draft: return messages::stateDraft();
        case SegmentState::translated: return messages::stateTranslated();
        case SegmentState::reviewed: return messages::stateReviewed();
        case SegmentState::approved: return messages::stateApproved();
    }
    return {};
}

QString toString(SegmentState state) { return QStringLiteral("SegmentState.") + storageKey(state); }

bool countsAsTranslated(SegmentState state) {
    return state == SegmentState::translated || state == SegmentState::reviewed ||
           state == SegmentState::approved;
}

Segment::Segment(SegmentRef ref, int ordinal, RunList source, RunList target, SegmentState state,
                 std::optional<QString> note)
    : m_ref(std::move(ref)),
      m_ordinal(ordinal),
      m_source(std::move(source)),
      m_target(std::move(target)),
      m_state(state),
      m_note(std::move(note)),
      m_revision(++g_revisions) {}

void Segment::restamp() { m_revision = ++g_revisions; }

void Segment::replaceTarget(RunList runs, std::optional<SegmentState> newState) {
    m_target = std::move(runs);
    if (newState)
        m_state = *newState;
    else
        m_state = plainText(m_target).trimmed().isEmpty() ? SegmentState::initial
                                                          : SegmentState::translated;
    ++m_changeCount;
    restamp();
}

QString Segment::toString() const {
    QString s = QStringLiteral("Segment(") + m_ref.unitId;
    if (m_ref.mid) s += u'/' + *m_ref.mid;
    return s + QStringLiteral(", ") + lumo::toString(m_state) + u')';
}

}  // namespace lumo

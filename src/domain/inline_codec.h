#pragma once
// The placeholder text form of inline tags. A tag with content numbered n is
// written "[[n]]…[[/n]]", a self-closing one "[[n]]"; text is not escaped.
// decode() reads edited text back, checking every tag is used once and nested
// properly; it never throws, every fault is the result's Persian error.

#include "domain/content_run.h"
#include "domain/segment.h"

#include <QString>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

namespace lumo {

struct InlineDecodeResult {
    std::optional<RunList> runs;   // present on success
    std::optional<QString> error;  // present on failure

    static InlineDecodeResult success(RunList runs) { return {std::move(runs), std::nullopt}; }
    static InlineDecodeResult failure(QString error) { return {std::nullopt, std::move(error)}; }
    bool ok() const { return runs.has_value(); }
};

class InlineCodec {
public:
    // Numbers every InlineRun of the runs depth first, pre-order, from 1.
    static InlineCodec fromRuns(const RunList& runs);
    // Numbers the source's tags as fromRuns does; each tag of the target
    // takes the number of the source tag it copies (the same name and kind,
    // and the same id, or without ids the same attributes; the first not yet
    // taken) and is what that number decodes to, and a tag of the target's
    // own takes a number after the source's. The numbers a translator sees
    // thus never depend on what the target holds.
    static InlineCodec forSegment(const RunList& source, const RunList& target);

    QString encode(const RunList& runs) const;
    InlineDecodeResult decode(const QString& text) const;

    // Number of a run (by identity), or 0 when the codec does not know it.
    qint64 numberOf(const ContentRun* run) const;
    int tagCount() const { return static_cast<int>(m_byNumber.size()); }
    // Every numbered run by its number, in number order (the editor's tag chips).
    const std::map<qint64, std::shared_ptr<const InlineRun>>& numberedRuns() const { return m_byNumber; }

private:
    void number(const RunList& runs, qint64& counter);
    void numberLike(const RunList& runs, std::vector<bool>& taken, qint64& counter);
    void encodeInto(const RunList& runs, QString& out) const;

    std::unordered_map<const ContentRun*, qint64> m_numbers;
    std::map<qint64, std::shared_ptr<const InlineRun>> m_byNumber;
};

// "[[1]] [[3]]": the opening placeholders of the numbers, for messages that name tags.
QString placeholderList(const std::vector<qint64>& numbers);

// How the editor pairs a segment with its codec: forSegment of its source and
// target, so a target that lost its tags (or never had them) still takes the
// source's tags typed back.
InlineCodec placeholderCodec(const Segment& segment);
// Editable target text: empty for an empty target, else the target encoded
// with the segment's codec.
QString editorText(const Segment& segment);
// The source encoded with its own codec.
QString sourceDisplay(const Segment& segment);

// Where the placeholders of a text in placeholder form lie: each as its start
// and one past its end, in order.
struct PlaceholderSpan {
    qsizetype start = 0;
    qsizetype end = 0;
};
std::vector<PlaceholderSpan> placeholderSpans(const QString& text);

}  // namespace lumo

#include "domain/inline_codec.h"

#include "domain/messages.h"

#include <algorithm>
#include <vector>

namespace lumo {

namespace {

bool isAsciiDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

// One "[[n]]" or "[[/n]]" found in the text.
struct Placeholder {
    qsizetype start = 0;
    qsizetype end = 0;  // one past the last "]"
    bool closing = false;
    QStringView digits;
};

// Finds the next placeholder at or after `from`, leftmost first, as the
// pattern \[\[(/?)(\d+)\]\] with ASCII digits would.
std::optional<Placeholder> nextPlaceholder(const QString& text, qsizetype from) {
    const qsizetype n = text.size();
    for (qsizetype i = text.indexOf(QLatin1String("[["), from); i >= 0;
         i = text.indexOf(QLatin1String("[["), i + 1)) {
        qsizetype p = i + 2;
        bool closing = false;
        if (p < n && text[p] == u'/') {
            closing = true;
            ++p;
        }
        const qsizetype digitsStart = p;
        while (p < n && isAsciiDigit(text[p])) ++p;
        if (p == digitsStart) continue;
        if (p + 1 < n && text[p] == u']' && text[p + 1] == u']')
            return Placeholder{i, p + 2, closing, QStringView(text).mid(digitsStart, p - digitsStart)};
    }
    return std::nullopt;
}

struct Frame {
    qint64 number = 0;
    std::shared_ptr<const InlineRun> tag;  // null for the root frame
    RunList runs;
};

void appendText(RunList& runs, QStringView text) {
    if (text.isEmpty()) return;
    if (!runs.empty() && runs.back()->isText()) {
        const auto& last = static_cast<const TextRun&>(*runs.back());
        runs.back() = makeText(last.text() + text);
    } else {
        runs.push_back(makeText(text.toString()));
    }
}

// A target's tag copies a source tag of the same name and kind: by its id
// when both have one (XLIFF names its tags so), else by all its attributes.
bool copies(const InlineRun& target, const InlineRun& source) {
    if (target.tag() != source.tag() || target.selfClosing() != source.selfClosing()) return false;
    const QString id = QStringLiteral("id");
    const QString targetId = target.attribute(id);
    const QString sourceId = source.attribute(id);
    if (!targetId.isNull() && !sourceId.isNull()) return targetId == sourceId;
    return target.attributes() == source.attributes();
}

}  // namespace

InlineCodec InlineCodec::fromRuns(const RunList& runs) {
    InlineCodec codec;
    qint64 counter = 1;
    codec.number(runs, counter);
    return codec;
}

void InlineCodec::number(const RunList& runs, qint64& counter) {
    for (const auto& run : runs) {
        if (!run->isInline()) continue;
        auto tag = std::static_pointer_cast<const InlineRun>(run);
        m_numbers.emplace(run.get(), counter);
        m_byNumber.emplace(counter, tag);
        ++counter;
        number(tag->children(), counter);
    }
}

InlineCodec InlineCodec::forSegment(const RunList& source, const RunList& target) {
    InlineCodec codec = fromRuns(source);
    if (target.empty()) return codec;
    std::vector<bool> taken(codec.m_byNumber.size() + 1, false);
    qint64 counter = qint64(codec.m_byNumber.size()) + 1;
    codec.numberLike(target, taken, counter);
    return codec;
}

void InlineCodec::numberLike(const RunList& runs, std::vector<bool>& taken, qint64& counter) {
    for (const auto& run : runs) {
        if (!run->isInline()) continue;
        auto tag = std::static_pointer_cast<const InlineRun>(run);
        qint64 number = 0;
        for (qint64 n = 1; n < qint64(taken.size()); ++n) {
            if (!taken[size_t(n)] && copies(*tag, *m_byNumber.at(n))) {
                number = n;
                break;
            }
        }
        if (number > 0) {
            // Read back with the target's own attributes, as the file had them.
            taken[size_t(number)] = true;
            m_byNumber[number] = tag;
        } else {
            number = counter++;
            m_byNumber.emplace(number, tag);
        }
        m_numbers.emplace(run.get(), number);
        numberLike(tag->children(), taken, counter);
    }
}

qint64 InlineCodec::numberOf(const ContentRun* run) const {
    auto it = m_numbers.find(run);
    return it == m_numbers.end() ? 0 : it->second;
}

QString InlineCodec::encode(const RunList& runs) const {
    QString out;
    encodeInto(runs, out);
    return out;
}

void InlineCodec::encodeInto(const RunList& runs, QString& out) const {
    for (const auto& run : runs) {
        if (run->isText()) {
            out += static_cast<const TextRun&>(*run).text();
            continue;
        }
        const auto& tag = static_cast<const InlineRun&>(*run);
        const qint64 n = numberOf(run.get());
        if (n == 0) {
            out += tag.plainText();
        } else if (tag.selfClosing()) {
            out += QStringLiteral("[[") + QString::number(n) + QStringLiteral("]]");
        } else {
            out += QStringLiteral("[[") + QString::number(n) + QStringLiteral("]]");
            encodeInto(tag.children(), out);
            out += QStringLiteral("[[/") + QString::number(n) + QStringLiteral("]]");
        }
    }
}

InlineDecodeResult InlineCodec::decode(const QString& text) const {
    std::vector<Frame> stack(1);
    std::vector<qint64> opened;
    qsizetype pos = 0;
    while (auto ph = nextPlaceholder(text, pos)) {
        appendText(stack.back().runs, QStringView(text).mid(pos, ph->start - pos));
        pos = ph->end;
        bool ok = false;
        const qint64 n = ph->digits.toLongLong(&ok);
        if (!ok) return InlineDecodeResult::failure(messages::tagNumberInvalid());
        auto known = m_byNumber.find(n);
        if (known == m_byNumber.end()) return InlineDecodeResult::failure(messages::tagNotInSegment(n));
        if (ph->closing) {
            if (stack.size() == 1)
                return InlineDecodeResult::failure(messages::closingTagWithoutOpening(n));
            Frame frame = std::move(stack.back());
            stack.pop_back();
            if (frame.number != n)
                return InlineDecodeResult::failure(messages::tagOrderBroken(frame.number, n));
            stack.back().runs.push_back(makeInline(frame.tag->tag(), frame.tag->attributes(),
                                                   std::move(frame.runs), false));
            continue;
        }
        if (std::find(opened.begin(), opened.end(), n) != opened.end())
            return InlineDecodeResult::failure(messages::tagUsedTwice(n));
        opened.push_back(n);
        const auto& tag = known->second;
        if (tag->selfClosing())
            stack.back().runs.push_back(makeInline(tag->tag(), tag->attributes(), {}, true));
        else
            stack.push_back(Frame{n, tag, {}});
    }
    appendText(stack.back().runs, QStringView(text).mid(pos));
    if (stack.size() > 1) return InlineDecodeResult::failure(messages::tagNotClosed(stack.back().number));

    QStringList missing;
    for (const auto& [n, tag] : m_byNumber)
        if (std::find(opened.begin(), opened.end(), n) == opened.end())
            missing << QStringLiteral("[[") + QString::number(n) + QStringLiteral("]]");
    if (!missing.isEmpty())
        return InlineDecodeResult::failure(
            messages::tagsMissingFromText(static_cast<int>(missing.size()), missing.join(u' ')));
    return InlineDecodeResult::success(std::move(stack.front().runs));
}

InlineCodec placeholderCodec(const Segment& segment) {
    return InlineCodec::forSegment(segment.source(), segment.target());
}

QString editorText(const Segment& segment) {
    if (segment.target().empty()) return {};
    return placeholderCodec(segment).encode(segment.target());
}

QString sourceDisplay(const Segment& segment) {
    return InlineCodec::fromRuns(segment.source()).encode(segment.source());
}

std::vector<PlaceholderSpan> placeholderSpans(const QString& text) {
    std::vector<PlaceholderSpan> spans;
    for (auto found = nextPlaceholder(text, 0); found; found = nextPlaceholder(text, found->end))
        spans.push_back({found->start, found->end});
    return spans;
}

}  // namespace lumo

#include "domain/inline_codec.h"

#include "domain/messages.h"
#include "domain/placeholder_scan.h"
#include "domain/run_builder.h"

#include <algorithm>
#include <vector>

namespace lumo {

namespace {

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
    RunBuilder builder;
    std::vector<qint64> opened;
    qsizetype pos = 0;
    while (auto ph = nextPlaceholder(text, pos)) {
        builder.text(QStringView(text).mid(pos, ph->start - pos));
        pos = ph->end;
        bool ok = false;
        const qint64 n = ph->digits.toLongLong(&ok);
        if (!ok) return InlineDecodeResult::failure(messages::tagNumberInvalid());
        auto known = m_byNumber.find(n);
        if (known == m_byNumber.end()) return InlineDecodeResult::failure(messages::tagNotInSegment(n));
        if (ph->form == Placeholder::Form::closing) {
            if (builder.innermost() == 0) return InlineDecodeResult::failure(messages::closingTagWithoutOpening(n));
            if (builder.innermost() != n)
                return InlineDecodeResult::failure(messages::tagOrderBroken(builder.innermost(), n));
            builder.close();
            continue;
        }
        if (std::find(opened.begin(), opened.end(), n) != opened.end())
            return InlineDecodeResult::failure(messages::tagUsedTwice(n));
        opened.push_back(n);
        const auto& tag = known->second;
        if (tag->selfClosing()) builder.standalone(*tag);
        else builder.open(n, tag);
    }
    builder.text(QStringView(text).mid(pos));
    if (builder.innermost() != 0) return InlineDecodeResult::failure(messages::tagNotClosed(builder.innermost()));

    std::vector<qint64> missing;
    for (const auto& [n, tag] : m_byNumber)
        if (std::find(opened.begin(), opened.end(), n) == opened.end()) missing.push_back(n);
    if (!missing.empty())
        return InlineDecodeResult::failure(
            messages::tagsMissingFromText(static_cast<int>(missing.size()), placeholderList(missing)));
    return InlineDecodeResult::success(builder.finish());
}

QString placeholderList(const std::vector<qint64>& numbers) {
    QStringList placeholders;
    for (const qint64 n : numbers) placeholders << QStringLiteral("[[") + QString::number(n) + QStringLiteral("]]");
    return placeholders.join(u' ');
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

#include "domain/tagged_text.h"

#include "domain/errors.h"
#include "domain/messages.h"
#include "domain/placeholder_scan.h"
#include "domain/run_builder.h"

#include <QHash>
#include <QSet>

namespace lumo {

namespace {

void walkRuns(const RunList& runs, const InlineCodec& codec, TaggedText& out) {
    for (const auto& run : runs) {
        const qint64 n = run->isInline() ? codec.numberOf(run.get()) : 0;
        if (n == 0) {
            out.plain += run->plainText();
            continue;
        }
        const auto& tag = static_cast<const InlineRun&>(*run);
        if (tag.selfClosing()) {
            out.marks.push_back({TagMark::Kind::standalone, n, out.plain.size()});
            continue;
        }
        out.marks.push_back({TagMark::Kind::open, n, out.plain.size()});
        walkRuns(tag.children(), codec, out);
        out.marks.push_back({TagMark::Kind::close, n, out.plain.size()});
    }
}

QString placeholderText(const TagMark& mark) {
    const QString n = QString::number(mark.number);
    switch (mark.kind) {
        case TagMark::Kind::open: return QStringLiteral("[[") + n + QStringLiteral("]]");
        case TagMark::Kind::close: return QStringLiteral("[[/") + n + QStringLiteral("]]");
        case TagMark::Kind::standalone: break;
    }
    return QStringLiteral("[[") + n + QStringLiteral("/]]");
}

[[noreturn]] void cannotPlace(const TagMark& mark) {
    throw StateError(messages::internalFault(QStringLiteral("tag mark %1 does not fit the segment's tags")
                                                 .arg(placeholderText(mark))));
}

}  // namespace

TaggedText TaggedText::fromPlaceholders(const QString& text, std::optional<QString>* fault) {
    struct Found {
        Placeholder placeholder;
        qint64 number = 0;
        bool valid = false;
    };
    std::vector<Found> found;
    QHash<qint64, size_t> lastClosing;  // by number: the last closing placeholder's index in found
    qsizetype from = 0;
    while (const auto ph = nextPlaceholder(text, from, true)) {
        Found f{*ph};
        f.number = ph->digits.toLongLong(&f.valid);
        if (f.valid && ph->form == Placeholder::Form::closing) lastClosing.insert(f.number, found.size());
        found.push_back(f);
        from = ph->end;
    }
    const auto noteFault = [&](QString message) {
        if (fault && !*fault) *fault = std::move(message);
    };

    TaggedText out;
    QSet<qint64> used;
    QSet<qint64> open;
    qsizetype pos = 0;
    for (size_t i = 0; i < found.size(); ++i) {
        const Found& f = found[i];
        out.plain += QStringView(text).mid(pos, f.placeholder.start - pos);
        pos = f.placeholder.end;
        const QStringView written = QStringView(text).mid(f.placeholder.start, f.placeholder.end - f.placeholder.start);
        if (!f.valid) {
            noteFault(messages::tagNumberInvalid());
            out.plain += written;
            continue;
        }
        const qsizetype at = out.plain.size();
        if (f.placeholder.form == Placeholder::Form::closing) {
            if (open.remove(f.number)) {
                out.marks.push_back({TagMark::Kind::close, f.number, at});
            } else {
                noteFault(messages::closingTagWithoutOpening(f.number));
                out.plain += written;
            }
            continue;
        }
        if (used.contains(f.number)) {
            noteFault(messages::tagUsedTwice(f.number));
            out.plain += written;
            continue;
        }
        used.insert(f.number);
        const auto closing = lastClosing.constFind(f.number);
        if (f.placeholder.form == Placeholder::Form::opening && closing != lastClosing.cend() && *closing > i) {
            open.insert(f.number);
            out.marks.push_back({TagMark::Kind::open, f.number, at});
        } else {
            out.marks.push_back({TagMark::Kind::standalone, f.number, at});
        }
    }
    out.plain += QStringView(text).mid(pos);
    return out;
}

TaggedText TaggedText::fromRuns(const RunList& runs, const InlineCodec& codec) {
    TaggedText out;
    walkRuns(runs, codec, out);
    return out;
}

QString TaggedText::placeholders() const {
    QString out;
    qsizetype pos = 0;
    for (const TagMark& mark : marks) {
        out += QStringView(plain).mid(pos, mark.offset - pos);
        pos = mark.offset;
        out += placeholderText(mark);
    }
    out += QStringView(plain).mid(pos);
    return out;
}

RunList TaggedText::toRuns(const InlineCodec& codec) const {
    RunBuilder builder;
    qsizetype pos = 0;
    for (const TagMark& mark : marks) {
        builder.text(QStringView(plain).mid(pos, mark.offset - pos));
        pos = mark.offset;
        if (mark.kind == TagMark::Kind::close) {
            if (builder.innermost() != mark.number) cannotPlace(mark);
            builder.close();
            continue;
        }
        const auto tag = codec.numberedRuns().find(mark.number);
        if (tag == codec.numberedRuns().end() ||
            tag->second->selfClosing() != (mark.kind == TagMark::Kind::standalone))
            cannotPlace(mark);
        if (mark.kind == TagMark::Kind::standalone) builder.standalone(*tag->second);
        else builder.open(mark.number, tag->second);
    }
    builder.text(QStringView(plain).mid(pos));
    if (builder.innermost() != 0) cannotPlace({TagMark::Kind::open, builder.innermost(), plain.size()});
    return builder.finish();
}

std::vector<TextTag> tagsOf(const TaggedText& text) {
    QSet<qint64> closed;
    for (const TagMark& mark : text.marks)
        if (mark.kind == TagMark::Kind::close) closed.insert(mark.number);
    std::vector<TextTag> tags;
    for (const TagMark& mark : text.marks)
        if (mark.kind != TagMark::Kind::close)
            tags.push_back({mark.number, mark.kind == TagMark::Kind::open && closed.contains(mark.number)});
    return tags;
}

std::optional<QString> targetTagFault(const TaggedText& source, const TaggedText& target) {
    QHash<qint64, bool> sourcePaired;
    for (const TextTag& tag : tagsOf(source)) sourcePaired.insert(tag.number, tag.paired);
    for (const TextTag& tag : tagsOf(target)) {
        const auto known = sourcePaired.constFind(tag.number);
        if (known == sourcePaired.cend()) return messages::tagNotInSegment(tag.number);
        if (*known != tag.paired) return messages::tagKindDiffers(tag.number);
    }
    return std::nullopt;
}

}  // namespace lumo

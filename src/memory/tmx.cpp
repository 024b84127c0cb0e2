#include "memory/tmx.h"

#include "db/sqlite_support.h"
#include "domain/errors.h"
#include "domain/messages.h"
#include "domain/text_encoding.h"
#include "domain/text_normalization.h"
#include "memory/tm_pairs.h"
#include "memory/xml_escape.h"

#include <QBuffer>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <algorithm>
#include <utility>

namespace lumo {

namespace {

constexpr qint64 kChunkBytes = 64 * 1024;
// What each end of a tag adds to a segment's length for the limits, about
// what its placeholder takes: a segment of empty inline elements must not
// grow without bound either.
constexpr qint64 kTagLength = 8;

// One inline element of a segment as the file writes it, or a bpt with its ept.
struct SegTag {
    InlineCode code;  // the number is given when the unit's two segments are paired up
    QString x;        // TMX "x": the tag of the other language it stands for
    QString i;        // bpt/ept "i", which pairs the two ends
    bool open = false;  // a bpt or hi whose end has not come yet
    bool paired() const {
        return code.element == InlineCode::Element::pair || code.element == InlineCode::Element::highlight;
    }
};

struct SegMark {
    TagMark::Kind kind = TagMark::Kind::standalone;
    size_t tag = 0;  // index into the segment's tags
    qsizetype offset = 0;
};

// A segment as read: its text, and its tags in the order they start.
struct SegText {
    QString plain;
    std::vector<SegTag> tags;
    std::vector<SegMark> marks;
    qint64 length = 0;  // of text and code read, for the limits
};

// Reads the inline elements of a "seg" into tags: bpt and ept paired by "i",
// and hi, around text; ph, it and ut standing alone, and so a bpt or ept
// whose other end is not in the segment. What a code element holds is the
// tag's code, not text; a "sub" in it stays in the code as a sub-flow, and
// the text of any other element in a code counts as code.
class SegReader {
public:
    void start(QStringView name, const QXmlStreamAttributes& attributes, qint64 depth) {
        if (m_codeDepth != 0) {
            if (name == u"sub" && m_subDepth == 0) m_subDepth = depth;
            return;
        }
        const auto attribute = [&](const char* key) { return attributes.value(QLatin1String(key)).toString(); };
        if (name == u"ept") {
            const QString i = attribute("i");
            for (size_t t = m_seg.tags.size(); t-- > 0;) {
                SegTag& tag = m_seg.tags[t];
                if (tag.open && tag.code.element == InlineCode::Element::pair && tag.i == i) {
                    tag.open = false;
                    addMark(TagMark::Kind::close, t);
                    capture(depth, t, true);
                    return;
                }
            }
            addTag(InlineCode::Element::isolatedEnd, attributes, TagMark::Kind::standalone);
            capture(depth, m_seg.tags.size() - 1, false);
        } else if (name == u"bpt") {
            addTag(InlineCode::Element::pair, attributes, TagMark::Kind::open);
            m_seg.tags.back().i = attribute("i");
            capture(depth, m_seg.tags.size() - 1, false);
        } else if (name == u"ph" || name == u"ut") {
            addTag(InlineCode::Element::placeholder, attributes, TagMark::Kind::standalone);
            capture(depth, m_seg.tags.size() - 1, false);
        } else if (name == u"it") {
            addTag(attribute("pos") == u"end" ? InlineCode::Element::isolatedEnd : InlineCode::Element::isolatedBegin,
                   attributes, TagMark::Kind::standalone);
            capture(depth, m_seg.tags.size() - 1, false);
        } else if (name == u"hi") {
            addTag(InlineCode::Element::highlight, attributes, TagMark::Kind::open);
            m_highlights.emplace_back(depth, m_seg.tags.size() - 1);
        }
    }

    void end(qint64 depth) {
        if (m_subDepth == depth) m_subDepth = 0;
        if (m_codeDepth == depth) m_codeDepth = 0;
        if (!m_highlights.empty() && m_highlights.back().first == depth) {
            const size_t t = m_highlights.back().second;
            m_highlights.pop_back();
            m_seg.tags[t].open = false;
            addMark(TagMark::Kind::close, t);
        }
    }

    void text(QStringView text) {
        m_seg.length += text.size();
        if (m_codeDepth == 0) {
            m_seg.plain += text;
            return;
        }
        SegTag& tag = m_seg.tags[m_codeTag];
        NativeCode& code = m_codeAtEnd ? tag.code.endCode : tag.code.code;
        const bool sub = m_subDepth != 0;
        if (code.empty() || code.back().sub != sub) code.push_back({QString(), sub});
        code.back().text += text;
    }

    qint64 length() const { return m_seg.length; }

    // The segment; a bpt whose ept never came stands alone, as one end of a pair.
    SegText finish() {
        for (SegMark& mark : m_seg.marks) {
            SegTag& tag = m_seg.tags[mark.tag];
            if (mark.kind != TagMark::Kind::open || !tag.open) continue;
            tag.open = false;
            tag.code.element = InlineCode::Element::isolatedBegin;
            mark.kind = TagMark::Kind::standalone;
        }
        return std::move(m_seg);
    }

private:
    void addTag(InlineCode::Element element, const QXmlStreamAttributes& attributes, TagMark::Kind kind) {
        SegTag tag;
        tag.code.element = element;
        tag.code.type = attributes.value(QLatin1String("type")).toString();
        tag.x = attributes.value(QLatin1String("x")).toString();
        tag.open = kind == TagMark::Kind::open;
        m_seg.tags.push_back(std::move(tag));
        addMark(kind, m_seg.tags.size() - 1);
    }
    void addMark(TagMark::Kind kind, size_t tag) {
        m_seg.marks.push_back({kind, tag, m_seg.plain.size()});
        m_seg.length += kTagLength;
    }
    void capture(qint64 depth, size_t tag, bool atEnd) {
        m_codeDepth = depth;
        m_codeTag = tag;
        m_codeAtEnd = atEnd;
    }

    SegText m_seg;
    qint64 m_codeDepth = 0;  // of the code element whose content is being read, 0 outside one
    size_t m_codeTag = 0;
    bool m_codeAtEnd = false;  // an ept's content: the end code of its tag
    qint64 m_subDepth = 0;
    std::vector<std::pair<qint64, size_t>> m_highlights;  // open hi elements: depth and tag
};

// Two codes of the same markup: their code text equal, their sub-flows in
// the same places (a sub-flow is translated, so its text differs).
bool sameCode(const NativeCode& a, const NativeCode& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const CodePiece& x, const CodePiece& y) {
        return x.sub == y.sub && (x.sub || x.text == y.text);
    });
}

// The pair of a unit's two segments. The source's tags are numbered from 1
// in the order they start; a target tag takes the number of the source tag
// it stands for (the same "x" and kind, else the same element, code and
// type, sub-flows aside; the first such not taken), or a number after the
// source's.
TmEntry pairOfSegments(const QString& sourceLang, const QString& targetLang, SegText source, SegText target) {
    TmEntry pair;
    pair.sourceLang = sourceLang;
    pair.targetLang = targetLang;
    pair.sourceText = source.plain;
    pair.targetText = target.plain;
    if (source.tags.empty() && target.tags.empty()) return pair;

    std::vector<qint64> targetNumbers(target.tags.size(), 0);
    std::vector<bool> taken(source.tags.size(), false);
    const auto pairUp = [&](auto&& standsFor) {
        for (size_t t = 0; t < target.tags.size(); ++t)
            for (size_t s = 0; s < source.tags.size() && targetNumbers[t] == 0; ++s)
                if (!taken[s] && standsFor(source.tags[s], target.tags[t])) {
                    taken[s] = true;
                    targetNumbers[t] = qint64(s) + 1;
                }
    };
    pairUp([](const SegTag& s, const SegTag& t) { return !s.x.isEmpty() && s.x == t.x && s.paired() == t.paired(); });
    pairUp([](const SegTag& s, const SegTag& t) {
        return s.code.element == t.code.element && sameCode(s.code.code, t.code.code) &&
               sameCode(s.code.endCode, t.code.endCode) && s.code.type == t.code.type;
    });
    qint64 next = qint64(source.tags.size());
    for (qint64& n : targetNumbers)
        if (n == 0) n = ++next;

    const auto tagged = [](const SegText& seg, const auto& numberOf) {
        TaggedText text{seg.plain, {}};
        for (const SegMark& mark : seg.marks) text.marks.push_back({mark.kind, numberOf(mark.tag), mark.offset});
        return text;
    };
    pair.taggedSource = tagged(source, [](size_t t) { return qint64(t) + 1; }).placeholders();
    pair.taggedTarget = tagged(target, [&](size_t t) { return targetNumbers[t]; }).placeholders();
    for (size_t s = 0; s < source.tags.size(); ++s) {
        source.tags[s].code.number = qint64(s) + 1;
        pair.codes.source.push_back(std::move(source.tags[s].code));
    }
    for (size_t t = 0; t < target.tags.size(); ++t) {
        InlineCode& code = target.tags[t].code;
        code.number = targetNumbers[t];
        const InlineCode* sourceCode = pair.codes.find(code.number, false);
        if (!sourceCode || !(*sourceCode == code)) pair.codes.target.push_back(std::move(code));
    }
    return pair;
}

// Languages and segments of one "tu" in the order their "tuv" first appeared;
// a later "tuv" of the same language replaces the segment and keeps the place.
struct UnitState {
    qint64 depth = 0;
    std::optional<QString> sourceLang;  // the unit's own "srclang", which overrides the header's
    std::vector<std::pair<QString, SegText>> texts;
    int tuvCount = 0;
};

struct VariantState {
    qint64 depth = 0;
    QString lang;
    bool sawSeg = false;
    std::optional<SegReader> seg;  // the first seg, once it started
};

class TmxStreamParser {
public:
    TmxStreamParser(QStringList& warnings, const std::function<void(TmEntry&&)>& onPair, const TmxLimits& limits)
        : m_warnings(warnings), m_onPair(onPair), m_limits(limits) {}

    void run(QIODevice& device) {
        QByteArray chunk = device.read(kChunkBytes);
        // The first chunk's mark or zero bytes tell how the whole file is encoded.
        const DetectedEncoding encoding = detectTextEncoding(chunk);
        QStringDecoder decoder = decoderFor(encoding.encoding);
        QByteArrayView piece = QByteArrayView(chunk).sliced(encoding.markBytes);
        qint64 bytesWithoutToken = 0;
        while (!chunk.isEmpty()) {
            m_reader.addData(decoder.decode(piece));
            if (readTokens()) bytesWithoutToken = 0;
            else bytesWithoutToken += chunk.size();
            // The stream reader keeps an unfinished piece (a text, a tag, a
            // comment) whole in memory until it ends; refuse one that grows too big.
            if (bytesWithoutToken > m_limits.maxPieceBytes) fail(messages::tmxPieceTooLarge(m_limits.maxPieceBytes));
            chunk = device.read(kChunkBytes);
            piece = chunk;
        }
        m_reader.addData(decoder.decode(QByteArray()));
        readTokens();
        if (m_reader.error() == QXmlStreamReader::PrematureEndOfDocumentError || !m_sawRoot)
            fail(messages::tmxEndsEarly());
        releaseHeld();
    }

private:
    // Reads the tokens available so far; true when there was at least one.
    bool readTokens() {
        bool any = false;
        while (!m_reader.atEnd()) {
            const QXmlStreamReader::TokenType token = m_reader.readNext();
            if (token == QXmlStreamReader::Invalid) break;
            any = true;
            handle(token);
        }
        if (m_reader.hasError() && m_reader.error() != QXmlStreamReader::PrematureEndOfDocumentError)
            fail(m_reader.errorString());
        return any;
    }

    void handle(QXmlStreamReader::TokenType token) {
        switch (token) {
            case QXmlStreamReader::StartElement: startElement(); break;
            case QXmlStreamReader::EndElement: endElement(); break;
            case QXmlStreamReader::Characters: appendText(m_reader.text()); break;
            case QXmlStreamReader::EntityReference: appendText(m_reader.text()); break;
            default: break;
        }
    }

    void startElement() {
        ++m_depth;
        m_sawRoot = true;
        const QStringView name = m_reader.qualifiedName();
        const QXmlStreamAttributes attributes = m_reader.attributes();
        if (m_segDepth != 0 && m_variant && m_variant->seg) {
            m_variant->seg->start(name, attributes, m_depth);
            if (m_variant->seg->length() > m_limits.maxSegmentLength)
                fail(messages::tmxSegmentTooLong(m_limits.maxSegmentLength));
        }
        if (name == u"header" && !m_sawHeader) {
            m_sawHeader = true;
            if (attributes.hasAttribute(QStringLiteral("srclang")))
                m_headerSource = attributes.value(QStringLiteral("srclang")).toString();
            releaseHeld();
        } else if (name == u"body" && !m_sawBody) {
            m_sawBody = true;
            releaseHeld();
        } else if (name == u"tu") {
            std::optional<QString> sourceLang;
            if (attributes.hasAttribute(QStringLiteral("srclang")))
                sourceLang = attributes.value(QStringLiteral("srclang")).toString();
            m_units.push_back({m_depth, std::move(sourceLang), {}, 0});
        } else if (name == u"tuv" && !m_units.empty() && m_units.back().depth == m_depth - 1) {
            ++m_units.back().tuvCount;
            QString lang = attributes.value(QStringLiteral("xml:lang")).toString();
            if (lang.isEmpty()) lang = attributes.value(QStringLiteral("lang")).toString();
            m_variant = VariantState{m_depth, lang, false, std::nullopt};
            // A segment still open belonged to the variant just replaced.
            m_segDepth = 0;
        } else if (name == u"seg" && m_variant && m_variant->depth == m_depth - 1 && !m_variant->sawSeg) {
            m_variant->sawSeg = true;
            m_variant->seg.emplace();
            m_segDepth = m_depth;
        }
    }

    void endElement() {
        const QStringView name = m_reader.qualifiedName();
        if (m_segDepth != 0 && m_segDepth != m_depth && m_variant && m_variant->seg) m_variant->seg->end(m_depth);
        if (m_segDepth == m_depth) {
            m_segDepth = 0;
        } else if (name == u"tuv" && m_variant && m_variant->depth == m_depth) {
            finishVariant();
        } else if (name == u"tu" && !m_units.empty() && m_units.back().depth == m_depth) {
            finishUnit(std::move(m_units.back()));
            m_units.pop_back();
        }
        --m_depth;
    }

    void appendText(QStringView text) {
        if (m_segDepth == 0 || !m_variant) return;
        if (m_variant->seg->length() + text.size() > m_limits.maxSegmentLength)
            fail(messages::tmxSegmentTooLong(m_limits.maxSegmentLength));
        m_variant->seg->text(text);
    }

    void finishVariant() {
        VariantState v = std::move(*m_variant);
        m_variant.reset();
        if (v.lang.isEmpty() || !v.seg || m_units.empty()) return;
        auto& texts = m_units.back().texts;
        for (auto& [lang, text] : texts) {
            if (lang == v.lang) {
                text = v.seg->finish();
                return;
            }
        }
        texts.emplace_back(std::move(v.lang), v.seg->finish());
    }

    void finishUnit(UnitState unit) {
        if (unit.tuvCount < 2) {
            m_warnings << QStringLiteral("Skipped <tu> with fewer than two <tuv> elements.");
            return;
        }
        if (unit.texts.size() < 2) {
            m_warnings << QStringLiteral("Skipped <tu> without two usable language segments.");
            return;
        }
        // A unit ahead of the header (and of the body, which TMX puts after
        // the header) waits for the header's srclang.
        if (!m_sawHeader && !m_sawBody) {
            for (const auto& [lang, text] : unit.texts) m_heldLength += lang.size() + text.length;
            if (m_heldLength > m_limits.maxSegmentLength)
                fail(messages::tmxHeldUnitsTooLong(m_limits.maxSegmentLength));
            m_held.push_back(std::move(unit));
            return;
        }
        handOver(std::move(unit));
    }

    // Units held for the header, in document order, now that what there is
    // of a header is known.
    void releaseHeld() {
        for (UnitState& unit : m_held) handOver(std::move(unit));
        m_held.clear();
        m_heldLength = 0;
    }

    // The unit's pair (it has two usable languages) to onPair, unless a side is blank.
    void handOver(UnitState unit) {
        const std::optional<QString>& wanted = unit.sourceLang ? unit.sourceLang : m_headerSource;
        size_t source = 0;
        if (wanted) {
            for (size_t i = 0; i < unit.texts.size(); ++i)
                if (unit.texts[i].first == *wanted) source = i;
        }
        size_t target = source == 0 ? 1 : 0;
        for (size_t i = 0; i < unit.texts.size(); ++i) {
            if (unit.texts[i].first != unit.texts[source].first) {
                target = i;
                break;
            }
        }
        auto& [sourceLang, sourceText] = unit.texts[source];
        auto& [targetLang, targetText] = unit.texts[target];
        if (sourceText.plain.trimmed().isEmpty() || targetText.plain.trimmed().isEmpty()) {
            m_warnings << QStringLiteral("Skipped <tu> with a blank segment.");
            return;
        }
        m_onPair(pairOfSegments(sourceLang, targetLang, std::move(sourceText), std::move(targetText)));
    }

    [[noreturn]] void fail(const QString& why) const {
        throw FormatError(messages::tmxNotRead(why, m_reader.lineNumber(), m_reader.columnNumber()));
    }

    QStringList& m_warnings;
    const std::function<void(TmEntry&&)>& m_onPair;
    TmxLimits m_limits;
    QXmlStreamReader m_reader;
    qint64 m_depth = 0;
    bool m_sawRoot = false;
    bool m_sawHeader = false;
    bool m_sawBody = false;
    std::optional<QString> m_headerSource;
    std::vector<UnitState> m_held;  // units read before the header and the body
    qint64 m_heldLength = 0;        // their languages' and texts' length
    std::vector<UnitState> m_units;  // open "tu" elements, innermost last
    std::optional<VariantState> m_variant;
    qint64 m_segDepth = 0;  // depth of the "seg" whose text is being collected, 0 when none
};

QString codeXml(const NativeCode& code) {
    QString out;
    for (const CodePiece& piece : code)
        out += piece.sub ? QStringLiteral("<sub>") + escapeXml(piece.text) + QStringLiteral("</sub>")
                         : escapeXml(piece.text);
    return out;
}

// The content of a "seg": the text with each tag as its TMX inline element,
// its number as the "x" that ties it to the tag of the other language (and
// as the "i" of a bpt and its ept). Which element a tag is follows its marks
// (a tag around text or one standing alone) and its code; a tag without a
// code is an empty bpt/ept pair or ph.
QString tmxSegment(const TaggedText& text, const PairCodes& codes, bool onTarget) {
    QString out;
    qsizetype pos = 0;
    for (const TagMark& mark : text.marks) {
        out += escapeXml(text.plain.mid(pos, mark.offset - pos));
        pos = mark.offset;
        const InlineCode* code = codes.find(mark.number, onTarget);
        const InlineCode::Element element = code ? code->element : InlineCode::Element::pair;
        const QString n = QString::number(mark.number);
        const QString type = code && !code->type.isEmpty()
                                 ? QStringLiteral(" type=\"") + escapeXml(code->type) + u'"'
                                 : QString();
        const QString content = code ? codeXml(code->code) : QString();
        switch (mark.kind) {
            case TagMark::Kind::open:
                if (element == InlineCode::Element::highlight)
                    out += QStringLiteral("<hi x=\"%1\"").arg(n) + type + u'>';
                else
                    out += QStringLiteral("<bpt i=\"%1\" x=\"%1\"").arg(n) + type + u'>' + content +
                           QStringLiteral("</bpt>");
                break;
            case TagMark::Kind::close:
                if (element == InlineCode::Element::highlight)
                    out += QStringLiteral("</hi>");
                else
                    out += QStringLiteral("<ept i=\"%1\">").arg(n) + (code ? codeXml(code->endCode) : QString()) +
                           QStringLiteral("</ept>");
                break;
            case TagMark::Kind::standalone:
                if (element == InlineCode::Element::isolatedBegin || element == InlineCode::Element::isolatedEnd)
                    out += QStringLiteral("<it pos=\"%1\" x=\"%2\"")
                               .arg(element == InlineCode::Element::isolatedEnd ? QStringLiteral("end")
                                                                                : QStringLiteral("begin"),
                                    n) +
                           type + u'>' + content + QStringLiteral("</it>");
                else
                    out += QStringLiteral("<ph x=\"%1\"").arg(n) + type + u'>' + content + QStringLiteral("</ph>");
                break;
        }
    }
    out += escapeXml(text.plain.mid(pos));
    return out;
}

}  // namespace

TmxWriter::TmxWriter(const std::optional<QString>& sourceLang)
    : m_out("<tmx version=\"1.4\"><header creationtool=\"Velmora\" creationtoolversion=\"0.1\" "
            "datatype=\"plaintext\" segtype=\"sentence\" adminlang=\"en\"") {
    if (sourceLang) m_out += " srclang=\"" + escapeXml(*sourceLang).toUtf8() + '"';
    m_out += "/><body>";
}

void TmxWriter::add(const TmEntry& e) {
    const auto seg = [&](bool onTarget) {
        if (!e.hasTags()) return escapeXml(onTarget ? e.targetText : e.sourceText);
        return tmxSegment(onTarget ? taggedTargetOf(e) : taggedSourceOf(e), e.codes, onTarget);
    };
    m_out += (QStringLiteral("<tu><tuv xml:lang=\"") + escapeXml(e.sourceLang) + QStringLiteral("\"><seg>") +
              seg(false) + QStringLiteral("</seg></tuv><tuv xml:lang=\"") + escapeXml(e.targetLang) +
              QStringLiteral("\"><seg>") + seg(true) + QStringLiteral("</seg></tuv></tu>"))
                 .toUtf8();
}

QByteArray TmxWriter::finish() {
    m_out += "</body></tmx>";
    return std::move(m_out);
}

QByteArray buildTmx(const std::vector<TmEntry>& entries, const std::optional<QString>& sourceLang,
                    const std::optional<QString>& targetLang) {
    TmxWriter writer(sourceLang);
    for (const TmEntry& e : entries)
        if ((!sourceLang || e.sourceLang == *sourceLang) && (!targetLang || e.targetLang == *targetLang)) writer.add(e);
    return writer.finish();
}

void readTmx(QIODevice& device, QStringList& warnings, const std::function<void(TmEntry&&)>& onPair,
             const TmxLimits& limits) {
    TmxStreamParser(warnings, onPair, limits).run(device);
}

std::vector<TmEntry> parseTmx(const QByteArray& bytes, QStringList& warnings) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    std::vector<TmEntry> entries;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    readTmx(buffer, warnings, [&](TmEntry&& e) {
        e.id = db::newEntryId();
        e.sourceNorm = normalizeForMatch(e.sourceText);
        e.createdAt = now;
        entries.push_back(std::move(e));
    });
    return entries;
}

}  // namespace lumo

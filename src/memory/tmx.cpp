#include "memory/tmx.h"

#include "db/sqlite_support.h"
#include "domain/errors.h"
#include "domain/messages.h"
#include "domain/text_encoding.h"
#include "domain/text_normalization.h"
#include "memory/xml_escape.h"

#include <QBuffer>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <utility>

namespace lumo {

namespace {

constexpr qint64 kChunkBytes = 64 * 1024;

// Languages and texts of one "tu" in the order their "tuv" first appeared; a
// later "tuv" of the same language replaces the text and keeps the place.
struct UnitState {
    qint64 depth = 0;
    std::optional<QString> sourceLang;  // the unit's own "srclang", which overrides the header's
    std::vector<std::pair<QString, QString>> texts;
    int tuvCount = 0;
};

struct VariantState {
    qint64 depth = 0;
    QString lang;
    bool sawSeg = false;
    std::optional<QString> text;  // the first seg's text, once it started
};

class TmxStreamParser {
public:
    TmxStreamParser(QStringList& warnings, const std::function<void(TmxPair&&)>& onPair, const TmxLimits& limits)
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
            m_variant->text = QString();
            m_segDepth = m_depth;
        }
    }

    void endElement() {
        const QStringView name = m_reader.qualifiedName();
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
        if (m_variant->text->size() + text.size() > m_limits.maxSegmentLength)
            fail(messages::tmxSegmentTooLong(m_limits.maxSegmentLength));
        *m_variant->text += text;
    }

    void finishVariant() {
        VariantState v = std::move(*m_variant);
        m_variant.reset();
        if (v.lang.isEmpty() || !v.text || m_units.empty()) return;
        auto& texts = m_units.back().texts;
        for (auto& [lang, text] : texts) {
            if (lang == v.lang) {
                text = std::move(*v.text);
                return;
            }
        }
        texts.emplace_back(std::move(v.lang), std::move(*v.text));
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
            for (const auto& [lang, text] : unit.texts) m_heldLength += lang.size() + text.size();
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
        if (sourceText.trimmed().isEmpty() || targetText.trimmed().isEmpty()) {
            m_warnings << QStringLiteral("Skipped <tu> with a blank segment.");
            return;
        }
        m_onPair({sourceLang, targetLang, std::move(sourceText), std::move(targetText)});
    }

    [[noreturn]] void fail(const QString& why) const {
        throw FormatError(messages::tmxNotRead(why, m_reader.lineNumber(), m_reader.columnNumber()));
    }

    QStringList& m_warnings;
    const std::function<void(TmxPair&&)>& m_onPair;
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

}  // namespace

TmxWriter::TmxWriter(const std::optional<QString>& sourceLang)
    : m_out("<tmx version=\"1.4\"><header creationtool=\"Velmora\" creationtoolversion=\"0.1\" "
            "datatype=\"plaintext\" segtype=\"sentence\" adminlang=\"en\"") {
    if (sourceLang) m_out += " srclang=\"" + escapeXml(*sourceLang).toUtf8() + '"';
    m_out += "/><body>";
}

void TmxWriter::add(const TmEntry& e) {
    m_out += (QStringLiteral("<tu><tuv xml:lang=\"") + escapeXml(e.sourceLang) + QStringLiteral("\"><seg>") +
              escapeXml(e.sourceText) + QStringLiteral("</seg></tuv><tuv xml:lang=\"") + escapeXml(e.targetLang) +
              QStringLiteral("\"><seg>") + escapeXml(e.targetText) + QStringLiteral("</seg></tuv></tu>"))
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

void readTmx(QIODevice& device, QStringList& warnings, const std::function<void(TmxPair&&)>& onPair,
             const TmxLimits& limits) {
    TmxStreamParser(warnings, onPair, limits).run(device);
}

std::vector<TmEntry> parseTmx(const QByteArray& bytes, QStringList& warnings) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    std::vector<TmEntry> entries;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    readTmx(buffer, warnings, [&](TmxPair&& p) {
        TmEntry e;
        e.id = db::newEntryId();
        e.sourceLang = std::move(p.sourceLang);
        e.targetLang = std::move(p.targetLang);
        e.sourceNorm = normalizeForMatch(p.sourceText);
        e.sourceText = std::move(p.sourceText);
        e.targetText = std::move(p.targetText);
        e.createdAt = now;
        entries.push_back(std::move(e));
    });
    return entries;
}

}  // namespace lumo

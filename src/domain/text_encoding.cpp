#include "domain/text_encoding.h"

#include <QtEndian>
#include <algorithm>

namespace lumo {

namespace {

void appendUtf16(QByteArray& out, QStringView text, bool littleEndian) {
    const qsizetype start = out.size();
    out.resize(start + text.size() * 2);
    uchar* p = reinterpret_cast<uchar*>(out.data()) + start;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (littleEndian) qToLittleEndian<quint16>(u, p + 2 * i);
        else qToBigEndian<quint16>(u, p + 2 * i);
    }
}

}  // namespace

std::optional<DetectedEncoding> encodingFromMark(QByteArrayView bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) return DetectedEncoding{TextEncoding::utf8, true, 3};
    if (bytes.startsWith("\xFF\xFE")) return DetectedEncoding{TextEncoding::utf16le, true, 2};
    if (bytes.startsWith("\xFE\xFF")) return DetectedEncoding{TextEncoding::utf16be, true, 2};
    return std::nullopt;
}

std::optional<DetectedEncoding> guessUtf16WithoutMark(QByteArrayView bytes) {
    const qsizetype n = bytes.size();
    if (n < 4 || n % 2 != 0) return std::nullopt;
    const qsizetype sample = std::min<qsizetype>(n, 512);
    qsizetype even = 0, odd = 0;
    for (qsizetype i = 0; i < sample; ++i)
        if (bytes[i] == 0) (i % 2 == 0 ? even : odd)++;
    const double pairs = double(sample / 2);
    if (odd / pairs > 0.6 && even / pairs < 0.1) return DetectedEncoding{TextEncoding::utf16le, false, 0};
    if (even / pairs > 0.6 && odd / pairs < 0.1) return DetectedEncoding{TextEncoding::utf16be, false, 0};
    return std::nullopt;
}

DetectedEncoding detectTextEncoding(QByteArrayView head) {
    if (auto marked = encodingFromMark(head)) return *marked;
    // An odd-sized head is a piece of a longer file: its even part decides.
    if (auto guessed = guessUtf16WithoutMark(head.first(head.size() & ~qsizetype(1)))) return *guessed;
    return {};
}

QStringDecoder decoderFor(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::utf16le: return QStringDecoder(QStringDecoder::Utf16LE);
        case TextEncoding::utf16be: return QStringDecoder(QStringDecoder::Utf16BE);
        case TextEncoding::utf8: break;
    }
    return QStringDecoder(QStringDecoder::Utf8);
}

QByteArray encodeText(const QString& text, TextEncoding encoding, bool withBom) {
    QByteArray out;
    switch (encoding) {
        case TextEncoding::utf8:
            if (withBom) out = QByteArrayLiteral("\xEF\xBB\xBF");
            out += text.toUtf8();
            break;
        case TextEncoding::utf16le:
            if (withBom) out = QByteArrayLiteral("\xFF\xFE");
            appendUtf16(out, text, true);
            break;
        case TextEncoding::utf16be:
            if (withBom) out = QByteArrayLiteral("\xFE\xFF");
            appendUtf16(out, text, false);
            break;
    }
    return out;
}

QString decodeTextFile(const QByteArray& bytes) {
    const DetectedEncoding detected = detectTextEncoding(bytes);
    QStringDecoder decoder = decoderFor(detected.encoding);
    return decoder.decode(QByteArrayView(bytes).sliced(detected.markBytes));
}

}  // namespace lumo

/*
 * Turns raw XLIFF file bytes into text and back again. detect decides the encoding from a
 * byte-order mark first, then from whether the bytes are valid UTF-8, then from a UTF-16 guess,
 * and both decoders build on its result. UTF-8 input keeps its own bytes and is only validated,
 * while UTF-16 is decoded one code unit at a time. On output, UTF-8 text either gets the
 * three-byte mark prepended or is passed to encodeText.
 */
#include "xliff/xliff_encoding.h"

#include "domain/errors.h"
#include "domain/messages.h"

#include <QByteArrayView>

namespace lumo {

namespace {

// Byte offset of the first sequence whose lead or continuation bytes are
// malformed, for the error's cause; -1 when only a subtler fault (an overlong
// form, an encoded surrogate) made the input invalid.
qsizetype firstBadSequence(QByteArrayView bytes) {
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n;) {
        const uchar b = p[i];
        // Sequence length from the lead byte's high bits: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx
        // is 3, 11110xxx is 4, and a continuation byte or 0xF8 and up gives 0. For example, 0xC3
        // >> 5 is 6, so the length is 2.
        const int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        // A bad lead byte, or a sequence that runs past the end, reports its own offset. A lone
        // 0xE2 as the third of three bytes returns 2.
        if (len == 0 || i + len > n) return i;
        for (int k = 1; k < len; ++k)
            if ((p[i + k] & 0xC0) != 0x80) return i;
        i += len;
    }
    return -1;
}

void _checkUtf8(QByteArrayView bytes) {
    // The cause carries a byte offset only when the lead/continuation scan can point at one.
    if (!bytes.isValidUtf8())
        throw XliffParseException(
            messages::xliffNotUtf8(),
            firstBadSequence(bytes) >= 0
                ? QStringLiteral("malformed UTF-8 sequence at byte %1").arg(firstBadSequence(bytes))
                : QStringLiteral("malformed UTF-8 sequence"));
}

QString _decodeUtf16(QByteArrayView bytes, bool littleEndian) {
    // An odd byte count would leave half a code unit that cannot be decoded.
    if (bytes.size() % 2 != 0) throw XliffParseException(messages::xliffUtf16OddLength());
    const qsizetype units = bytes.size() / 2;
    // Uninitialized skips zero-filling, because the loop writes every unit.
    QString text(units, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    const uchar* in = reinterpret_cast<const uchar*>(bytes.data());
    for (qsizetype i = 0; i < units; ++i)
        out[i] = littleEndian ? char16_t(in[2 * i] | (in[2 * i + 1] << 8))
                              : char16_t((in[2 * i] << 8) | in[2 * i + 1]);
    return text;
}

// Decides the encoding; for UTF-8 the bytes after the mark are already
// checked. Valid UTF-8 wins over the zero-byte guess, and bytes that are
// neither raise the UTF-8 failure.
DetectedEncoding detect(QByteArrayView bytes) {
    if (bytes.isEmpty()) throw XliffParseException(messages::xliffFileEmpty());
    if (const auto marked = encodingFromMark(bytes)) {
        // Only a UTF-8 body is validated here; a UTF-16 mark returns at once.
        if (marked->encoding == XliffEncoding::utf8) _checkUtf8(bytes.sliced(marked->markBytes));
        return *marked;
    }
    if (bytes.isValidUtf8()) return {};
    if (auto guess = guessUtf16WithoutMark(bytes)) return *guess;
    _checkUtf8(bytes);  // raises the UTF-8 failure
    // Not reached: the bytes already failed isValidUtf8, so _checkUtf8 throws.
    return {};
}

}  // namespace

QString encodingName(XliffEncoding encoding) {
    switch (encoding) {
        case XliffEncoding::utf8: return QStringLiteral("utf8");
        case XliffEncoding::utf16le: return QStringLiteral("utf16le");
        case XliffEncoding::utf16be: return QStringLiteral("utf16be");
    }
    // Used for values outside the three cases above.
    return QStringLiteral("utf8");
}

XliffEncoding encodingFromName(const QString& name) {
    if (name == u"utf16le") return XliffEncoding::utf16le;
    if (name == u"utf16be") return XliffEncoding::utf16be;
    // Any other name, the empty one included, falls back to utf8.
    return XliffEncoding::utf8;
}

DecodedXliff decodeXliffBytes(const QByteArray& bytes) {
    const DetectedEncoding d = detect(bytes);
    const QByteArrayView body = QByteArrayView(bytes).sliced(d.markBytes);
    if (d.encoding == XliffEncoding::utf8) return {QString::fromUtf8(body), d.encoding, d.hasBom};
    return {_decodeUtf16(body, d.encoding == XliffEncoding::utf16le), d.encoding, d.hasBom};
}

DecodedXliffUtf8 decodeXliffBytesToUtf8(const QByteArray& bytes) {
    const DetectedEncoding d = detect(bytes);
    // The input bytes are returned as they are, with begin set past the mark, so the body is not
    // rewritten.
    if (d.encoding == XliffEncoding::utf8) return {bytes, d.markBytes, d.encoding, d.hasBom};
    const QString text =
        _decodeUtf16(QByteArrayView(bytes).sliced(d.markBytes), d.encoding == XliffEncoding::utf16le);
    // Re-encoded UTF-8 has no mark, so begin is 0. The encoding and hasBom still describe the
    // file, so a save can write it back the same way.
    return {text.toUtf8(), 0, d.encoding, d.hasBom};
}

QByteArray encodeXliffUtf8(const QByteArray& utf8, XliffEncoding encoding, bool withBom) {
    // Without a mark, the bytes are returned unchanged.
    if (encoding == XliffEncoding::utf8) return withBom ? QByteArrayLiteral("\xEF\xBB\xBF") + utf8 : utf8;
    return encodeText(QString::fromUtf8(utf8), encoding, withBom);
}

}  // namespace lumo

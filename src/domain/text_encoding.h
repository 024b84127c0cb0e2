#pragma once
// How the bytes of a text file from another tool are encoded. Only the
// byte-order mark and the pattern of zero bytes decide; an XML declaration is
// never consulted. XLIFF, TMX, TBX and glossary CSV are all read through here.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <optional>

namespace lumo {

enum class TextEncoding { utf8 = 0, utf16le = 1, utf16be = 2 };

struct DetectedEncoding {
    TextEncoding encoding = TextEncoding::utf8;
    bool hasBom = false;
    qsizetype markBytes = 0;  // bytes of the mark, to skip before decoding
};

// The encoding a byte-order mark at the start names; nothing without a mark.
std::optional<DetectedEncoding> encodingFromMark(QByteArrayView bytes);

// UTF-16 without a mark, told by its zero bytes: mostly-ASCII text has one in
// every other byte. Looks at the first 512 bytes; needs an even number of at
// least 4 bytes.
std::optional<DetectedEncoding> guessUtf16WithoutMark(QByteArrayView bytes);

// The mark, else the zero-byte pattern, else UTF-8. `head` is the start of the
// file; its first 512 bytes are all that is looked at.
DetectedEncoding detectTextEncoding(QByteArrayView head);

// A decoder for the encoding, for reading a stream piece by piece; malformed
// sequences become U+FFFD.
QStringDecoder decoderFor(TextEncoding encoding);

// A whole file's text: encoding detected as above, the mark dropped,
// malformed sequences replaced by U+FFFD.
QString decodeTextFile(const QByteArray& bytes);

// The text in the encoding, with its mark when asked. Never fails; UTF-16
// output is exactly two bytes per code unit.
QByteArray encodeText(const QString& text, TextEncoding encoding, bool withBom);

}  // namespace lumo

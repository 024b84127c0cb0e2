#pragma once
// Bytes in and out of XLIFF files. Only the byte-order mark and byte
// statistics decide the encoding (domain/text_encoding.h); the XML declaration
// is never consulted.

#include "domain/text_encoding.h"

#include <QByteArray>
#include <QString>

namespace lumo {

using XliffEncoding = TextEncoding;

// "utf8", "utf16le", "utf16be": the name the project database stores.
QString encodingName(XliffEncoding encoding);
// The encoding with that name; utf8 for any other text.
XliffEncoding encodingFromName(const QString& name);

struct DecodedXliff {
    QString text;  // without the byte-order mark
    XliffEncoding encoding = XliffEncoding::utf8;
    bool hasBom = false;
};

// Raises XliffParseException: messages::xliffFileEmpty, xliffUtf16OddLength,
// or xliffNotUtf8 (with the decoder's error as cause).
DecodedXliff decodeXliffBytes(const QByteArray& bytes);


// The same decoding, giving UTF-8 text for the XML reader. UTF-8 input is
// validated and shared, not copied: the text starts at `begin` (after a mark).
struct DecodedXliffUtf8 {
    QByteArray utf8;
    qsizetype begin = 0;
    XliffEncoding encoding = XliffEncoding::utf8;
    bool hasBom = false;
};
DecodedXliffUtf8 decodeXliffBytesToUtf8(const QByteArray& bytes);

// Encodes UTF-8 text (as the XML writer produces it) in the given encoding.
QByteArray encodeXliffUtf8(const QByteArray& utf8, XliffEncoding encoding, bool withBom);

}  // namespace lumo

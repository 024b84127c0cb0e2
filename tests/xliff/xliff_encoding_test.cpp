/*
 * Tests the XLIFF byte decoder. decodeXliffBytes must detect the encoding and whether a mark is
 * present, return the text, and let encodeText rebuild the exact input bytes.
 * decodeXliffBytesToUtf8 must agree with it, returning UTF-8 and an offset where the text begins.
 * Input that cannot be decoded must throw XliffParseException with the expected message. The guess
 * for unmarked UTF-16 must look only at a leading sample, and encoding names must map back to
 * their values.
 */
#include "xliff/xliff_encoding.h"
#include "domain/errors.h"
#include "domain/messages.h"

#include <gtest/gtest.h>

using namespace lumo;

namespace {

// Expected messages come from the messages module rather than literals, so a change of wording
// there does not break these tests.
const QString kInvalidUtf8 = messages::xliffNotUtf8();
const QString kOdd = messages::xliffUtf16OddLength();

// Encodes without a mark, so the cases below can either prepend a mark themselves or exercise the
// unmarked guess.
QByteArray utf16(const QString& text, bool le) { return encodeText(text, le ? XliffEncoding::utf16le : XliffEncoding::utf16be, false); }

}  // namespace

TEST(XliffEncodingTest, DetectsEncodingAndMark) {
    // U+06CC gives the byte pair CC 06, which is not UTF-8.
    const QString persian = QStringLiteral("<trans-unit>سلامی</trans-unit>");
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
        XliffEncoding encoding;
        bool bom;
    };
    // A mark alone decodes to empty text without error, unlike wholly empty input, which the next
    // test expects to be refused.
    const std::vector<Case> cases = {
        {"utf8", "<a/>", "<a/>", XliffEncoding::utf8, false},
        {"utf8 mark only", "\xEF\xBB\xBF", "", XliffEncoding::utf8, true},
        {"utf8 mark", QByteArray("\xEF\xBB\xBF") + persian.toUtf8(), persian, XliffEncoding::utf8, true},
        {"le mark", QByteArray("\xFF\xFE") + utf16(persian, true), persian, XliffEncoding::utf16le, true},
        {"be mark", QByteArray("\xFE\xFF") + utf16(persian, false), persian, XliffEncoding::utf16be, true},
        {"le guessed", utf16(persian, true), persian, XliffEncoding::utf16le, false},
        {"be guessed", utf16(persian, false), persian, XliffEncoding::utf16be, false},
        // ASCII in UTF-16 without a mark is valid UTF-8 (zero bytes are characters).
        {"ascii utf16 is utf8", utf16("<a/>", true), QString::fromUtf8(utf16("<a/>", true)), XliffEncoding::utf8, false},
        // UTF-32 is not detected: FF FE 00 00 reads as UTF-16 LE.
        {"utf32 as utf16", QByteArray("\xFF\xFE\x00\x00", 4), QString(QChar(0)), XliffEncoding::utf16le, true},
    };
    for (const auto& c : cases) {
        const DecodedXliff d = decodeXliffBytes(c.bytes);
        EXPECT_EQ(d.text, c.text) << c.name;
        EXPECT_EQ(d.encoding, c.encoding) << c.name;
        EXPECT_EQ(d.hasBom, c.bom) << c.name;
        // Decoding then encoding with what was found reproduces the bytes.
        EXPECT_EQ(encodeText(d.text, d.encoding, d.hasBom), c.bytes) << c.name;
        // Everything before u.begin is excluded, so the slice must equal the decoded text exactly
        // and, in the marked cases, cannot contain the mark.
        const DecodedXliffUtf8 u = decodeXliffBytesToUtf8(c.bytes);
        EXPECT_EQ(QString::fromUtf8(u.utf8.sliced(u.begin)), c.text) << c.name;
        EXPECT_EQ(u.encoding, c.encoding) << c.name;
    }
}

TEST(XliffEncodingTest, RefusesWhatCannotBeDecoded) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;
    };
    // Both odd cases are a UTF-16 mark followed by bytes giving an odd total of three or five,
    // which cannot split into whole code units. A declaration naming another encoding is not
    // honoured, so those bytes fail as invalid UTF-8.
    const std::vector<Case> cases = {
        {"empty", "", messages::xliffFileEmpty()},
        {"le odd", QByteArray("\xFF\xFE\x41", 3), kOdd},
        {"be odd", QByteArray("\xFE\xFF\x00\x41\x00", 5), kOdd},
        {"latin1", QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xE9</a>"), kInvalidUtf8},
        {"two bytes", QByteArray("\xC3\x28", 2), kInvalidUtf8},
        {"three bytes", QByteArray("\xE2\x28\xA1", 3), kInvalidUtf8},
        {"bad after utf8 mark", QByteArray("\xEF\xBB\xBF\xFF\xFF"), kInvalidUtf8},
    };
    for (const auto& c : cases) {
        try {
            // The result is discarded; reaching the next statement means nothing was thrown, which
            // counts as a failure.
            decodeXliffBytes(c.bytes);
            ADD_FAILURE() << c.name << " decoded";
        } catch (const XliffParseException& e) {
            EXPECT_EQ(e.message(), c.message) << c.name;
            // toString is expected to put the class name and a colon before the message.
            EXPECT_EQ(e.toString(), QStringLiteral("XliffParseException: ") + c.message);
        }
    }
}

TEST(XliffEncodingTest, GuessSamplesOnlyTheFirst512Bytes) {
    // 512 bytes of UTF-16 LE pattern, then a tail that is anything but.
    QByteArray bytes = utf16(QString(256, u'a'), true);
    // Four bytes keep the length even, so the total decodes as UTF-16 into 256 + 2 = 258 code
    // units despite the tail not following the pattern.
    bytes += QByteArray("\xC3\xC3\xC3\xC3", 4);
    const DecodedXliff d = decodeXliffBytes(bytes);
    EXPECT_EQ(d.encoding, XliffEncoding::utf16le);
    EXPECT_EQ(d.text.size(), 258);
}

TEST(XliffEncodingTest, EncodingNamesRoundTrip) {
    // Each value must survive being turned into a name and parsed back; the utf16be name is also
    // pinned to a literal.
    for (auto e : {XliffEncoding::utf8, XliffEncoding::utf16le, XliffEncoding::utf16be})
        EXPECT_EQ(encodingFromName(encodingName(e)), e);
    EXPECT_EQ(encodingName(XliffEncoding::utf16be), "utf16be");
}

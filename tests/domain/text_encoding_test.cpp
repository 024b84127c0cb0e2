#include "domain/text_encoding.h"

#include <gtest/gtest.h>
#include <tuple>

using namespace lumo;

TEST(TextEncodingTest, TheMarkThenTheZeroBytesThenUtf8Decide) {
    const QString text = QStringLiteral("<tmx version=\"1.4\"><body>ذخیره</body></tmx>");
    struct Case {
        const char* name;
        QByteArray bytes;
        TextEncoding encoding;
        bool hasBom;
        qsizetype markBytes;
    };
    const std::vector<Case> cases = {
        {"plain utf-8", text.toUtf8(), TextEncoding::utf8, false, 0},
        {"utf-8 with mark", encodeText(text, TextEncoding::utf8, true), TextEncoding::utf8, true, 3},
        {"utf-16le with mark", encodeText(text, TextEncoding::utf16le, true), TextEncoding::utf16le, true, 2},
        {"utf-16be with mark", encodeText(text, TextEncoding::utf16be, true), TextEncoding::utf16be, true, 2},
        {"utf-16le without mark", encodeText(text, TextEncoding::utf16le, false), TextEncoding::utf16le, false, 0},
        {"utf-16be without mark", encodeText(text, TextEncoding::utf16be, false), TextEncoding::utf16be, false, 0},
        // The first piece of a stream may end inside a code unit.
        {"odd piece of utf-16le", encodeText(text, TextEncoding::utf16le, false).left(41), TextEncoding::utf16le, false, 0},
        {"too short to tell", QByteArray("<\0", 2), TextEncoding::utf8, false, 0},
        {"empty", QByteArray(), TextEncoding::utf8, false, 0},
    };
    for (const Case& c : cases) {
        const DetectedEncoding d = detectTextEncoding(c.bytes);
        EXPECT_EQ(d.encoding, c.encoding) << c.name;
        EXPECT_EQ(d.hasBom, c.hasBom) << c.name;
        EXPECT_EQ(d.markBytes, c.markBytes) << c.name;
    }
}

TEST(TextEncodingTest, DecodedFilesLoseTheirMarkAndKeepEveryCharacter) {
    // Without a mark, UTF-16 is told only from text that is mostly ASCII.
    const QString persian = QStringLiteral("Save,ذخیره\u200cشده\r\n\U0001F600\n");
    const QString ascii = QStringLiteral("source,target\r\nSave,ذخیره\n");
    const std::vector<std::tuple<QString, TextEncoding, bool>> cases = {
        {persian, TextEncoding::utf8, false},     {persian, TextEncoding::utf8, true},
        {persian, TextEncoding::utf16le, true},   {persian, TextEncoding::utf16be, true},
        {ascii, TextEncoding::utf16le, false},    {ascii, TextEncoding::utf16be, false},
    };
    for (const auto& [text, encoding, bom] : cases)
        EXPECT_EQ(decodeTextFile(encodeText(text, encoding, bom)), text) << int(encoding) << bom;
    EXPECT_EQ(decodeTextFile("bad \xff byte"), QStringLiteral("bad \uFFFD byte"));
}

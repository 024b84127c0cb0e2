// Real XLIFF written by other tools survives a round trip: same encoding and
// mark, the same XML, the prolog and epilogue byte for byte; an edit touches
// only its own target.

#include "domain/file_io.h"
#include "domain/inline_codec.h"
#include "xliff/xliff_document.h"
#include "xml_equivalence.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace lumo;

namespace {

// Round-trips every .xlf file in the corpus folder through four encoding and mark variants. For
// each variant it checks that the export keeps that variant, keeps the XML as xmlDifference sees
// it, and keeps the text around the root element. A second import and export of that output must
// then give identical bytes. The other test edits the middle segment of each file, exports only
// the changed segments and reads the result back. Every other segment must keep its editor text,
// and it must keep its state when it lies in a different unit. Files are listed in name order, so
// failures are reported in a stable sequence.
QStringList corpusFiles() {
    QDir dir(LUMO_CORPUS_DIR "/xliff");
    QStringList paths;
    for (const QString& name : dir.entryList({"*.xlf"}, QDir::Files, QDir::Name)) paths << dir.filePath(name);
    return paths;
}

// One form to re-encode into: name is printed with failures, and encoding and bom are given to
// encodeXliffText and then expected back from decodeXliffBytes on the exported bytes.
struct Variant {
    const char* name;
    XliffEncoding encoding;
    bool bom;
};
const Variant kVariants[] = {{"utf8", XliffEncoding::utf8, false},
                             {"utf8 bom", XliffEncoding::utf8, true},
                             {"utf16le bom", XliffEncoding::utf16le, true},
                             {"utf16be", XliffEncoding::utf16be, false}};

}  // namespace

TEST(XliffCorpusTest, RoundTripKeepsEveryFileInItsEncoding) {
    const QStringList files = corpusFiles();
    // Without this guard, an empty or misplaced corpus folder would leave the loop with nothing to
    // run and the test would pass vacuously.
    ASSERT_FALSE(files.isEmpty()) << "corpus not found at " LUMO_CORPUS_DIR;
    for (const QString& path : files) {
        const QByteArray original = readWholeFile(path);
        // Each corpus file is decoded to text first, whatever its own encoding, so every variant
        // starts from the same characters; the file's own bytes are not compared again.
        const QString text = decodeXliffBytes(original).text;
        for (const Variant& v : kVariants) {
            const QByteArray input = encodeXliffText(text, v.encoding, v.bom);
            auto doc = XliffCodec::import(input, "c.xlf");
            // Requiring more than ten segments catches an import that quietly drops units, so
            // every corpus file must hold at least eleven.
            EXPECT_GT(doc->segments().size(), 10u) << path.toStdString();
            // Passing no changed segments makes this a plain re-export with nothing edited.
            const QByteArray output = XliffCodec::exportDocument(*doc, {});
            const DecodedXliff back = decodeXliffBytes(output);
            EXPECT_EQ(back.encoding, v.encoding);
            EXPECT_EQ(back.hasBom, v.bom);
            EXPECT_EQ(xmlDifference(text.toStdString(), back.text.toStdString()), "") << path.toStdString() << " " << v.name;
            // Text before and after the root element is kept byte for byte.
            EXPECT_EQ(back.text.left(back.text.indexOf("<xliff")), text.left(text.indexOf("<xliff")));
            // The epilogue slice starts at the last closing root tag, so it covers that tag and
            // everything after it, such as a trailing newline.
            EXPECT_EQ(back.text.mid(back.text.lastIndexOf("</xliff>")), text.mid(text.lastIndexOf("</xliff>")));
            // Once in the writer's own forms, a file goes through unchanged to the byte.
            auto again = XliffCodec::import(output, "c.xlf");
            EXPECT_EQ(XliffCodec::exportDocument(*again, {}), output) << path.toStdString() << " " << v.name;
        }
    }
}

TEST(XliffCorpusTest, EditingOneSegmentChangesOnlyItsTarget) {
    for (const QString& path : corpusFiles()) {
        const QByteArray original = readWholeFile(path);
        auto doc = XliffCodec::import(original, "c.xlf");
        // Picks the middle segment: for an eleven-segment file, 11 / 2 gives index 5.
        Segment& s = doc->segments()[doc->segments().size() / 2];
        const auto decoded = placeholderCodec(s).decode(QStringLiteral("ترجمه‌ی تازه"));
        ASSERT_TRUE(decoded.ok());
        s.replaceTarget(*decoded.runs);
        const QByteArray edited = XliffCodec::exportDocument(*doc, doc->changedSegments());
        auto reread = XliffCodec::import(edited, "c.xlf");
        // The original bytes are imported again because doc now holds the edit; before is the
        // unedited baseline to compare against.
        const auto before = XliffCodec::import(original, "c.xlf");
        ASSERT_EQ(reread->segments().size(), before->segments().size());
        for (size_t i = 0; i < before->segments().size(); ++i) {
            const Segment& a = before->segments()[i];
            const Segment& b = reread->segments()[i];
            // Segments are matched by ref, which carries file, unit and mid, so the edited one is
            // recognised while the others are paired by index.
            if (a.ref() == s.ref()) {
                EXPECT_EQ(b.targetText(), QStringLiteral("ترجمه‌ی تازه"));
                EXPECT_EQ(b.state(), SegmentState::translated);
                continue;
            }
            EXPECT_EQ(editorText(a), editorText(b)) << i;
            // Segments sharing the edited unit are excused from the state check, because the
            // writer puts the state attribute on the unit's whole target element.
            if (doc->unitOf(a.ref()) != doc->unitOf(s.ref())) {
                EXPECT_EQ(a.state(), b.state()) << i;
            }
        }
    }
}

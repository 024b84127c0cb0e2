#include "domain/messages.h"
#include "filter_test_support.h"

using namespace lumo;
using namespace lumo::test;

TEST(ZipPackage, ReplacingOneEntryKeepsEveryOtherNamePositionAndByte) {
    const QByteArray original = fixtureBytes(QStringLiteral("report.docx"));
    ZipPackage zip(original);
    EXPECT_EQ(zip.write(), original) << "nothing replaced: the package comes back byte for byte";

    zip.replace(QStringLiteral("word/styles.xml"), "<styles/>");
    const QByteArray written = zip.write();
    EXPECT_EQ(changedEntries(original, written), std::vector<QString>{QStringLiteral("word/styles.xml")});
    EXPECT_EQ(ZipPackage(written).read(QStringLiteral("word/styles.xml")), QByteArray("<styles/>"));
}

TEST(ZipPackage, CreateKeepsOrderAndGivesTheSameBytesEveryTime) {
    const Entries entries{{QStringLiteral("b.xml"), "<b/>"}, {QStringLiteral("a/ü.txt"), "two"}, {QStringLiteral("e"), ""}};
    const QByteArray zip = makePackage(entries);
    EXPECT_EQ(entriesOf(zip), entries);
    EXPECT_EQ(makePackage(entries), zip);
}

TEST(ZipPackage, RefusesWhatIsNotAReadablePackage) {
    EXPECT_THROW(ZipPackage(QByteArray("plain text, not a zip")), FormatError);
    EXPECT_THROW(ZipPackage{QByteArray()}, FormatError);
    QByteArray truncated = fixtureBytes(QStringLiteral("report.docx"));
    truncated.chop(200);  // the central directory is gone
    EXPECT_THROW(ZipPackage{truncated}, FormatError);

    ZipPackage zip(makePackage({{QStringLiteral("a"), "x"}}));
    EXPECT_THROW(zip.read(QStringLiteral("missing")), FormatError);
    EXPECT_THROW(zip.replace(QStringLiteral("missing"), "y"), StateError);
}

TEST(ZipPackage, CorruptDataIsAFormatError) {
    QByteArray zip = makePackage({{QStringLiteral("a.txt"), QByteArray(4000, 'a')}});
    const qsizetype data = zip.indexOf("a.txt") + 5;  // first byte after the local header's name
    for (qsizetype i = data; i < data + 8; ++i) zip[i] = char(zip[i] ^ 0x5a);
    EXPECT_THROW(ZipPackage(zip).read(QStringLiteral("a.txt")), FormatError);
}

TEST(ZipPackage, EntriesInflatingBeyondTheLimitAreRefused) {
    const QByteArray content(5000, 'a');
    // Honest header: refused before inflating.
    EXPECT_THROW(ZipPackage(makePackage({{QStringLiteral("a.txt"), content}}), 1000).read(QStringLiteral("a.txt")),
                 SizeLimitError);
    // A header that understates the size: the inflated bytes are counted.
    QByteArray lying = makePackage({{QStringLiteral("a.txt"), content}});
    declareUncompressedSize(lying, 500);
    try {
        ZipPackage(lying, 1000).read(QStringLiteral("a.txt"));
        FAIL() << "the lying entry was read";
    } catch (const SizeLimitError& e) {
        EXPECT_EQ(e.message(), messages::zipEntryTooLarge(QStringLiteral("a.txt"), 1000.0 / (1 << 20)));
    }
    // The default limit of 512 MiB, declared by the header.
    QByteArray bomb = makePackage({{QStringLiteral("word/document.xml"), "<x/>"}});
    declareUncompressedSize(bomb, 0x30000000);
    try {
        ZipPackage(bomb).read(QStringLiteral("word/document.xml"));
        FAIL() << "a 768 MiB entry was read";
    } catch (const SizeLimitError& e) {
        EXPECT_EQ(e.message(), messages::zipEntryTooLarge(QStringLiteral("word/document.xml"), 512));
    }
}

#pragma once
// Small helpers of the filter tests: fixtures, hand-made packages and a look
// into the parts of a written package.

#include "domain/file_io.h"
#include "filters/format_filter.h"
#include "filters/xml_part.h"
#include "filters/zip_package.h"

#include <QString>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>
#include <zlib.h>

namespace lumo::test {

inline QByteArray fixtureBytes(const QString& name) {
    return readWholeFile(QStringLiteral(LUMO_TEST_DATA "/filters/") + name);
}

using Entries = std::vector<std::pair<QString, QByteArray>>;

inline QByteArray makePackage(const Entries& entries) { return ZipPackage::create(entries); }

// Every entry of a package with its inflated content, in package order.
inline Entries entriesOf(const QByteArray& package) {
    ZipPackage zip(package);
    Entries out;
    for (const QString& name : zip.entryNames()) out.emplace_back(name, zip.read(name));
    return out;
}

// The names of the entries whose content differs between two packages that
// must hold the same entries in the same order.
inline std::vector<QString> changedEntries(const QByteArray& before, const QByteArray& after) {
    const Entries a = entriesOf(before), b = entriesOf(after);
    std::vector<QString> namesA, namesB, changed;
    for (const auto& e : a) namesA.push_back(e.first);
    for (const auto& e : b) namesB.push_back(e.first);
    EXPECT_EQ(namesA, namesB);
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (a[i].second != b[i].second) changed.push_back(a[i].first);
    return changed;
}

// The texts of the elements with this local name in one part of a package.
inline std::vector<QString> partTexts(const QByteArray& package, const QString& part, const char* local) {
    const auto xml = parseXmlPart(ZipPackage(package).read(part), part);
    std::vector<QString> texts;
    for (const pugi::xml_node& n : elementsNamed(*xml, local)) texts.push_back(textOf(n));
    return texts;
}

// Plain-text targets by unit id, in this order.
inline UnitTargets textTargets(const std::vector<std::pair<QString, QString>>& texts) {
    UnitTargets out;
    for (const auto& [id, text] : texts) out.push_back({id, {makeText(text)}});
    return out;
}

// Overwrites the 32-bit field at offset in every record that starts with sig
// (ZIP headers), to make packages that lie about their sizes.
inline void patchZipField(QByteArray& zip, quint32 sig, int offset, quint32 value) {
    for (qsizetype i = 0; i + 4 <= zip.size(); ++i) {
        quint32 s;
        std::memcpy(&s, zip.constData() + i, 4);
        if (s == sig && i + offset + 4 <= zip.size()) std::memcpy(zip.data() + i + offset, &value, 4);
    }
}
// Sets the uncompressed size every local and central header declares.
inline void declareUncompressedSize(QByteArray& zip, quint32 size) {
    patchZipField(zip, 0x04034b50, 22, size);
    patchZipField(zip, 0x02014b50, 24, size);
}

// A PDF whose one stream inflates to 257 MiB of zeros (about a quarter of a
// megabyte on disk), beyond the filter's stream limit.
inline QByteArray pdfStreamBomb() {
    z_stream z{};
    EXPECT_EQ(deflateInit(&z, 9), Z_OK);
    const QByteArray zeros(1 << 20, '\0');
    QByteArray deflated;
    char out[1 << 16];
    for (int mib = 0; mib < 257; ++mib) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
        z.avail_in = uInt(zeros.size());
        do {
            z.next_out = reinterpret_cast<Bytef*>(out);
            z.avail_out = sizeof out;
            deflate(&z, mib == 256 ? Z_FINISH : Z_NO_FLUSH);
            deflated.append(out, qsizetype(sizeof out - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return "%PDF-1.4\n1 0 obj\n<< /Filter /FlateDecode >>\nstream\n" + deflated + "\nendstream\n";
}

}  // namespace lumo::test

// The .lumo package: what packing puts in, a project carried to another
// data folder intact, and packages of unknown origin that must never write
// outside their folder, follow a link or inflate without bound.

#include "projects/project_package.h"
#include "domain/errors.h"
#include "domain/inline_codec.h"
#include "domain/messages.h"
#include "filters/zip_package.h"
#include "project_test_support.h"
#include "projects/sqlite_project_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace lumo;
using namespace lumo::test;

namespace {

// One entry for makeZip. Its name goes into the archive untouched, so names with "..",
// backslashes, drive letters or a leading slash reach the reader exactly as written.
struct RawEntry {
    QString name;
    QByteArray bytes;
    bool link = false;  // stored as a Unix symbolic link whose target is bytes
};

// A ZIP archive with entry names exactly as given, as a hostile tool makes them.
QByteArray makeZip(const std::vector<RawEntry>& entries) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* zip = zip_open_from_source(out, ZIP_TRUNCATE, &error);
    // zip_close drops the archive's reference to out. This extra reference keeps the buffer alive
    // so the finished bytes can be read back; it is released only by the zip_source_free at the
    // end.
    zip_source_keep(out);
    for (const RawEntry& e : entries) {
        // With freep 0, libzip reads these bytes only when zip_close writes the archive. Each
        // e.bytes must therefore outlive the loop, which holds because entries is held by the
        // caller.
        zip_source_t* data = zip_source_buffer(zip, e.bytes.constData(), zip_uint64_t(e.bytes.size()), 0);
        // ZIP_FL_ENC_UTF_8 marks the name as UTF-8 so non-ASCII names keep their form. A negative
        // index, for example from a duplicate name, is reported, but the loop carries on with the
        // remaining entries.
        const zip_int64_t index = zip_file_add(zip, e.name.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8);
        EXPECT_GE(index, 0) << e.name.toStdString();
        // The Unix mode goes in the high 16 bits of the external attributes. S_IFLNK marks the
        // entry as a symbolic link, and its stored bytes are read as the link's target.
        if (e.link)
            zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777) << 16);
    }
    // The archive is actually written into out only here. A nonzero result means the bytes read
    // below are incomplete.
    EXPECT_EQ(zip_close(zip), 0);
    // Reopens the written buffer for reading and copies it out in 4096-byte chunks until
    // zip_source_read returns 0 at the end, or a negative value on error.
    zip_source_open(out);
    QByteArray bytes;
    char buffer[4096];
    zip_int64_t n;
    while ((n = zip_source_read(out, buffer, sizeof buffer)) > 0) bytes.append(buffer, qsizetype(n));
    zip_source_close(out);
    zip_source_free(out);
    zip_error_fini(&error);
    return bytes;
}

// Lists entry names in archive order, including folder entries that end in a slash. The archive is
// opened read-only and discarded, so package itself is never changed.
QStringList entryNames(const QByteArray& package) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(package.constData(), zip_uint64_t(package.size()), 0, &error);
    zip_t* zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    QStringList names;
    // Names are returned as stored, so an entry name that appears twice is counted twice. The
    // repacking check relies on this to count manifest.json.
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) names << zip_get_name(zip, zip_uint64_t(i), 0);
    zip_discard(zip);
    zip_error_fini(&error);
    return names;
}

// Every file and link below a folder, by relative path, sorted.
QStringList everythingBelow(const QString& folder) {
    QStringList out;
    // The Hidden and System flags also list dotfiles and dangling links, which would otherwise be
    // missed. Subdirectories without FollowSymlinks does not descend through a link, so nothing
    // beyond a link is listed.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Plain folders are left out, so an empty folder entry adds nothing. A symbolic link to a
        // folder is still listed, so a link that lands is caught.
        if (!it.fileInfo().isDir() || it.fileInfo().isSymLink()) out << QDir(folder).relativeFilePath(path);
    }
    // Sorting makes the comparisons independent of the order in which the file system returns
    // entries.
    out.sort();
    return out;
}

// The hostile names every reader of packages must refuse, and where the
// harmless ones land.
const std::vector<RawEntry> kHostileEntries = {
    {"ok.txt", "1"},
    {"sub/dir/ok2.txt", "2"},
    {"sub\\win.txt", "3"},
    {"./dot.txt", "4"},
    {"emptydir/", ""},
    {"../evil1", "x"},
    {"a/../../evil2", "x"},
    {"..\\evil3", "x"},
    {"/tmp/lumo-package-test-evil4", "x"},
    {"\\tmp\\lumo-package-test-evil5", "x"},
    {"C:/evil6", "x"},
    {"C:evil7", "x"},
    {"name..txt", "x"},
    {"link", "/etc/passwd", true},
    {"linkdir", "..", true},
};
// Only four entries of kHostileEntries may land. "./dot.txt" loses its leading "./", and the
// backslash in "sub\win.txt" becomes a folder separator. Every other name, "name..txt" included,
// is refused.
const QStringList kHarmlessLanded = {"dot.txt", "ok.txt", "sub/dir/ok2.txt", "sub/win.txt"};

// Two stores live in separate temporary folders, so a project packed in one can be opened in the
// other. Members initialise in declaration order, so each QTemporaryDir exists before the store
// built on its path.
class ProjectPackageTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    SqliteProjectStore store{dir.filePath("home")};
    QTemporaryDir otherDir;
    SqliteProjectStore other{otherDir.filePath("away")};
};

}  // namespace

TEST_F(ProjectPackageTest, APackedProjectOpensElsewhereWithItsWork) {
    ProjectSession session =
        store.create(sampleDocument(), "Guide", sampleBytes(), QStringLiteral("sample.xlf"), "xliff");
    const QString id = session.summary.id;
    Segment& u2 = session.document->segments()[1];
    // Turns editor text with placeholder tags into runs. The dereference assumes decoding succeeds
    // for this segment's tags.
    u2.replaceTarget(*placeholderCodec(u2).decode(QString::fromUtf8("[[1]]ذخیره[[/1]] کنید[[2]].")).runs);
    // Gives the first segment a draft target, so the package must also carry segment states, not
    // only text.
    session.document->segments()[0].replaceTarget({makeText("draft")}, SegmentState::draft);
    store.saveSegments(id, session.document->changedSegments());
    session.document->markSaved();

    // Stores a link and a revision so that both the manifest and the receiving store can be
    // checked for them.
    store.linkRemote(id, "server-project-7");
    store.setRemoteRevision(id, 12);
    const QByteArray package = packProject(store.projectDirectory(id),
                                           manifestOf(*store.find(id), store.remoteInfo(id), "https://sync.example.com"));
    EXPECT_TRUE(looksLikeProject(package));
    EXPECT_TRUE(hasDatabase(package));
    const PackageManifest manifest = readManifest(package);
    EXPECT_EQ(manifest.name, "Guide");
    EXPECT_EQ(manifest.source, "en-US");
    EXPECT_EQ(manifest.target, "fa-IR");
    EXPECT_EQ(manifest.segments, 6);
    EXPECT_EQ(manifest.sourceFormat, "xliff");
    EXPECT_EQ(manifest.sourceFile, "sample.xlf");
    EXPECT_EQ(manifest.syncProjectId, "server-project-7");
    EXPECT_EQ(manifest.syncServer, "https://sync.example.com");
    EXPECT_EQ(manifest.syncRevision, 12);

    const ProjectSession opened = openLumoPackage(other, package, "whatever.lumo");
    // Opening the package in another store gives the project a new id. Its name, file and
    // languages come from the package.
    EXPECT_NE(opened.summary.id, id);
    EXPECT_EQ(opened.summary.name, "Guide");
    EXPECT_EQ(opened.summary.fileName, "sample.xlf");
    EXPECT_EQ(opened.summary.sourcePath, "sample.xlf");
    EXPECT_EQ(opened.summary.sourceLang, "en-US");
    EXPECT_EQ(opened.summary.targetLang, "fa-IR");
    EXPECT_EQ(opened.summary.segmentCount, 6);
    EXPECT_EQ(opened.summary.translatedCount, 3) << "non-empty targets until the next save";
    EXPECT_EQ(opened.sourceBytes, sampleBytes());
    EXPECT_EQ(describe(*opened.document), describe(*session.document));
    // The new store has as many pending entries as segments were saved before packing, so they
    // will still be sent.
    EXPECT_EQ(other.pendingSync(opened.summary.id).size(), 2u) << "sync bookkeeping travels with the project";
    // It syncs with the same server project, from where the packed one stood.
    EXPECT_EQ(other.remoteInfo(opened.summary.id), (RemoteInfo{QStringLiteral("server-project-7"), 12}));

    // Packing the imported project again writes its own manifest, not the one it came with.
    PackageManifest renamed = manifestOf(*other.find(opened.summary.id), RemoteInfo{}, "https://sync.example.com");
    // Only the manifest passed in changes. Repacking must write this one instead of the
    // manifest.json copied in with the project, and exactly once.
    renamed.name = "Renamed";
    const QByteArray again = packProject(other.projectDirectory(opened.summary.id), renamed);
    EXPECT_EQ(entryNames(again).count("manifest.json"), 1);
    EXPECT_EQ(readManifest(again).name, "Renamed");
    // manifestOf received an empty RemoteInfo here, so no server project id is written.
    EXPECT_EQ(readManifest(again).syncProjectId, "");  // not linked: no server project named
}

TEST_F(ProjectPackageTest, PackingLeavesOutScratchFoldersAndLinksAndEndsWithTheManifest) {
    const QString folder = dir.filePath("project");
    // Each file's contents are its own name, so a packed entry can be traced to its file. "tmp"
    // and ".cache" folders at any depth are dropped. "c/tmpfile", "notes/tmp.txt" and ".hidden"
    // are kept, because only whole folder names decide.
    for (const char* name : {"source.xlf", "project.db", "tmp/scratch.bin", "a/tmp/x", "b/.cache/y", "c/tmpfile",
                             ".hidden", "notes/tmp.txt"})
        writeFileAtomically(QDir(folder).filePath(name), name);
    writeFileAtomically(dir.filePath("outside.txt"), "secret");
    // Links to an outside file and an outside folder. Neither may appear in the package, so no
    // outside content gets packed.
    ASSERT_TRUE(QFile::link(dir.filePath("outside.txt"), QDir(folder).filePath("link.txt")));
    ASSERT_TRUE(QFile::link(dir.path(), QDir(folder).filePath("linkdir")));

    // The JSON expected below has no sync keys for this manifest, whose last three fields are
    // empty or zero.
    const PackageManifest manifest{"Name", "en", "fa", 3, "docx", "report.docx", "2025-03-01T09:15:02.123", {}, {}, 0};
    const QByteArray package = packProject(folder, manifest);
    // The project's files come in path order, and manifest.json is written last.
    EXPECT_EQ(entryNames(package),
              (QStringList{".hidden", "c/tmpfile", "notes/tmp.txt", "project.db", "source.xlf", "manifest.json"}));
    const PackageFiles files = readPackageFiles(package);
    EXPECT_EQ(files.at("source.xlf"), "source.xlf");
    // The exact text is compared, so key order, two-space indentation and the container and
    // product keys are all fixed by this check.
    EXPECT_EQ(files.at("manifest.json"), R"({
  "name": "Name",
  "source": "en",
  "target": "fa",
  "segments": 3,
  "source_format": "docx",
  "source_file": "report.docx",
  "modified": "2025-03-01T09:15:02.123",
  "container": 1,
  "product": "lumo"
})");
    // The same project packed twice differs only in the manifest's time.
    PackageManifest later = manifest;
    // Only the time changes. With manifest.json removed from both, the maps must be equal, so the
    // files' bytes never depend on when packing ran.
    later.modified = "2025-03-02T10:00:00.000";
    PackageFiles second = readPackageFiles(packProject(folder, later));
    EXPECT_NE(second.at("manifest.json"), files.at("manifest.json"));
    second.erase("manifest.json");
    PackageFiles first = files;
    first.erase("manifest.json");
    EXPECT_EQ(second, first);
}

TEST_F(ProjectPackageTest, UnpackingWritesOnlyInsideTheFolder) {
    const QString target = dir.filePath("unpack/here");
    // The target sits two levels below dir, and the check starts one level up. Anything written
    // beside "here" would therefore show.
    unpackProject(makeZip(kHostileEntries), target);
    EXPECT_EQ(everythingBelow(dir.filePath("unpack")),
              QStringList({"here/dot.txt", "here/ok.txt", "here/sub/dir/ok2.txt", "here/sub/win.txt"}));
    EXPECT_EQ(readWholeFile(QDir(target).filePath("sub/win.txt")), "3");
    // Absolute names must not be honoured as absolute paths. The backslash form is checked under
    // /tmp too, since backslashes are read as separators.
    for (const char* evil : {"/tmp/lumo-package-test-evil4", "/tmp/lumo-package-test-evil5"})
        EXPECT_FALSE(QFileInfo::exists(evil));
    // Relative escapes such as "../evil1" or "a/../../evil2" would land at dir's level. This finds
    // none anywhere below the temporary folder.
    EXPECT_EQ(everythingBelow(dir.path()).filter("evil"), QStringList());
}

TEST_F(ProjectPackageTest, UnpackingNeverWritesThroughALinkInTheFolder) {
    QTemporaryDir outside;
    writeFileAtomically(outside.filePath("victim.txt"), "untouched");
    const QString target = dir.filePath("target");
    ASSERT_TRUE(QDir().mkpath(target));
    // The target already holds links: "sub" points to an outside folder and "f.txt" to an outside
    // file. A plain write by path would follow them.
    ASSERT_TRUE(QFile::link(outside.path(), QDir(target).filePath("sub")));
    ASSERT_TRUE(QFile::link(outside.filePath("victim.txt"), QDir(target).filePath("f.txt")));
    unpackProject(
        makeZip(
            {{"sub/victim.txt", "overwritten"}, {"sub/new.txt", "x"}, {"f.txt", "overwritten"}, {"fine.txt", "ok"}}),
        target);
    // The file behind the link is unchanged and no "new.txt" appeared outside. An ordinary entry
    // beside the links still lands.
    EXPECT_EQ(readWholeFile(outside.filePath("victim.txt")), "untouched");
    EXPECT_EQ(everythingBelow(outside.path()), QStringList{"victim.txt"});
    EXPECT_EQ(readWholeFile(QDir(target).filePath("fine.txt")), "ok");
}

TEST_F(ProjectPackageTest, ImportingAPackageKeepsEveryEntryInsideTheNewProject) {
    PackageFiles files;
    for (const RawEntry& e : kHostileEntries)
        if (!e.link && !e.name.endsWith('/')) files[e.name] = e.bytes;
    const ProjectSession made =
        store.create(sampleDocument(), "Guide", sampleBytes(), QStringLiteral("s.xlf"), "xliff");
    // A real database copied from a made project, so the import can open it and rebuild segments
    // from "source.xlf".
    files["project.db"] = readWholeFile(QDir(store.projectDirectory(made.summary.id)).filePath("project.db"));
    files["source.xlf"] = sampleBytes();

    // std::nullopt as the target language comes back unchanged in the summary.
    const ProjectSession imported = other.importPackage("s.xlf", files, "Imported", "xliff", "en", std::nullopt);
    const QString root = otherDir.filePath("away");
    // Expected files: app.db at the store root, plus the four landed entries, the database and the
    // source under projects/<new id>/.
    QStringList expected =
        QStringList{"app.db"} + QStringList(kHarmlessLanded) + QStringList{"project.db", "source.xlf"};
    for (QString& path : expected)
        if (path != "app.db") path = "projects/" + imported.summary.id + "/" + path;
    // Drops any name starting with "app.db-", such as the side files SQLite may keep next to
    // app.db while it is open.
    QStringList found = everythingBelow(root).filter(QRegularExpression("^(?!app\\.db-)"));
    expected.sort();
    EXPECT_EQ(found, expected);
    EXPECT_EQ(imported.summary.targetLang, std::nullopt);
    EXPECT_EQ(imported.document->segments().size(), 6u);
}

TEST_F(ProjectPackageTest, AFailedImportLeavesNothingBehind) {
    const ProjectSession made =
        store.create(sampleDocument(), "Guide", sampleBytes(), QStringLiteral("s.xlf"), "xliff");
    const QByteArray db = readWholeFile(QDir(store.projectDirectory(made.summary.id)).filePath("project.db"));
    const struct {
        const char* name;
        PackageFiles files;
        QString message;
    } cases[] = {
        {"no database", {{"source.xlf", sampleBytes()}}, messages::packageDatabaseMissing()},
        {"database only in a folder",
         {{"sub/project.db", db}, {"source.xlf", sampleBytes()}},
         messages::packageDatabaseMissing()},
        {"database that is no database", {{"project.db", QByteArray(8192, 'z')}, {"source.xlf", sampleBytes()}}, ""},
        {"no source to rebuild from", {{"project.db", db}}, ""},
    };
    for (const auto& c : cases) {
        try {
            other.importPackage("s.xlf", c.files, "X", "xliff", "en", "fa");
            ADD_FAILURE() << c.name << ": imported";
        } catch (const LumoError& e) {
            // An empty expected message accepts any LumoError. Another exception type fails the
            // whole test.
            if (!c.message.isEmpty()) {
                EXPECT_EQ(e.message(), c.message) << c.name;
            }
        }
        // After every failed import, the store lists no project and its projects folder is empty,
        // so nothing half-made remains.
        EXPECT_TRUE(other.all().empty()) << c.name;
        EXPECT_EQ(everythingBelow(otherDir.filePath("away/projects")), QStringList()) << c.name;
    }
}

TEST_F(ProjectPackageTest, EntriesThatInflateBeyondTheLimitAreRefused) {
    // An honest archive of a small entry, then its recorded sizes raised to
    // 512 MiB + 1 as a zip bomb records them.
    QByteArray bomb = makeZip({{"project.db", "tiny"}, {"source.xlf", "x"}});
    // The break ends the loop after the first match, so only the first entry, project.db, gets the
    // raised size. The loop form serves only to find that first signature.
    const auto patch = [&bomb](const QByteArray& signature, int sizeOffset) {
        for (qsizetype at = bomb.indexOf(signature); at >= 0; at = bomb.indexOf(signature, at + 4)) {
            // 512 MiB + 1 is 536870913, one byte past a 512 MiB limit. It is written
            // little-endian, as ZIP stores sizes.
            const quint32 size = (512u << 20) + 1;
            for (int i = 0; i < 4; ++i) bomb[at + sizeOffset + i] = char((size >> (8 * i)) & 0xff);
            break;
        }
    };
    // Offset 24 in a central directory record and offset 22 in a local header hold the 4-byte
    // uncompressed size. Both are raised so that a check of either one trips.
    patch(QByteArray("PK\x01\x02", 4), 24);  // central directory: uncompressed size
    patch(QByteArray("PK\x03\x04", 4), 22);  // local header: uncompressed size
    const QString message = messageOf<SizeLimitError>([&] { readPackageFiles(bomb); });
    // The message names the first oversized entry and the limit in MiB.
    EXPECT_EQ(message, messages::zipEntryTooLarge("project.db", 512));
    const QString target = dir.filePath("bomb");
    EXPECT_THROW(unpackProject(bomb, target), SizeLimitError);
    // Nothing exists below the target, so the refusal comes before any bytes of project.db are
    // written.
    EXPECT_EQ(everythingBelow(target), QStringList());
}

TEST_F(ProjectPackageTest, BytesThatAreNoPackageFailClearly) {
    // Only the full 4-byte local-header signature counts. A 3-byte prefix, or the
    // end-of-central-directory signature that starts an empty archive, does not.
    EXPECT_FALSE(looksLikeProject(""));
    EXPECT_FALSE(looksLikeProject("PK\x03"));
    EXPECT_FALSE(looksLikeProject(QByteArray("PK\x05\x06", 4)));
    EXPECT_TRUE(looksLikeProject(QByteArray("PK\x03\x04", 4)));
    EXPECT_EQ(messageOf<FormatError>([&] { unpackProject("plain text", dir.filePath("x")); }),
              QString::fromUtf8("این فایل یک پروژه\u200cی Lumo نیست."));
    // These bytes pass the signature check but cannot be read as an archive, and fail as a
    // FormatError with the notALumoProject message.
    EXPECT_EQ(messageOf<FormatError>([&] { readPackageFiles(QByteArray("PK\x03\x04 truncated", 15)); }),
              messages::notALumoProject());
    // manifest.json counts only at the root; "sub/manifest.json" is ignored.
    const QByteArray noManifest = makeZip({{"project.db", "x"}, {"sub/manifest.json", "{}"}});
    EXPECT_EQ(messageOf<FormatError>([&] { readManifest(noManifest); }),
              messages::manifestMissing());
    EXPECT_THROW(readManifest(makeZip({{"manifest.json", "[1,2]"}})), FormatError);
    // Fields of the wrong JSON type read as empty or zero instead of failing. A top-level array,
    // by contrast, is a FormatError.
    const PackageManifest odd =
        readManifest(makeZip({{"manifest.json", R"({"name":5,"segments":"7","source":"de"})"}}));
    EXPECT_EQ(odd.name, "");
    EXPECT_EQ(odd.segments, 0);
    EXPECT_EQ(odd.source, "de");

    // hasDatabase needs project.db at the root. One inside a folder, a link named project.db, or
    // bytes that are not a ZIP all give false.
    EXPECT_TRUE(hasDatabase(noManifest));
    EXPECT_FALSE(hasDatabase(makeZip({{"sub/project.db", "x"}})));
    EXPECT_FALSE(hasDatabase(makeZip({{"project.db", "/etc/passwd", true}})));
    EXPECT_FALSE(hasDatabase("not a zip"));
}

TEST_F(ProjectPackageTest, OpeningPackagesTheWayTheEditorDoes) {
    EXPECT_EQ(messageOf<FormatError>([&] { openLumoPackage(store, "%PDF-1.7", "a.lumo"); }),
              messages::notALumoPackage());
    // A name of spaces only and an empty "source_file", both of which count as blank.
    const QByteArray manifest = R"({"name":"  ","source_file":""})";
    EXPECT_EQ(messageOf<FormatError>([&] {
                  openLumoPackage(store, makeZip({{"manifest.json", manifest}, {"notes.doc", "x"}}), "a.lumo");
              }),
              QString::fromUtf8("فایل مبدأ در این بسته پیدا نشد."));

    // Without a database the shortest-named source document becomes a new project.
    const ProjectSession fresh = openLumoPackage(
        store,
        makeZip({{"manifest.json", manifest}, {"docs/long-name.xliff", sampleBytes()}, {"a.XLF", sampleBytes()}}),
        "bundle.lumo");
    // "a.XLF" beats "docs/long-name.xliff" by its shorter name. The extension matches regardless
    // of case, and the project is named after the base name.
    EXPECT_EQ(fresh.summary.name, "a");
    EXPECT_EQ(fresh.summary.fileName, "a.XLF");
    EXPECT_EQ(fresh.summary.sourceFormat, "xliff");
    EXPECT_EQ(fresh.document->segments().size(), 6u);

    // With one, a blank manifest falls back to the package's name, "source.xlf" and "en".
    const ProjectSession made =
        store.create(sampleDocument(), "Guide", sampleBytes(), QStringLiteral("s.xlf"), "xliff");
    const QByteArray db = readWholeFile(QDir(store.projectDirectory(made.summary.id)).filePath("project.db"));
    const ProjectSession carried = openLumoPackage(
        other, makeZip({{"manifest.json", manifest}, {"project.db", db}, {"source.xlf", sampleBytes()}}),
        "/media/usb/Client job.v2.lumo");
    // Folders and the .lumo extension are stripped from the package path, while inner dots and
    // spaces stay, giving "Client job.v2".
    EXPECT_EQ(carried.summary.name, "Client job.v2");
    EXPECT_EQ(carried.summary.fileName, "source.xlf");
    EXPECT_EQ(carried.summary.sourceLang, "en");
    // This manifest names no target language, so none is set.
    EXPECT_EQ(carried.summary.targetLang, std::nullopt);
    EXPECT_EQ(carried.summary.sourceFormat, "xliff");
}

#include "projects/project_package.h"

#include "domain/errors.h"
#include "domain/file_io.h"
#include "domain/messages.h"
#include "filters/zip_package.h"
#include "projects/package_paths.h"
#include "projects/project_import.h"
#include "projects/stored_time.h"

#include <sys/stat.h>
#include <zip.h>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <nlohmann/json.hpp>

namespace lumo {

namespace {

using Json = nlohmann::ordered_json;

constexpr zip_uint64_t kMaxEntryBytes = zip_uint64_t(kMaxZipEntryBytes);
const QString kManifest = QStringLiteral("manifest.json");
const QString kProjectDb = QStringLiteral("project.db");

// A ZIP archive read from memory.
class ZipReader {
public:
    struct Entry {
        QString name;         // as stored, backslashes turned into slashes
        bool isFile = false;  // not a folder and not a link
    };

    // Raises FormatError "not a Lumo project" when the bytes are no archive.
    explicit ZipReader(const QByteArray& bytes) : m_bytes(bytes) {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t* source = zip_source_buffer_create(m_bytes.constData(), zip_uint64_t(m_bytes.size()), 0, &error);
        if (source) {
            m_zip = zip_open_from_source(source, ZIP_RDONLY, &error);
            if (!m_zip) zip_source_free(source);
        }
        zip_error_fini(&error);
        if (!m_zip) throw FormatError(messages::notALumoProject());
    }
    ~ZipReader() { zip_discard(m_zip); }
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    zip_int64_t count() const { return zip_get_num_entries(m_zip, 0); }

    Entry entry(zip_int64_t index) const {
        const char* raw = zip_get_name(m_zip, zip_uint64_t(index), ZIP_FL_ENC_GUESS);
        Entry e;
        e.name = QString::fromUtf8(raw ? raw : "");
        const bool folder = e.name.endsWith(u'/') || e.name.endsWith(u'\\');
        e.name.replace(u'\\', u'/');
        e.isFile = raw && !folder && !isLink(index);
        return e;
    }

    // The inflated bytes of an entry. SizeLimitError beyond the size limit,
    // FormatError when the entry cannot be inflated.
    QByteArray read(zip_int64_t index, const QString& name) const {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(m_zip, zip_uint64_t(index), 0, &st) != 0) damaged(name);
        if ((st.valid & ZIP_STAT_SIZE) && st.size > kMaxEntryBytes) tooLarge(name);
        zip_file_t* file = zip_fopen_index(m_zip, zip_uint64_t(index), 0);
        if (!file) damaged(name);
        QByteArray out;
        out.reserve(qsizetype((st.valid & ZIP_STAT_SIZE) ? st.size : 0));
        char buffer[65536];
        zip_int64_t n = 0;
        while ((n = zip_fread(file, buffer, sizeof buffer)) > 0) {
            if (zip_uint64_t(out.size()) + zip_uint64_t(n) > kMaxEntryBytes) {
                zip_fclose(file);
                tooLarge(name);
            }
            out.append(buffer, qsizetype(n));
        }
        zip_fclose(file);
        if (n < 0) damaged(name);
        return out;
    }

    // The first file entry with exactly this name, or -1.
    zip_int64_t findFile(const QString& name) const {
        for (zip_int64_t i = 0; i < count(); ++i) {
            const Entry e = entry(i);
            if (e.isFile && e.name == name) return i;
        }
        return -1;
    }

private:
    // A symbolic link stored by a Unix zip tool: never written, never followed.
    bool isLink(zip_int64_t index) const {
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(m_zip, zip_uint64_t(index), 0, &system, &attributes) != 0) return false;
        return system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
    }
    [[noreturn]] static void tooLarge(const QString& name) {
        throw SizeLimitError(QStringLiteral("Package entry \"%1\" inflates to more than %2 MiB; refused")
                                 .arg(name)
                                 .arg(kMaxZipEntryBytes >> 20));
    }
    [[noreturn]] static void damaged(const QString& name) {
        throw FormatError(QStringLiteral("Package entry %1 cannot be read").arg(name));
    }

    QByteArray m_bytes;  // libzip reads from this buffer; kept alive with the archive
    zip_t* m_zip = nullptr;
};

// Folders and files the packer leaves out wherever they are.
bool isScratch(const QStringList& parts) {
    for (const QString& part : parts)
        if (part == QLatin1String("tmp") || part == QLatin1String(".cache")) return true;
    return false;
}

QString textOf(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// The source format of a package without a recorded one, from its source bytes.
QString guessSourceFormat(const QByteArray& sourceBytes) {
    if (sourceBytes.startsWith("%PDF")) return QStringLiteral("pdf");
    if (!looksLikeProject(sourceBytes)) return QStringLiteral("xliff");
    try {
        const std::vector<QString> names = ZipPackage(sourceBytes).entryNames();
        const std::pair<const char*, const char*> kinds[] = {{"word/", "docx"}, {"ppt/", "pptx"}, {"xl/", "xlsx"}};
        for (const auto& [prefix, format] : kinds)
            for (const QString& name : names)
                if (name.startsWith(QLatin1String(prefix))) return QString::fromLatin1(format);
    } catch (const FormatError&) {
    }
    return QStringLiteral("xliff");
}

}  // namespace

PackageManifest manifestOf(const ProjectSummary& summary, const RemoteInfo& remote, const QString& serverUrl) {
    PackageManifest manifest{summary.name,         summary.sourceLang,   summary.targetLang.value_or(QStringLiteral("fa")),
                             summary.segmentCount, summary.sourceFormat, summary.fileName,
                             localTimestamp(),    {},                   {},
                             0};
    if (remote.remoteId) {
        manifest.syncProjectId = *remote.remoteId;
        manifest.syncServer = serverUrl;
        manifest.syncRevision = remote.remoteRevision;
    }
    return manifest;
}

bool looksLikeProject(const QByteArray& bytes) { return bytes.startsWith(QByteArray("PK\x03\x04", 4)); }

QByteArray packProject(const QString& folder, const PackageManifest& manifest) {
    const QDir root(folder);
    QStringList names;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = root.relativeFilePath(it.next());
        // The package's manifest is the one written below; an old one that
        // came with an imported package must not shadow it.
        if (name == kManifest || isScratch(name.split(u'/', Qt::SkipEmptyParts))) continue;
        names << name;
    }
    names.sort();
    std::vector<std::pair<QString, QByteArray>> entries;
    for (const QString& name : names) entries.emplace_back(name, readWholeFile(root.filePath(name)));
    Json json;
    json["name"] = manifest.name.toStdString();
    json["source"] = manifest.source.toStdString();
    json["target"] = manifest.target.toStdString();
    json["segments"] = manifest.segments;
    json["source_format"] = manifest.sourceFormat.toStdString();
    json["source_file"] = manifest.sourceFile.toStdString();
    json["modified"] = manifest.modified.toStdString();
    json["container"] = 1;
    json["product"] = "lumo";
    if (!manifest.syncProjectId.isEmpty())
        json["sync"] = {{"project_id", manifest.syncProjectId.toStdString()},
                        {"server", manifest.syncServer.toStdString()},
                        {"revision", manifest.syncRevision}};
    entries.emplace_back(kManifest,
                         QByteArray::fromStdString(json.dump(2, ' ', false, Json::error_handler_t::replace)));
    return ZipPackage::create(entries);
}

PackageFiles readPackageFiles(const QByteArray& bytes) {
    if (!looksLikeProject(bytes)) throw FormatError(messages::notALumoProject());
    const ZipReader zip(bytes);
    PackageFiles files;
    for (zip_int64_t i = 0; i < zip.count(); ++i) {
        const ZipReader::Entry e = zip.entry(i);
        if (!e.isFile) continue;
        const std::optional<QStringList> parts = safeEntryParts(e.name);
        if (parts) files[parts->join(u'/')] = zip.read(i, e.name);
    }
    return files;
}

void unpackProject(const QByteArray& bytes, const QString& folder) {
    const PackageFiles files = readPackageFiles(bytes);
    if (!QDir().mkpath(folder))
        throw IoError(QStringLiteral("Could not create the folder %1").arg(QDir::toNativeSeparators(folder)));
    const QString root = QDir(folder).absolutePath();
    for (const auto& [path, content] : files) writeFileBelow(root, path.split(u'/'), content);
}

PackageManifest readManifest(const QByteArray& bytes) {
    if (!looksLikeProject(bytes)) throw FormatError(messages::notALumoProject());
    const ZipReader zip(bytes);
    const zip_int64_t index = zip.findFile(kManifest);
    if (index < 0) throw FormatError(messages::manifestMissing());
    const QByteArray content = zip.read(index, kManifest);
    const Json json = Json::parse(content.constBegin(), content.constEnd(), nullptr, false);
    if (!json.is_object()) throw FormatError(QStringLiteral("manifest.json is not a JSON object"));
    PackageManifest m;
    m.name = textOf(json, "name");
    m.source = textOf(json, "source");
    m.target = textOf(json, "target");
    if (const auto segments = json.find("segments"); segments != json.end() && segments->is_number_integer())
        m.segments = segments->get<int>();
    m.sourceFormat = textOf(json, "source_format");
    m.sourceFile = textOf(json, "source_file");
    m.modified = textOf(json, "modified");
    if (const auto sync = json.find("sync"); sync != json.end() && sync->is_object()) {
        m.syncProjectId = textOf(*sync, "project_id");
        m.syncServer = textOf(*sync, "server");
        if (const auto revision = sync->find("revision"); revision != sync->end() && revision->is_number_integer())
            m.syncRevision = std::max<qint64>(0, revision->get<qint64>());
    }
    return m;
}

bool hasDatabase(const QByteArray& bytes) {
    if (!looksLikeProject(bytes)) return false;
    try {
        return ZipReader(bytes).findFile(kProjectDb) >= 0;
    } catch (const FormatError&) {
        return false;
    }
}

ProjectSession openLumoPackage(ProjectStore& store, const QByteArray& bytes, const QString& packageFileName) {
    if (!looksLikeProject(bytes)) throw FormatError(messages::notALumoPackage());
    const PackageFiles files = readPackageFiles(bytes);
    const PackageManifest manifest = readManifest(bytes);
    if (hasDatabase(bytes)) {
        const auto source = files.find(QStringLiteral("source.xlf"));
        const QByteArray sourceBytes = source != files.end() ? source->second : QByteArray();
        const QString name =
            manifest.name.trimmed().isEmpty() ? QFileInfo(packageFileName).completeBaseName() : manifest.name.trimmed();
        const QString sourceFile =
            manifest.sourceFile.trimmed().isEmpty() ? QStringLiteral("source.xlf") : manifest.sourceFile.trimmed();
        const QString format =
            manifest.sourceFormat.trimmed().isEmpty() ? guessSourceFormat(sourceBytes) : manifest.sourceFormat;
        ProjectSession session =
            store.importPackage(sourceFile, files, name, format,
                                manifest.source.isEmpty() ? QStringLiteral("en") : manifest.source,
                                manifest.target.isEmpty() ? std::nullopt : std::optional<QString>(manifest.target));
        // The database came with its sync bookkeeping, which stands at the
        // packed revision of the same server project.
        if (!manifest.syncProjectId.trimmed().isEmpty()) {
            store.linkRemote(session.summary.id, manifest.syncProjectId.trimmed());
            store.setRemoteRevision(session.summary.id, manifest.syncRevision);
        }
        return session;
    }
    // A package of source files only: its shortest-named document is imported.
    static const QRegularExpression kSource(QStringLiteral("\\.(xlf|xliff|docx|pptx|xlsx|pdf|txt|md)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QString* chosen = nullptr;
    for (const auto& [path, content] : files)
        if (kSource.match(path).hasMatch() && (!chosen || path.size() < chosen->size())) chosen = &path;
    if (!chosen) throw FormatError(messages::packageSourceMissing());
    return createProjectFromFile(store, files.at(*chosen), QFileInfo(*chosen).fileName(), *chosen);
}

}  // namespace lumo

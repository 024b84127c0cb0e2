/*
 * Packs a project folder into a zip archive with a generated manifest.json and reads such archives
 * back. packProject gathers the folder's files, and readPackageFiles and unpackProject pass
 * entries through safeEntryParts and writeFileBelow. readManifest parses the manifest leniently.
 * openLumoPackage ties these together: a package holding project.db is imported with its database
 * and sync link, while one without it has a source document chosen and imported as a new project.
 * The readers test the zip signature first and reopen the archive from the bytes they are given.
 */
#include "projects/project_package.h"

#include "domain/errors.h"
#include "domain/file_io.h"
#include "domain/json_text.h"
#include "domain/messages.h"
#include "filters/document_format.h"
#include "filters/zip_package.h"
#include "projects/package_paths.h"
#include "projects/project_import.h"
#include "projects/stored_time.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QRegularExpression>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

namespace lumo {

namespace {

using Json = nlohmann::ordered_json;

const QString kManifest = QStringLiteral("manifest.json");
const QString kProjectDb = QStringLiteral("project.db");

// A package's archive; bytes that are no archive are not a Lumo project.
std::unique_ptr<ZipPackage> openArchive(const QByteArray& bytes) {
    // An archive-level FormatError is replaced by the not-a-project message, so callers see one
    // message for every unreadable package.
    try {
        return std::make_unique<ZipPackage>(bytes);
    } catch (const FormatError&) {
        throw FormatError(messages::notALumoProject());
    }
}

// The position of the first file entry with exactly this name (a backslash
// read as a slash), or none.
std::optional<size_t> findFile(const ZipPackage& zip, const QString& name) {
    // names and files are parallel vectors, where files[i] tells whether entry i is a file. Only
    // an exact full-path match counts, so "sub/manifest.json" is not the manifest.
    const std::vector<QString> names = zip.entryNames();
    const std::vector<bool> files = zip.fileEntries();
    for (size_t i = 0; i < names.size(); ++i)
        if (files[i] && QString(names[i]).replace(u'\\', u'/') == name) return i;
    return std::nullopt;
}

// Folders and files the packer leaves out wherever they are.
bool isScratch(const QStringList& parts) {
    // Matches a whole path part, so "a/tmp/b" is left out but "tmpfile" is kept.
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
    // The checks run in order. "%PDF" means PDF, and bytes without the zip signature count as
    // XLIFF. A zip is named by the first matching prefix, with word/ tried against every name
    // before ppt/ and then xl/.
    if (sourceBytes.startsWith("%PDF")) return formatKey(DocumentFormat::pdf);
    if (!looksLikeProject(sourceBytes)) return formatKey(DocumentFormat::xliff);
    try {
        const std::vector<QString> names = ZipPackage(sourceBytes).entryNames();
        const std::pair<const char*, DocumentFormat> kinds[] = {
            {"word/", DocumentFormat::docx}, {"ppt/", DocumentFormat::pptx}, {"xl/", DocumentFormat::xlsx}};
        for (const auto& [prefix, format] : kinds)
            for (const QString& name : names)
                if (name.startsWith(QLatin1String(prefix))) return formatKey(format);
    } catch (const FormatError&) {
    }
    // Also reached when the zip cannot be opened or holds none of the prefixes.
    return formatKey(DocumentFormat::xliff);
}

}  // namespace

PackageManifest manifestOf(const ProjectSummary& summary, const RemoteInfo& remote, const QString& serverUrl) {
    // A summary without a target language gets "fa", and the modified time is taken now. The sync
    // fields stay empty and zero unless the remote below has an id.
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

// Only the first four bytes are tested, the signature a zip local file header starts with, so any
// zip passes, not only a Lumo package.
bool looksLikeProject(const QByteArray& bytes) { return bytes.startsWith(QByteArray("PK\x03\x04", 4)); }

QByteArray packProject(const QString& folder, const PackageManifest& manifest) {
    const QDir root(folder);
    QStringList names;
    // QDir::NoSymLinks leaves links out, so the package holds only the folder tree's real files.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = root.relativeFilePath(it.next());
        // The package's manifest is the one written below; an old one that
        // came with an imported package must not shadow it.
        if (name == kManifest || isScratch(name.split(u'/', Qt::SkipEmptyParts))) continue;
        names << name;
    }
    // Sorting makes the entry order depend only on the file names, not on the order of directory
    // iteration.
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
    // The manifest is added last. error_handler_t::replace turns invalid UTF-8 into replacement
    // characters instead of throwing.
    entries.emplace_back(kManifest,
                         QByteArray::fromStdString(json.dump(2, ' ', false, Json::error_handler_t::replace)));
    return ZipPackage::create(entries);
}

PackageFiles readPackageFiles(const QByteArray& bytes) {
    if (!looksLikeProject(bytes)) throw FormatError(messages::notALumoProject());
    const auto zip = openArchive(bytes);
    const std::vector<QString> names = zip->entryNames();
    const std::vector<bool> isFile = zip->fileEntries();
    PackageFiles files;
    // Folder entries and names that safeEntryParts refuses are dropped. Keys are the cleaned parts
    // joined by "/", so when two names clean to the same path, the later entry's bytes are kept.
    for (size_t i = 0; i < names.size(); ++i) {
        if (!isFile[i]) continue;
        const std::optional<QStringList> parts = safeEntryParts(names[i]);
        if (parts) files[parts->join(u'/')] = zip->readAt(i);
    }
    return files;
}

void unpackProject(const QByteArray& bytes, const QString& folder) {
    const PackageFiles files = readPackageFiles(bytes);
    if (!QDir().mkpath(folder)) throw IoError(messages::folderNotCreated(QDir::toNativeSeparators(folder)));
    const QString root = QDir(folder).absolutePath();
    // When writeFileBelow returns false (a link or non-folder in the way), that entry is left
    // unwritten and the loop goes on; only IoError stops it.
    for (const auto& [path, content] : files) writeFileBelow(root, path.split(u'/'), content);
}

PackageManifest readManifest(const QByteArray& bytes) {
    if (!looksLikeProject(bytes)) throw FormatError(messages::notALumoProject());
    const auto zip = openArchive(bytes);
    const std::optional<size_t> index = findFile(*zip, kManifest);
    if (!index) throw FormatError(messages::manifestMissing());
    const QByteArray content = zip->readAt(*index);
    const Json json = parseJsonText<Json>(std::string_view(content.constData(), size_t(content.size())));
    if (!json.is_object()) throw FormatError(messages::manifestNotObject());
    PackageManifest m;
    m.name = textOf(json, "name");
    m.source = textOf(json, "source");
    m.target = textOf(json, "target");
    // Fields that are missing or of the wrong type keep their default values instead of failing
    // the read.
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
        // A damaged archive counts as having no database instead of raising.
        return findFile(*openArchive(bytes), kProjectDb).has_value();
    } catch (const FormatError&) {
        return false;
    }
}

ProjectSession openLumoPackage(ProjectStore& store, const QByteArray& bytes, const QString& packageFileName) {
    if (!looksLikeProject(bytes)) throw FormatError(messages::notALumoPackage());
    const PackageFiles files = readPackageFiles(bytes);
    // readManifest runs for both kinds of package, so one without manifest.json is refused with
    // manifestMissing even when it holds source files.
    const PackageManifest manifest = readManifest(bytes);
    if (hasDatabase(bytes)) {
        const auto source = files.find(QStringLiteral("source.xlf"));
        // Without a source.xlf entry the guess below sees empty bytes, which match neither
        // signature and so give XLIFF.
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
    // On equal lengths the path met first in the map's order is kept, since only a strictly
    // shorter path replaces it.
    const QString* chosen = nullptr;
    for (const auto& [path, content] : files)
        if (kSource.match(path).hasMatch() && (!chosen || path.size() < chosen->size())) chosen = &path;
    if (!chosen) throw FormatError(messages::packageSourceMissing());
    // The chosen entry's file name picks the importer by its ending, and its package path is
    // recorded as the source path.
    return createProjectFromFile(store, files.at(*chosen), QFileInfo(*chosen).fileName(), *chosen);
}

}  // namespace lumo

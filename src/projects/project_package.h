#pragma once
// The project package (".lumo"): a ZIP archive of a project's folder (the
// stored source and the project database) and "manifest.json", carried to
// another machine and opened there as a new project.
//
// Reading a package never writes outside the target folder: entries named
// with "..", absolute or drive-letter names and link entries are skipped,
// and no link is followed. An entry that inflates beyond 512 MiB is refused
// with SizeLimitError instead of exhausting memory.

#include "projects/project_store.h"

#include <QByteArray>
#include <QString>

namespace lumo {

// The manifest's keys in order: "name", "source", "target", "segments",
// "source_format", "source_file", "modified"; packing adds "container" (1)
// and "product" ("lumo"), and for a project linked to a sync server
// "sync": {"project_id", "server", "revision"}. Text the reader finds
// missing or not text is empty.
struct PackageManifest {
    QString name;
    QString source;  // source language
    QString target;  // target language
    int segments = 0;
    QString sourceFormat;
    QString sourceFile;
    QString modified;  // local time, ISO-8601 without a zone
    // The server project the project syncs with (empty: none), the server's
    // address and the revision the project's sync bookkeeping stands at.
    QString syncProjectId;
    QString syncServer;
    qint64 syncRevision = 0;
};

// The manifest of a stored project as it is now: its languages (target "fa"
// when it has none), segment count, format and file name, modified now; and
// when the project is linked, its server project at serverUrl.
PackageManifest manifestOf(const ProjectSummary& summary, const RemoteInfo& remote, const QString& serverUrl);

// At least 4 bytes beginning with the ZIP local-file signature.
bool looksLikeProject(const QByteArray& bytes);

// Packs every file below folder (links are not followed; folders or files
// named "tmp" or ".cache" and a stale "manifest.json" at the top are left
// out) and then the manifest. Raises IoError when a file cannot be read.
// Entries carry a fixed time, so the same files give the same bytes.
QByteArray packProject(const QString& folder, const PackageManifest& manifest);

// The package's files that may be written below a folder, by their
// relative path with "/" separators. FormatError "این فایل یک پروژه\u200cی Lumo
// نیست." for bytes that are not a ZIP archive.
PackageFiles readPackageFiles(const QByteArray& bytes);

// Writes the package's files into folder (made with its parents).
void unpackProject(const QByteArray& bytes, const QString& folder);

// The first file entry named exactly "manifest.json". FormatError
// "manifest.json در بسته پیدا نشد." when there is none.
PackageManifest readManifest(const QByteArray& bytes);

// True when the package holds a file "project.db" at its root.
bool hasDatabase(const QByteArray& bytes);

// Opens a package as a new project the way the editor does: with a project
// database, the project comes over as it was (named by the manifest, else by
// packageFileName without its extension); without one, the package's source
// document (the shortest path ending in a supported extension) is imported
// as a fresh project. FormatError "این فایل یک بسته\u200cی .lumo نیست." when the
// bytes are no package, "فایل مبدأ در این بسته پیدا نشد." when there is
// nothing to import. A package whose manifest names a server project links
// the new project to it at the manifest's revision, so it syncs with the
// same server project as the project it was packed from.
ProjectSession openLumoPackage(ProjectStore& store, const QByteArray& bytes, const QString& packageFileName);

}  // namespace lumo

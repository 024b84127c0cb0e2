#pragma once
// An opened XLIFF 1.2 document: the file's own text, the segments cut from it
// and, per segment, the unit in that text its target belongs to, so saving
// rewrites only the units whose targets were written and leaves everything
// else as it was read.

#include "domain/segment.h"
#include "xliff/xliff_encoding.h"

#include <QHash>
#include <QString>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <vector>

namespace lumo {

struct XliffFileInfo {
    QString id;
    QString sourceLanguage;  // "und" when the attribute is missing
    std::optional<QString> targetLanguage;
    std::optional<QString> original;
    int unitCount = 0;
};

enum class XliffSeverity { error, warning };

struct XliffDiagnostic {
    XliffSeverity severity;
    QString code;
    QString message;
    std::optional<QString> unitId;
    std::optional<QString> mid;
    // "[XliffSeverity.warning/code] message (unit u, mid m)"
    QString toString() const;
};

// An opened document. It keeps the file's own text (as UTF-8) and where each
// unit lies in it; a unit whose targets were written is kept as its new text.
// Export copies every other byte as it was read, so headers, comments,
// skeletons, bin-units and extension elements survive untouched, and the
// memory held is the file plus the segments, not a tree of the whole file.
class XliffDocument {
public:
    XliffDocument(const XliffDocument&) = delete;
    XliffDocument& operator=(const XliffDocument&) = delete;

    const QString& fileName() const { return m_fileName; }
    void setFileName(QString name) { m_fileName = std::move(name); }
    const std::vector<XliffFileInfo>& files() const { return m_files; }
    std::vector<Segment>& segments() { return m_segments; }
    const std::vector<Segment>& segments() const { return m_segments; }
    XliffEncoding encoding() const { return m_encoding; }
    bool hasBom() const { return m_hasBom; }
    const std::vector<XliffDiagnostic>& diagnostics() const { return m_diagnostics; }

    // Index of the unit the segment with this ref belongs to, or -1 when the
    // document has no such segment. Segments of one unit share the index.
    int unitOf(const SegmentRef& ref) const;
    // The segment with this ref, or null.
    Segment* findSegment(const SegmentRef& ref);

    int translatedCount() const;
    double progress() const;  // 0 for a document without segments
    std::vector<const Segment*> changedSegments() const;
    void markSaved();

private:
    friend class XliffCodec;
    friend class XliffReader;
    XliffDocument() = default;
    int _indexOf(const SegmentRef& ref) const;

    struct Unit {
        qsizetype start = 0;  // span of the trans-unit element in m_text
        qsizetype end = 0;
        QByteArray rewritten;  // the unit's text once a target was written into it
        bool isRewritten = false;
    };

    QByteArray m_text;      // the file's text as UTF-8 (shares the caller's bytes when it can)
    qsizetype m_begin = 0;  // where the text starts (after a UTF-8 byte-order mark)
    std::vector<Unit> m_units;
    std::vector<int> m_segmentUnit;  // unit index of each segment, by ordinal
    mutable QHash<SegmentRef, int> m_refIndex;  // built on first lookup by ref

    QString m_fileName;
    std::vector<XliffFileInfo> m_files;
    std::vector<Segment> m_segments;
    XliffEncoding m_encoding = XliffEncoding::utf8;
    bool m_hasBom = false;
    std::vector<XliffDiagnostic> m_diagnostics;
};

// Reads and writes XLIFF 1.2. Stateless.
class XliffCodec {
public:
    // Raises XliffParseException (bytes or XML unreadable) or
    // XliffUnsupportedException (root is not xliff, version is not 1.2).
    // The document shares `bytes` when they are UTF-8, so it costs no copy.
    static std::unique_ptr<XliffDocument> import(const QByteArray& bytes, const QString& fileName);

    // Writes the given segments' targets (and their units' state) into their
    // units, then returns the whole file in the document's encoding and mark.
    // A later export writes them again. Segments the document does not hold are skipped.
    static QByteArray exportDocument(XliffDocument& document, const std::vector<const Segment*>& segments);
};

// Exports and writes the file at path: the bytes go to a flushed temporary
// file, the old file (if any) is copied to path + ".bak", then the temporary
// file replaces path in one rename, so a crash at any point leaves either the
// old or the new file at path. Returns the backup's path, or nothing when no
// file existed. Raises IoError with the failing step.
std::optional<QString> saveXliffToFile(XliffDocument& document, const QString& path,
                                       const std::vector<const Segment*>& segments);

// A source item for the builder: the unit id and the source runs.
struct XliffSourceItem {
    QString id;
    RunList runs;
};

// A new XLIFF 1.2 text: one file (no id), one trans-unit per item with its
// source and an empty target; compact, without an XML declaration.
QString buildXliffFromSegments(const std::vector<XliffSourceItem>& items, const QString& originalName,
                               const QString& sourceLang = QStringLiteral("en"),
                               const QString& targetLang = QStringLiteral("fa"));

// A document with one file (file_0, original "pending.xlf") and no segments.
std::unique_ptr<XliffDocument> emptyXliffDocument(const QString& sourceLang, const QString& targetLang);

// Replaces the content of an element with runs: text runs as text, inline runs
// as elements named by their tag (self-closing ones as empty-element tags).
void writeRunsInto(pugi::xml_node element, const RunList& runs);

// Prints a node and its subtree compactly as UTF-8.
QByteArray printCompact(const pugi::xml_node& node);

}  // namespace lumo

#pragma once
// An opened XLIFF 1.2 document: the whole parsed tree, the segments cut from it
// and, per segment, where in the tree its target lives, so saving writes each
// target exactly where it came from and leaves everything else as it was read.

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

// Where one unit's content lives in the tree. Shared by every segment of the
// unit, so a target created for one of them serves all.
struct UnitBinding {
    pugi::xml_node unit;
    pugi::xml_node source;     // empty node when absent
    pugi::xml_node segSource;  // empty node when absent
    pugi::xml_node target;     // empty node until one exists
    QHash<QString, pugi::xml_node> targetMarks;  // mid -> mrk inside target
};
using SegmentBinding = std::shared_ptr<UnitBinding>;

class XliffDocument {
public:
    XliffDocument(const XliffDocument&) = delete;
    XliffDocument& operator=(const XliffDocument&) = delete;

    pugi::xml_document& tree() { return *m_tree; }
    const QString& fileName() const { return m_fileName; }
    void setFileName(QString name) { m_fileName = std::move(name); }
    const std::vector<XliffFileInfo>& files() const { return m_files; }
    std::vector<Segment>& segments() { return m_segments; }
    const std::vector<Segment>& segments() const { return m_segments; }
    XliffEncoding encoding() const { return m_encoding; }
    bool hasBom() const { return m_hasBom; }
    const std::vector<XliffDiagnostic>& diagnostics() const { return m_diagnostics; }

    // The binding of a segment, or null when the document has none for it.
    SegmentBinding binding(const SegmentRef& ref) const { return m_bindings.value(ref); }
    // The segment with this ref, or null.
    Segment* findSegment(const SegmentRef& ref);

    int translatedCount() const;
    double progress() const;  // 0 for a document without segments
    std::vector<const Segment*> changedSegments() const;
    void markSaved();

private:
    friend class XliffCodec;
    XliffDocument() = default;

    std::unique_ptr<pugi::xml_document> m_tree;
    QByteArray m_prolog;    // text before the root element, exactly as read
    QByteArray m_epilogue;  // text after the root element, exactly as read
    QString m_fileName;
    std::vector<XliffFileInfo> m_files;
    std::vector<Segment> m_segments;
    XliffEncoding m_encoding = XliffEncoding::utf8;
    bool m_hasBom = false;
    QHash<SegmentRef, SegmentBinding> m_bindings;
    std::vector<XliffDiagnostic> m_diagnostics;
};

// Reads and writes XLIFF 1.2. Stateless.
class XliffCodec {
public:
    // Raises XliffParseException (bytes or XML unreadable) or
    // XliffUnsupportedException (root is not xliff, version is not 1.2).
    static std::unique_ptr<XliffDocument> import(const QByteArray& bytes, const QString& fileName);

    // Writes the given segments' targets (and their units' state) into the
    // tree, then returns the whole file in the document's encoding and mark.
    // Segments the document has no binding for are skipped.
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

}  // namespace lumo

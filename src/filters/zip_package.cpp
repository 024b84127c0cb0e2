/*
 * Keeps a ziplib archive opened over the bytes it was given, plus one optional replacement per
 * entry position. A read returns the replacement when one is set; otherwise it inflates the entry
 * under the size limit. write hands the archive a list of pointers, one per position, where null
 * means the entry is copied as stored. Names are found by a linear scan that returns the first
 * match.
 */
#include "filters/zip_package.h"

#include "domain/messages.h"
#include "ziplib/zip_loader.h"

#include <algorithm>

namespace lumo {

namespace {

// Marked noreturn, so callers need no code after the call.
[[noreturn]] void writeFailure(const QString& why) { throw FormatError(messages::zipNotWritten(why)); }

}  // namespace

// m_bytes is declared before m_archive, so it is filled first and destroyed last, and the archive
// never outlives the buffer it reads from.
ZipPackage::ZipPackage(QByteArray bytes, qint64 maxEntryBytes) : m_bytes(std::move(bytes)), m_maxEntryBytes(maxEntryBytes) {
    QString why;
    m_archive = ziplib::module().open(m_bytes, &why);
    if (!m_archive) throw FormatError(messages::zipNotRead(why));
    // One empty slot per entry, indexed like entries().
    m_replacements.resize(m_archive->entries().size());
}

ZipPackage::~ZipPackage() = default;

std::vector<QString> ZipPackage::entryNames() const {
    std::vector<QString> names;
    names.reserve(m_archive->entries().size());
    for (const auto& e : m_archive->entries()) names.push_back(e.name);
    return names;
}

std::optional<size_t> ZipPackage::find(const QString& name) const {
    const auto& entries = m_archive->entries();
    // With duplicate names the first entry wins; the later ones can be reached only through
    // readAt.
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name == name) return i;
    return std::nullopt;
}

bool ZipPackage::contains(const QString& name) const { return find(name).has_value(); }

std::vector<bool> ZipPackage::fileEntries() const {
    std::vector<bool> files;
    files.reserve(m_archive->entries().size());
    for (const auto& e : m_archive->entries()) {
        const bool folder = e.name.endsWith(u'/') || e.name.endsWith(u'\\');
        files.push_back(!folder && !e.link);
    }
    return files;
}

QByteArray ZipPackage::read(const QString& name) const {
    const std::optional<size_t> position = find(name);
    if (!position) throw FormatError(messages::zipEntryMissing(name));
    return readEntry(*position);
}

QByteArray ZipPackage::readAt(size_t position) const {
    // m_replacements holds exactly one slot per entry, so this also bounds the entry index.
    if (position >= m_replacements.size()) throw FormatError(messages::zipEntryNumberMissing(qint64(position)));
    return readEntry(position);
}

QByteArray ZipPackage::readEntry(size_t position) const {
    // A replacement is returned without the size check.
    if (m_replacements[position]) return *m_replacements[position];
    const QString& name = m_archive->entries()[position].name;
    const auto tooLarge = [&] {
        return SizeLimitError(messages::zipEntryTooLarge(name, double(m_maxEntryBytes) / (1 << 20)));
    };
    // An oversized declared size is refused before inflating anything; with no declared size this
    // check passes, and the limit given to read still applies.
    if (m_archive->declaredSize(position).value_or(0) > m_maxEntryBytes) throw tooLarge();
    QString why;
    std::optional<QByteArray> content = m_archive->read(position, m_maxEntryBytes, &why);
    if (!content) throw FormatError(messages::zipEntryNotRead(name, why));
    // The actual size is checked again, since the declared size may be missing or differ from it.
    if (content->size() > m_maxEntryBytes) throw tooLarge();
    return std::move(*content);
}

void ZipPackage::replace(const QString& name, QByteArray content) {
    const std::optional<size_t> position = find(name);
    // Only existing entries can be replaced; nothing is ever added.
    if (!position) throw StateError(messages::zipEntryMissing(name));
    m_replacements[*position] = std::move(content);
}

QByteArray ZipPackage::write() const {
    // With no replacements, the original bytes are returned byte for byte.
    if (std::none_of(m_replacements.begin(), m_replacements.end(), [](const auto& r) { return r.has_value(); }))
        return m_bytes;
    std::vector<const QByteArray*> replacements;
    replacements.reserve(m_replacements.size());
    for (const auto& r : m_replacements) replacements.push_back(r ? &*r : nullptr);
    QString why;
    std::optional<QByteArray> written = m_archive->write(replacements, &why);
    if (!written) writeFailure(why);
    return std::move(*written);
}

QByteArray ZipPackage::create(const std::vector<std::pair<QString, QByteArray>>& entries) {
    QString why;
    std::optional<QByteArray> written = ziplib::module().create(entries, &why);
    if (!written) writeFailure(why);
    return std::move(*written);
}

}  // namespace lumo

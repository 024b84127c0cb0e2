#include "filters/zip_package.h"

#include <sys/stat.h>
#include <algorithm>
#include <zip.h>

namespace lumo {

namespace {

// Fast deflate for the parts we rewrite: a 20 MB document.xml must go out at
// tens of MB per second, and the size gained by slower levels is small.
constexpr zip_uint32_t kDeflateLevel = 1;
// Entries a package creates from scratch carry this fixed time (2000-01-01
// UTC), so the same content always gives the same bytes.
constexpr time_t kCreatedEntryTime = 946684800;
constexpr qint64 kReadChunk = qint64(1) << 20;

QString zipErrorText(zip_error_t* error) { return QString::fromUtf8(zip_error_strerror(error)); }

// The text of an error set by a libzip call, which also releases the error.
QString takeErrorText(zip_error_t* error) {
    const QString text = zipErrorText(error);
    zip_error_fini(error);
    return text;
}

[[noreturn]] void writeFailure(const QString& why) {
    throw FormatError(QStringLiteral("Cannot write the ZIP package: %1").arg(why));
}

// The bytes a buffer source holds after its archive was closed.
QByteArray sourceContents(zip_source_t* source) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_open(source) < 0) writeFailure(zipErrorText(zip_source_error(source)));
    if (zip_source_stat(source, &st) < 0 || !(st.valid & ZIP_STAT_SIZE)) {
        zip_source_close(source);
        writeFailure(zipErrorText(zip_source_error(source)));
    }
    QByteArray out(qsizetype(st.size), Qt::Uninitialized);
    const zip_int64_t n = zip_source_read(source, out.data(), st.size);
    zip_source_close(source);
    if (n < 0 || zip_uint64_t(n) != st.size) writeFailure(zipErrorText(zip_source_error(source)));
    return out;
}

// Owns an empty buffer source that outlives the archive written into it.
struct BufferSource {
    zip_source_t* source = nullptr;
    BufferSource() {
        zip_error_t error;
        zip_error_init(&error);
        source = zip_source_buffer_create(nullptr, 0, 0, &error);
        if (!source) writeFailure(takeErrorText(&error));
        zip_error_fini(&error);
        zip_source_keep(source);
    }
    ~BufferSource() { zip_source_free(source); }
    BufferSource(const BufferSource&) = delete;
    BufferSource& operator=(const BufferSource&) = delete;

    zip_t* open(int flags) {
        zip_error_t error;
        zip_error_init(&error);
        zip_t* archive = zip_open_from_source(source, flags, &error);
        if (!archive) {
            zip_source_free(source);  // the reference the archive would have taken
            writeFailure(takeErrorText(&error));
        }
        zip_error_fini(&error);
        return archive;
    }
    // Closes the archive (which writes it into the buffer) and returns the bytes.
    QByteArray close(zip_t* archive) {
        if (zip_close(archive) < 0) {
            const QString why = QString::fromUtf8(zip_strerror(archive));
            zip_discard(archive);
            writeFailure(why);
        }
        return sourceContents(source);
    }
};

// Puts data under index, deflated, with the given time.
void setDeflated(zip_t* archive, zip_int64_t index, time_t mtime) {
    if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, kDeflateLevel) < 0 ||
        zip_file_set_mtime(archive, zip_uint64_t(index), mtime, 0) < 0)
        writeFailure(QString::fromUtf8(zip_strerror(archive)));
}

zip_source_t* bufferFor(zip_t* archive, const QByteArray& data) {
    zip_source_t* source = zip_source_buffer(archive, data.isEmpty() ? nullptr : data.constData(),
                                             zip_uint64_t(data.size()), 0);
    if (!source) writeFailure(QString::fromUtf8(zip_strerror(archive)));
    return source;
}

}  // namespace

ZipPackage::ZipPackage(QByteArray bytes, qint64 maxEntryBytes) : m_bytes(std::move(bytes)), m_maxEntryBytes(maxEntryBytes) {
    zip_error_t error;
    zip_error_init(&error);
    // libzip reads an empty file as an empty archive; an empty file is no package.
    zip_source_t* source = nullptr;
    if (m_bytes.isEmpty())
        zip_error_set(&error, ZIP_ER_NOZIP, 0);
    else
        source = zip_source_buffer_create(m_bytes.constData(), zip_uint64_t(m_bytes.size()), 0, &error);
    if (source) {
        m_archive = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (!m_archive) zip_source_free(source);
    }
    if (!m_archive) throw FormatError(QStringLiteral("Cannot read the ZIP package: %1").arg(takeErrorText(&error)));
    zip_error_fini(&error);
    const zip_int64_t count = zip_get_num_entries(m_archive, 0);
    m_entries.reserve(size_t(std::max<zip_int64_t>(count, 0)));
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(m_archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        const char* raw = zip_get_name(m_archive, zip_uint64_t(i), ZIP_FL_ENC_RAW);
        m_entries.push_back({name ? QString::fromUtf8(name) : QString(), raw ? QByteArray(raw) : QByteArray(), i,
                             std::nullopt});
    }
}

ZipPackage::~ZipPackage() {
    if (m_archive) zip_discard(m_archive);
}

std::vector<QString> ZipPackage::entryNames() const {
    std::vector<QString> names;
    names.reserve(m_entries.size());
    for (const Entry& e : m_entries) names.push_back(e.name);
    return names;
}

const ZipPackage::Entry* ZipPackage::find(const QString& name) const {
    for (const Entry& e : m_entries)
        if (e.name == name) return &e;
    return nullptr;
}

bool ZipPackage::contains(const QString& name) const { return find(name) != nullptr; }

std::vector<bool> ZipPackage::fileEntries() const {
    std::vector<bool> files;
    files.reserve(m_entries.size());
    for (const Entry& e : m_entries) {
        const bool folder = e.name.endsWith(u'/') || e.name.endsWith(u'\\');
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        const bool link = zip_file_get_external_attributes(m_archive, zip_uint64_t(e.index), 0, &system, &attributes) == 0 &&
                          system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
        files.push_back(!folder && !link);
    }
    return files;
}

QByteArray ZipPackage::read(const QString& name) const {
    const Entry* entry = find(name);
    if (!entry) throw FormatError(QStringLiteral("The ZIP package has no entry \"%1\"").arg(name));
    return readEntry(*entry);
}

QByteArray ZipPackage::readAt(size_t position) const {
    if (position >= m_entries.size())
        throw FormatError(QStringLiteral("The ZIP package has no entry number %1").arg(position));
    return readEntry(m_entries[position]);
}

QByteArray ZipPackage::readEntry(const Entry& entry) const {
    const QString& name = entry.name;
    if (entry.replacement) return *entry.replacement;

    const auto tooLarge = [&] {
        return SizeLimitError(QStringLiteral("ZIP entry \"%1\" inflates to more than %2 MiB; refused")
                                  .arg(name)
                                  .arg(double(m_maxEntryBytes) / (1 << 20)));
    };
    zip_stat_t st;
    zip_stat_init(&st);
    qint64 declared = 0;
    if (zip_stat_index(m_archive, zip_uint64_t(entry.index), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE)) {
        if (st.size > zip_uint64_t(m_maxEntryBytes)) throw tooLarge();
        declared = qint64(st.size);
    }
    zip_file_t* file = zip_fopen_index(m_archive, zip_uint64_t(entry.index), 0);
    if (!file)
        throw FormatError(QStringLiteral("Cannot read ZIP entry \"%1\": %2").arg(name, QString::fromUtf8(zip_strerror(m_archive))));

    // The declared size only sizes the first buffer; the count of bytes
    // actually inflated is what the limit is checked against.
    QByteArray out;
    out.reserve(qsizetype(std::min(declared, kReadChunk * 32)) + 1);
    qint64 total = 0;
    for (;;) {
        const qint64 want = std::min(kReadChunk, m_maxEntryBytes + 1 - total);
        out.resize(qsizetype(total + want));
        const zip_int64_t n = zip_fread(file, out.data() + total, zip_uint64_t(want));
        if (n < 0) {
            const QString why = QString::fromUtf8(zip_file_strerror(file));
            zip_fclose(file);
            throw FormatError(QStringLiteral("Cannot read ZIP entry \"%1\": %2").arg(name, why));
        }
        total += n;
        if (total > m_maxEntryBytes) {
            zip_fclose(file);
            throw tooLarge();
        }
        if (n == 0) break;
    }
    zip_fclose(file);
    out.resize(qsizetype(total));
    return out;
}

void ZipPackage::replace(const QString& name, QByteArray content) {
    for (Entry& e : m_entries)
        if (e.name == name) {
            e.replacement = std::move(content);
            return;
        }
    throw StateError(QStringLiteral("The ZIP package has no entry \"%1\"").arg(name));
}

QByteArray ZipPackage::write() const {
    if (std::none_of(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.replacement.has_value(); }))
        return m_bytes;
    // A new archive: untouched entries are copied in their stored
    // (compressed) form with their own time, replaced ones are deflated anew.
    BufferSource target;
    zip_t* archive = target.open(ZIP_TRUNCATE);
    try {
        for (const Entry& e : m_entries) {
            zip_stat_t st;
            zip_stat_init(&st);
            const bool stated = zip_stat_index(m_archive, zip_uint64_t(e.index), 0, &st) == 0;
            zip_source_t* data = e.replacement
                                     ? bufferFor(archive, *e.replacement)
                                     : zip_source_zip(archive, m_archive, zip_uint64_t(e.index), ZIP_FL_COMPRESSED, 0, -1);
            if (!data) writeFailure(QString::fromUtf8(zip_strerror(archive)));
            const zip_int64_t index = zip_file_add(archive, e.rawName.constData(), data, ZIP_FL_ENC_GUESS);
            if (index < 0) {
                zip_source_free(data);
                writeFailure(QString::fromUtf8(zip_strerror(archive)));
            }
            if (e.replacement) {
                setDeflated(archive, index, stated && (st.valid & ZIP_STAT_MTIME) ? st.mtime : kCreatedEntryTime);
            } else if (stated && (st.valid & ZIP_STAT_COMP_METHOD) &&
                       zip_set_file_compression(archive, zip_uint64_t(index), st.comp_method, 0) < 0) {
                // A stored entry stays stored instead of being deflated on the way.
                writeFailure(QString::fromUtf8(zip_strerror(archive)));
            }
        }
    } catch (...) {
        zip_discard(archive);
        throw;
    }
    return target.close(archive);
}

QByteArray ZipPackage::create(const std::vector<std::pair<QString, QByteArray>>& entries) {
    BufferSource target;
    zip_t* archive = target.open(ZIP_TRUNCATE);
    try {
        for (const auto& [name, content] : entries) {
            zip_source_t* data = bufferFor(archive, content);
            const zip_int64_t index = zip_file_add(archive, name.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8);
            if (index < 0) {
                zip_source_free(data);
                writeFailure(QString::fromUtf8(zip_strerror(archive)));
            }
            setDeflated(archive, index, kCreatedEntryTime);
        }
    } catch (...) {
        zip_discard(archive);
        throw;
    }
    return target.close(archive);
}

}  // namespace lumo

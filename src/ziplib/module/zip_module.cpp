// The ZIP module: the only code that calls libzip, built as a shared library
// of its own and loaded on first use (zip_module.h).

#include "ziplib/zip_module.h"

#include <algorithm>
#include <limits>
#include <sys/stat.h>
#include <zip.h>

namespace lumo::ziplib {

namespace {

// Fast deflate for the parts we rewrite: a 20 MB document.xml must go out at
// tens of MB per second, and the size gained by slower levels is small.
constexpr zip_uint32_t kDeflateLevel = 1;
// Entries a package creates from scratch carry this fixed time (2000-01-01
// UTC), so the same content always gives the same bytes.
constexpr time_t kCreatedEntryTime = 946684800;
constexpr qint64 kReadChunk = qint64(1) << 20;

QString zipErrorText(zip_error_t* error) { return QString::fromUtf8(zip_error_strerror(error)); }
QString archiveErrorText(zip_t* archive) { return QString::fromUtf8(zip_strerror(archive)); }

// Why a write failed; thrown inside this module only, and caught before
// anything returns to the program.
struct WriteFailure {
    QString why;
};

// The text of an error set by a libzip call, which also releases the error.
QString takeErrorText(zip_error_t* error) {
    const QString text = zipErrorText(error);
    zip_error_fini(error);
    return text;
}

// The bytes a buffer source holds after its archive was closed.
QByteArray sourceContents(zip_source_t* source) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_open(source) < 0) throw WriteFailure{zipErrorText(zip_source_error(source))};
    if (zip_source_stat(source, &st) < 0 || !(st.valid & ZIP_STAT_SIZE)) {
        zip_source_close(source);
        throw WriteFailure{zipErrorText(zip_source_error(source))};
    }
    QByteArray out(qsizetype(st.size), Qt::Uninitialized);
    const zip_int64_t n = zip_source_read(source, out.data(), st.size);
    zip_source_close(source);
    if (n < 0 || zip_uint64_t(n) != st.size) throw WriteFailure{zipErrorText(zip_source_error(source))};
    return out;
}

// Owns an empty buffer source that outlives the archive written into it.
struct BufferSource {
    zip_source_t* source = nullptr;
    BufferSource() {
        zip_error_t error;
        zip_error_init(&error);
        source = zip_source_buffer_create(nullptr, 0, 0, &error);
        if (!source) throw WriteFailure{takeErrorText(&error)};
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
            throw WriteFailure{takeErrorText(&error)};
        }
        zip_error_fini(&error);
        return archive;
    }
    // Closes the archive (which writes it into the buffer) and returns the bytes.
    QByteArray close(zip_t* archive) {
        if (zip_close(archive) < 0) {
            const QString why = archiveErrorText(archive);
            zip_discard(archive);
            throw WriteFailure{why};
        }
        return sourceContents(source);
    }
};

// Puts data under index, deflated, with the given time.
void setDeflated(zip_t* archive, zip_int64_t index, time_t mtime) {
    if (zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, kDeflateLevel) < 0 ||
        zip_file_set_mtime(archive, zip_uint64_t(index), mtime, 0) < 0)
        throw WriteFailure{archiveErrorText(archive)};
}

zip_source_t* bufferFor(zip_t* archive, const QByteArray& data) {
    zip_source_t* source = zip_source_buffer(archive, data.isEmpty() ? nullptr : data.constData(),
                                             zip_uint64_t(data.size()), 0);
    if (!source) throw WriteFailure{archiveErrorText(archive)};
    return source;
}

// Adds the entries that `fill` puts into a new archive and returns its bytes,
// or absent with *why set.
template <typename Fill>
std::optional<QByteArray> writeNew(QString* why, Fill&& fill) {
    try {
        BufferSource target;
        zip_t* archive = target.open(ZIP_TRUNCATE);
        try {
            fill(archive);
        } catch (...) {
            zip_discard(archive);
            throw;
        }
        return target.close(archive);
    } catch (const WriteFailure& failure) {
        *why = failure.why;
        return std::nullopt;
    }
}

void addEntry(zip_t* archive, zip_source_t* data, const char* name, zip_flags_t encoding, zip_int64_t& index) {
    index = zip_file_add(archive, name, data, encoding);
    if (index < 0) {
        zip_source_free(data);
        throw WriteFailure{archiveErrorText(archive)};
    }
}

class LibzipArchive final : public Archive {
public:
    explicit LibzipArchive(zip_t* archive) : m_archive(archive) {
        const zip_int64_t count = zip_get_num_entries(m_archive, 0);
        m_entries.reserve(size_t(std::max<zip_int64_t>(count, 0)));
        for (zip_int64_t i = 0; i < count; ++i) {
            const char* name = zip_get_name(m_archive, zip_uint64_t(i), ZIP_FL_ENC_GUESS);
            const char* raw = zip_get_name(m_archive, zip_uint64_t(i), ZIP_FL_ENC_RAW);
            zip_uint8_t system = 0;
            zip_uint32_t attributes = 0;
            const bool link = zip_file_get_external_attributes(m_archive, zip_uint64_t(i), 0, &system, &attributes) == 0 &&
                              system == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
            m_entries.push_back({name ? QString::fromUtf8(name) : QString(), raw ? QByteArray(raw) : QByteArray(), link});
        }
    }
    ~LibzipArchive() override { zip_discard(m_archive); }
    LibzipArchive(const LibzipArchive&) = delete;
    LibzipArchive& operator=(const LibzipArchive&) = delete;

    const std::vector<Entry>& entries() const override { return m_entries; }

    std::optional<qint64> declaredSize(size_t index) const override {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(m_archive, zip_uint64_t(index), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
            return qint64(std::min<zip_uint64_t>(st.size, zip_uint64_t(std::numeric_limits<qint64>::max())));
        return std::nullopt;
    }

    std::optional<QByteArray> read(size_t index, qint64 limit, QString* why) const override {
        zip_file_t* file = zip_fopen_index(m_archive, zip_uint64_t(index), 0);
        if (!file) {
            *why = archiveErrorText(m_archive);
            return std::nullopt;
        }
        // The declared size only sizes the first buffer; the count of bytes
        // actually inflated is what the limit is checked against.
        QByteArray out;
        out.reserve(qsizetype(std::min(declaredSize(index).value_or(0), std::min(limit, kReadChunk * 32))) + 1);
        qint64 total = 0;
        while (total <= limit) {
            const qint64 want = std::min(kReadChunk, limit + 1 - total);
            out.resize(qsizetype(total + want));
            const zip_int64_t n = zip_fread(file, out.data() + total, zip_uint64_t(want));
            if (n < 0) {
                *why = QString::fromUtf8(zip_file_strerror(file));
                zip_fclose(file);
                return std::nullopt;
            }
            total += n;
            if (n == 0) break;
        }
        zip_fclose(file);
        out.resize(qsizetype(total));
        return out;
    }

    std::optional<QByteArray> write(const std::vector<const QByteArray*>& replacements, QString* why) const override {
        return writeNew(why, [&](zip_t* archive) {
            for (size_t i = 0; i < m_entries.size(); ++i) {
                const QByteArray* replacement = i < replacements.size() ? replacements[i] : nullptr;
                zip_stat_t st;
                zip_stat_init(&st);
                const bool stated = zip_stat_index(m_archive, zip_uint64_t(i), 0, &st) == 0;
                zip_source_t* data = replacement ? bufferFor(archive, *replacement)
                                                 : zip_source_zip(archive, m_archive, zip_uint64_t(i),
                                                                  ZIP_FL_COMPRESSED, 0, -1);
                if (!data) throw WriteFailure{archiveErrorText(archive)};
                zip_int64_t index = -1;
                addEntry(archive, data, m_entries[i].rawName.constData(), ZIP_FL_ENC_GUESS, index);
                if (replacement) {
                    setDeflated(archive, index, stated && (st.valid & ZIP_STAT_MTIME) ? st.mtime : kCreatedEntryTime);
                } else if (stated && (st.valid & ZIP_STAT_COMP_METHOD) &&
                           zip_set_file_compression(archive, zip_uint64_t(index), st.comp_method, 0) < 0) {
                    // A stored entry stays stored instead of being deflated on the way.
                    throw WriteFailure{archiveErrorText(archive)};
                }
            }
        });
    }

private:
    zip_t* m_archive;
    std::vector<Entry> m_entries;
};

std::unique_ptr<Archive> open(const QByteArray& bytes, QString* why) {
    zip_error_t error;
    zip_error_init(&error);
    // libzip reads an empty file as an empty archive; an empty file is no package.
    zip_source_t* source = nullptr;
    if (bytes.isEmpty())
        zip_error_set(&error, ZIP_ER_NOZIP, 0);
    else
        source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    zip_t* archive = nullptr;
    if (source) {
        archive = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (!archive) zip_source_free(source);
    }
    if (!archive) {
        *why = takeErrorText(&error);
        return nullptr;
    }
    zip_error_fini(&error);
    return std::make_unique<LibzipArchive>(archive);
}

std::optional<QByteArray> create(const std::vector<std::pair<QString, QByteArray>>& entries, QString* why) {
    return writeNew(why, [&](zip_t* archive) {
        for (const auto& [name, content] : entries) {
            zip_int64_t index = -1;
            addEntry(archive, bufferFor(archive, content), name.toUtf8().constData(), ZIP_FL_ENC_UTF_8, index);
            setDeflated(archive, index, kCreatedEntryTime);
        }
    });
}

const Module kModule{&open, &create};

}  // namespace

}  // namespace lumo::ziplib

extern "C" __attribute__((visibility("default"))) const lumo::ziplib::Module* lumo_zip_module() {
    return &lumo::ziplib::kModule;
}

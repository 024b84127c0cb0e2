#pragma once
// A large translation memory and lookup queries made from the repository's corpus,
// for the memory benchmarks. Deterministic for a given seed.
//
// Base texts are the corpus pairs in both directions (the English sources with
// their Persian targets, and the Persian targets with their English sources),
// all stored under one language pair, so lookups meet English stop words as
// well as Persian letter forms and zero-width non-joiners. Variants of a base
// apply one to three of: a word dropped, a word added (from the corpus's
// vocabulary), two neighbouring words swapped, the numbers changed, Arabic
// letter forms for Persian ones, every U+200C removed.

#include "bench_size.h"
#include "domain/text_normalization.h"
#include "memory/tmx.h"
#include "memory/translation_memory.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <random>
#include <stdexcept>
#include <vector>

namespace lumo::bench {

inline const QString kSourceLang = QStringLiteral("en");
inline const QString kTargetLang = QStringLiteral("fa");

struct BasePair {
    QString source;
    QString target;
};

// Where generated files are kept between runs: $LUMO_BENCH_DIR, else a folder
// in the temporary directory. A small run without LUMO_BENCH_DIR makes its
// files afresh in a folder of its own, removed at its end: its files take
// no time to make, and small runs started together (ctest -j) or by other
// users of the machine never share a half-written file.
inline QString benchDataFolder() {
    if (smallRun() && !qEnvironmentVariableIsSet("LUMO_BENCH_DIR")) {
        static const QTemporaryDir own(QDir::tempPath() + "/lumo-tm-bench-small-XXXXXX");
        if (!own.isValid()) throw std::runtime_error("cannot make a temporary folder");
        return own.path();
    }
    const QString dir = qEnvironmentVariableIsSet("LUMO_BENCH_DIR") ? qEnvironmentVariable("LUMO_BENCH_DIR")
                                                                    : QDir::tempPath() + "/lumo-tm-bench";
    QDir().mkpath(dir);
    return dir;
}

inline std::vector<BasePair> loadBasePairs() {
    QFile file(QStringLiteral(LUMO_CORPUS_DIR "/memory-en-fa.tmx"));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("corpus memory-en-fa.tmx not found");
    QStringList warnings;
    std::vector<BasePair> bases;
    readTmx(file, warnings, [&](TmEntry&& p) {
        bases.push_back({p.sourceText, p.targetText});
        bases.push_back({p.targetText, p.sourceText});
    });
    return bases;
}

class VariantGenerator {
public:
    VariantGenerator(const std::vector<BasePair>& bases, uint64_t seed) : m_bases(bases), m_random(seed) {
        QSet<QString> seen;
        for (const BasePair& b : bases)
            for (const QString& w : b.source.split(u' ', Qt::SkipEmptyParts))
                if (!seen.contains(w) && w.size() > 1) {
                    seen.insert(w);
                    m_vocabulary << w;
                }
    }

    const BasePair& randomBase() { return m_bases[pick(m_bases.size())]; }

    // The base text with `operations` random changes applied.
    QString variant(const QString& base, int operations) {
        QString text = base;
        for (int i = 0; i < operations; ++i) text = change(text);
        return text;
    }

    size_t pick(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(m_random); }

private:
    QString change(const QString& text) {
        QStringList words = text.split(u' ', Qt::SkipEmptyParts);
        switch (pick(6)) {
            case 0:  // a word dropped
                if (words.size() > 1) words.removeAt(qsizetype(pick(size_t(words.size()))));
                break;
            case 1:  // a word added
                words.insert(qsizetype(pick(size_t(words.size()) + 1)),
                             m_vocabulary[qsizetype(pick(size_t(m_vocabulary.size())))]);
                break;
            case 2:  // neighbours swapped
                if (words.size() > 1) {
                    const qsizetype i = qsizetype(pick(size_t(words.size() - 1)));
                    words.swapItemsAt(i, i + 1);
                }
                break;
            case 3:  // numbers changed, or one added
                return changeNumbers(text);
            case 4:  // Arabic letter forms
                return QString(text).replace(QChar(0x06CC), QChar(0x064A)).replace(QChar(0x06A9), QChar(0x0643));
            default:  // zero-width non-joiners removed
                return QString(text).remove(QChar(0x200C));
        }
        return words.join(u' ');
    }

    QString changeNumbers(const QString& text) {
        QString out = text;
        bool changed = false;
        for (QChar& c : out) {
            if (c.isDigit() && c.unicode() < 0x80) {
                c = QChar(u'0' + char16_t(pick(10)));
                changed = true;
            }
        }
        if (!changed) out += u' ' + QString::number(pick(1000));
        return out;
    }

    const std::vector<BasePair>& m_bases;
    std::mt19937_64 m_random;
    QStringList m_vocabulary;
};

// count entries with distinct normalised sources: every base first, then
// variants of random bases with one to three changes.
inline std::vector<TmEntry> generateMemory(const std::vector<BasePair>& bases, size_t count, uint64_t seed) {
    VariantGenerator generator(bases, seed);
    std::vector<TmEntry> entries;
    entries.reserve(count);
    QSet<QString> norms;
    norms.reserve(qsizetype(count));
    const auto offer = [&](const QString& source, const QString& target) {
        const QString norm = normalizeForMatch(source);
        if (norm.isEmpty() || norms.contains(norm) || source.trimmed().isEmpty() || target.trimmed().isEmpty()) return;
        norms.insert(norm);
        TmEntry e;
        e.sourceLang = kSourceLang;
        e.targetLang = kTargetLang;
        e.sourceText = source;
        e.targetText = target;
        entries.push_back(std::move(e));
    };
    for (const BasePair& b : bases) {
        if (entries.size() >= count) break;
        offer(b.source, b.target);
    }
    while (entries.size() < count) {
        const BasePair& b = generator.randomBase();
        offer(generator.variant(b.source, 1 + int(generator.pick(3))), b.target);
    }
    return entries;
}

// Lookup texts drawn like the memory: a random base with zero to three changes.
inline QStringList generateQueries(const std::vector<BasePair>& bases, size_t count, uint64_t seed) {
    VariantGenerator generator(bases, seed);
    QStringList queries;
    while (size_t(queries.size()) < count) {
        const QString q = generator.variant(generator.randomBase().source, int(generator.pick(4)));
        if (!normalizeForMatch(q).isEmpty()) queries << q;
    }
    return queries;
}

// The TMX file of generateMemory(count) with seed 1, written on first use and kept.
inline QString ensureMemoryTmx(size_t count) {
    const QString path = benchDataFolder() + QStringLiteral("/memory-%1.tmx").arg(count);
    if (QFile::exists(path)) return path;
    const QByteArray tmx = buildTmx(generateMemory(loadBasePairs(), count, 1), kSourceLang, kTargetLang);
    QFile out(path + ".part");
    if (!out.open(QIODevice::WriteOnly) || out.write(tmx) != tmx.size()) throw std::runtime_error("cannot write TMX");
    out.close();
    QFile::rename(path + ".part", path);
    return path;
}

// Where the imported memory of ensureMemoryTmx(count) is kept.
inline QString memoryDatabasePath(size_t count) { return benchDataFolder() + QStringLiteral("/tm-%1.db").arg(count); }

}  // namespace lumo::bench

#include "filters/pdf_text_layer.h"

#include "poppler/poppler_loader.h"

namespace lumo {

namespace {

enum class Direction { ltr, rtl, number, neutral };

Direction directionOf(char32_t c) {
    switch (QChar::direction(c)) {
        case QChar::DirL: return Direction::ltr;
        case QChar::DirR:
        case QChar::DirAL: return Direction::rtl;
        case QChar::DirEN:
        case QChar::DirAN: return Direction::number;
        default: return Direction::neutral;
    }
}

bool separatesDigits(char32_t c) { return c == '.' || c == ',' || c == ':' || c == '/' || c == 0x066B || c == 0x066C; }

// Appends a right-to-left stretch of drawn characters in reading order: its
// pieces come last to first; a run of left-to-right words (with the spaces
// and numbers between them) and a number keep their own order; any other
// character is mirrored back.
void appendReversed(const QList<char32_t>& cps, qsizetype from, qsizetype to, QList<char32_t>& out) {
    std::vector<std::pair<qsizetype, qsizetype>> pieces;
    for (qsizetype i = from; i < to;) {
        qsizetype end = i + 1;
        const Direction d = directionOf(cps[i]);
        if (d == Direction::ltr) {
            for (qsizetype k = i + 1; k < to && directionOf(cps[k]) != Direction::rtl; ++k)
                if (directionOf(cps[k]) != Direction::neutral) end = k + 1;
        } else if (d == Direction::number) {
            while (end < to && (directionOf(cps[end]) == Direction::number ||
                                (separatesDigits(cps[end]) && end + 1 < to &&
                                 directionOf(cps[end + 1]) == Direction::number)))
                ++end;
        }
        pieces.emplace_back(i, end);
        i = end;
    }
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
        if (it->second - it->first == 1) {
            out.push_back(QChar::mirroredChar(cps[it->first]));
            continue;
        }
        for (qsizetype k = it->first; k < it->second; ++k) out.push_back(cps[k]);
    }
}

bool isPresentationForm(char32_t c) { return (c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFE); }

QString withPlainLetters(const QList<char32_t>& cps) {
    QString out;
    out.reserve(cps.size());
    for (char32_t c : cps) {
        const QString one = QString::fromUcs4(&c, 1);
        out += isPresentationForm(c) ? one.normalized(QString::NormalizationForm_KC) : one;
    }
    return out;
}

}  // namespace

QString visualToLogical(const QString& line) {
    const QList<uint> ucs4 = line.toUcs4();
    const QList<char32_t> cps(ucs4.begin(), ucs4.end());
    qsizetype rtl = 0, ltr = 0;
    for (char32_t c : cps) {
        const Direction d = directionOf(c);
        if (d == Direction::rtl) ++rtl;
        if (d == Direction::ltr) ++ltr;
    }
    if (rtl == 0) return line;
    QList<char32_t> out;
    out.reserve(cps.size());
    if (rtl > ltr) {
        appendReversed(cps, 0, cps.size(), out);
        return withPlainLetters(out);
    }
    // A left-to-right line: only its right-to-left stretches (from a
    // right-to-left letter to the last one before the next left-to-right
    // letter) were drawn backwards. Numbers at a stretch's edges are read as
    // part of the left-to-right text around it.
    for (qsizetype i = 0; i < cps.size();) {
        if (directionOf(cps[i]) != Direction::rtl) {
            out.push_back(cps[i++]);
            continue;
        }
        qsizetype last = i;
        for (qsizetype j = i + 1; j < cps.size() && directionOf(cps[j]) != Direction::ltr; ++j)
            if (directionOf(cps[j]) == Direction::rtl) last = j;
        appendReversed(cps, i, last + 1, out);
        i = last + 1;
    }
    return withPlainLetters(out);
}

std::optional<std::vector<QString>> popplerTextLines(const QByteArray& file) {
    std::optional<std::vector<QString>> lines = poppler::module().drawnLines(file);
    if (lines)
        for (QString& line : *lines) line = visualToLogical(line);
    return lines;
}

}  // namespace lumo

#include "filters/pdf_streams.h"

#include "domain/messages.h"
#include "filters/zip_package.h"

#include <algorithm>
#include <zlib.h>

namespace lumo {

namespace {

constexpr qsizetype kInflateChunk = qsizetype(1) << 16;

bool isOctal(char c) { return c >= '0' && c <= '7'; }

// One step of a literal string's body: a plain character, an escape sequence
// (backslash and what follows), or an unescaped parenthesis.
struct LiteralStep {
    enum Kind { plain, open, close } kind;
    char32_t ch;      // the character the step contributes
    qsizetype next;   // where the following step starts
    bool escaped;     // the character came from an escape sequence
};

LiteralStep literalStep(QByteArrayView s, qsizetype i) {
    const char c = s[i];
    if (c == '\\' && i + 1 < s.size()) {
        const char e = s[i + 1];
        if (isOctal(e)) {
            char32_t code = 0;
            qsizetype j = i + 1;
            while (j < s.size() && j < i + 4 && isOctal(s[j])) code = code * 8 + char32_t(s[j++] - '0');
            return {LiteralStep::plain, code, j, true};
        }
        char32_t ch = uchar(e);
        if (e == 'n') ch = '\n';
        if (e == 'r') ch = '\r';
        if (e == 't') ch = '\t';
        return {LiteralStep::plain, ch, i + 2, true};
    }
    if (c == '(') return {LiteralStep::open, '(', i + 1, false};
    if (c == ')') return {LiteralStep::close, ')', i + 1, false};
    return {LiteralStep::plain, uchar(c), i + 1, false};
}

void appendCode(QString& out, char32_t code) {
    if (code < 0x10000) out += QChar(char16_t(code));
    else out += QString::fromUcs4(&code, 1);
}

// Reads the literal string whose opening parenthesis is at p: its text and
// the position of its closing parenthesis, or nothing when the stream ends first.
std::optional<std::pair<QString, qsizetype>> readLiteral(QByteArrayView s, qsizetype p) {
    QString text;
    int depth = 1;
    for (qsizetype i = p + 1; i < s.size();) {
        const LiteralStep step = literalStep(s, i);
        if (step.kind == LiteralStep::close && depth == 1) return std::pair{text, i};
        if (step.kind == LiteralStep::open) ++depth;
        if (step.kind == LiteralStep::close) --depth;
        appendCode(text, step.ch);
        i = step.next;
    }
    return std::nullopt;
}

// The opening parentheses from which no literal string terminates, at or
// after `from` (which is one of them). Literal bodies read from any opening
// parenthesis step through the same characters once past it, so one pass
// with a stack of open parentheses answers every later start: a start stays
// unmatched when its parenthesis is still on the stack at the end. An
// escaped "\(" can start a literal too (the scraper moves on one character
// after a failed literal); it closes with the parenthesis that encloses it.
std::vector<qsizetype> unterminatedStarts(QByteArrayView s, qsizetype from) {
    struct Open {
        qsizetype position;
        bool escaped;
    };
    std::vector<Open> stack{{from, false}};
    for (qsizetype i = from + 1; i < s.size();) {
        const LiteralStep step = literalStep(s, i);
        if (step.kind == LiteralStep::open) {
            stack.push_back({i, false});
        } else if (step.kind == LiteralStep::close) {
            while (!stack.empty() && stack.back().escaped) stack.pop_back();
            if (!stack.empty()) stack.pop_back();
        } else if (step.escaped && step.ch == '(' && step.next == i + 2) {
            stack.push_back({i + 1, true});
        }
        i = step.next;
    }
    std::vector<qsizetype> starts;
    starts.reserve(stack.size());
    for (const Open& o : stack) starts.push_back(o.position);
    return starts;
}

bool isHexSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v' || uchar(c) == 0xA0;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

QString readHex(QByteArrayView digits) {
    QByteArray compact;
    compact.reserve(digits.size() + 1);
    for (char c : digits)
        if (!isHexSpace(c)) compact += c;
    if (compact.size() % 2 == 1) compact += '0';
    QString text;
    for (qsizetype i = 0; i + 1 < compact.size(); i += 2) {
        const int hi = hexValue(compact[i]);
        const int lo = hexValue(compact[i + 1]);
        if (hi >= 0 && lo >= 0) text += QChar(char16_t(hi * 16 + lo));
    }
    return text;
}

bool breaksLine(QByteArrayView s, qsizetype p) {
    if (p + 1 >= s.size()) return false;
    const char a = s[p], b = s[p + 1];
    return (a == 'T' && (b == 'd' || b == 'D' || b == '*')) || (a == 'E' && b == 'T');
}

}  // namespace

std::optional<PdfStreamSpan> PdfStreamScanner::next() {
    const qsizetype keyword = m_file.indexOf("stream", m_position);
    if (keyword < 0) return std::nullopt;
    qsizetype dataStart = keyword + 6;
    if (dataStart < m_file.size() && m_file[dataStart] == '\r') ++dataStart;
    if (dataStart < m_file.size() && m_file[dataStart] == '\n') ++dataStart;
    const qsizetype dataEnd = m_file.indexOf("endstream", dataStart);
    if (dataEnd < 0) return std::nullopt;
    // A stream's dictionary lies between the previous stream and its keyword;
    // looking further back would only find another object's dictionary (and
    // costs a pass over the whole file per stream when there is none).
    const QByteArrayView before = QByteArrayView(m_file).sliced(m_previousEnd, keyword - m_previousEnd);
    const qsizetype open = before.lastIndexOf(QByteArrayView("<<"));
    const qsizetype dictStart = open >= 0 ? m_previousEnd + open : keyword;
    m_position = m_previousEnd = dataEnd + 9;
    return PdfStreamSpan{dataStart, dataEnd, QByteArrayView(m_file).sliced(dictStart, keyword - dictStart)};
}

std::optional<qint64> inflatePdfStream(QByteArrayView data, qsizetype at, QByteArray* out, qint64 limit) {
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return std::nullopt;
    const auto* input = reinterpret_cast<const Bytef*>(data.data());
    qsizetype fed = 0;
    qint64 total = 0;
    QByteArray scratch;
    QByteArray& sink = out ? *out : scratch;
    std::optional<qint64> result;
    for (;;) {
        if (z.avail_in == 0 && fed < data.size()) {
            const qsizetype piece = std::min<qsizetype>(data.size() - fed, qsizetype(1) << 30);
            z.next_in = const_cast<Bytef*>(input + fed);
            z.avail_in = uInt(piece);
            fed += piece;
        }
        const qsizetype base = out ? qsizetype(total) : 0;
        sink.resize(base + kInflateChunk);
        z.next_out = reinterpret_cast<Bytef*>(sink.data() + base);
        z.avail_out = uInt(kInflateChunk);
        const int ret = inflate(&z, Z_NO_FLUSH);
        const qsizetype produced = kInflateChunk - qsizetype(z.avail_out);
        total += produced;
        if (total > limit) {
            inflateEnd(&z);
            throw SizeLimitError(messages::pdfStreamTooLarge(qint64(at), double(limit) / (1 << 20)));
        }
        if (ret == Z_STREAM_END) {
            result = total;
            break;
        }
        const bool stuck = ret == Z_BUF_ERROR && produced == 0 && z.avail_in == 0 && fed == data.size();
        if ((ret != Z_OK && ret != Z_BUF_ERROR) || stuck) break;
    }
    inflateEnd(&z);
    if (out) out->resize(result ? qsizetype(total) : 0);
    return result;
}

std::vector<QString> scrapeStreamLines(QByteArrayView s) {
    std::vector<QString> lines;
    QString buffer;
    const auto append = [&](const QString& piece) {
        if (!buffer.isEmpty()) buffer += u' ';
        buffer += piece;
    };
    // Filled at the first literal that runs to the end of the stream.
    std::optional<std::vector<qsizetype>> unterminated;
    size_t cursor = 0;
    const auto knownUnterminated = [&](qsizetype p) {
        if (!unterminated) return false;
        while (cursor < unterminated->size() && (*unterminated)[cursor] < p) ++cursor;
        return cursor < unterminated->size() && (*unterminated)[cursor] == p;
    };

    qsizetype p = 0;
    while (p < s.size()) {
        const char c = s[p];
        if (c == '(') {
            std::optional<std::pair<QString, qsizetype>> literal;
            if (!knownUnterminated(p)) literal = readLiteral(s, p);
            if (literal) {
                append(literal->first);
                p = literal->second + 1;
            } else {
                if (!unterminated) unterminated = unterminatedStarts(s, p);
                ++p;
            }
        } else if (c == '<' && p + 1 < s.size() && s[p + 1] == '<') {
            p += 2;
        } else if (c == '<') {
            const qsizetype end = s.indexOf('>', p);
            if (end < 0) break;
            const QString hex = readHex(s.sliced(p + 1, end - p - 1));
            if (!hex.isEmpty()) append(hex);
            p = end + 1;
        } else {
            if (breaksLine(s, p) && !buffer.isEmpty()) {
                lines.push_back(buffer);
                buffer.clear();
            }
            ++p;
        }
    }
    if (!buffer.isEmpty()) lines.push_back(buffer);
    return lines;
}

}  // namespace lumo

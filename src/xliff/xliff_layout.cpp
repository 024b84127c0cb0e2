/*
 * Finds the byte spans of the root element and of each outermost trans-unit in a single forward
 * pass over UTF-8 XML text, without parsing it. run jumps from one '<' to the next with memchr. It
 * lets the skip helpers step over comments, CDATA, processing instructions, declarations and tags,
 * and it counts depth to see where elements open and close. Each helper moves m_pos past what it
 * skipped, or returns false when the text ends first, and run then returns with ok still false.
 */
#include "xliff/xliff_layout.h"

#include <cstring>

namespace lumo::xliff_layout {

namespace {

class Scanner {
public:
    // Scanning starts at begin and ends at the end of the whole array.
    Scanner(const QByteArray& text, qsizetype begin) : m_p(text.constData()), m_pos(begin), m_end(text.size()) {}

    Layout run() {
        Layout layout;
        int depth = 0;
        // The depth at which the current outermost unit opened, or -1 when no unit is open.
        int unitDepth = -1;
        qsizetype unitStart = 0;
        bool rootSeen = false;
        while (m_pos < m_end) {
            const char* lt = static_cast<const char*>(std::memchr(m_p + m_pos, '<', size_t(m_end - m_pos)));
            // With no '<' left, any trailing text is not looked at.
            if (!lt) break;
            const qsizetype start = lt - m_p;
            m_pos = start;
            // The order matters: the comment and CDATA openers must be tried before the generic
            // "<!", and every special form before the plain tag branch.
            if (startsWith("<!--")) {
                // The offset skips the opener itself, so "<!---->" ends at the "-->" that starts
                // at index 4.
                if (!skipPast("-->", 4)) return layout;
            } else if (startsWith("<![CDATA[")) {
                if (!skipPast("]]>", 9)) return layout;
            } else if (startsWith("<?")) {
                if (!skipPast("?>", 2)) return layout;
            } else if (startsWith("<!")) {
                if (!skipDeclaration()) return layout;
            } else if (startsWith("</")) {
                if (!skipTag()) return layout;
                // A closing tag with nothing open makes the text ill-formed, so scanning stops
                // with ok false.
                if (--depth < 0) return layout;
                // The end tag has brought depth back to where the unit opened. For example, a unit
                // opened at depth 2 raises depth to 3, and its end tag lowers it to 2 again.
                if (depth == unitDepth) {
                    layout.units.push_back({unitStart, m_pos});
                    unitDepth = -1;
                }
                // Because a second root is refused, this end tag can only be the root's.
                if (depth == 0) layout.root.end = m_pos;
            } else {
                // The test is made only outside a unit, so a nested trans-unit stays inside the
                // outer unit's span.
                const bool unit = unitDepth < 0 && isTransUnit(start + 1);
                bool empty = false;
                if (!skipTag(&empty)) return layout;
                if (depth == 0) {
                    if (rootSeen) return layout;  // a second root element
                    rootSeen = true;
                    layout.root = {start, m_pos};
                }
                // A self-closing element leaves depth unchanged, and a self-closing unit is a
                // complete span by itself.
                if (empty) {
                    if (unit) layout.units.push_back({start, m_pos});
                } else {
                    if (unit) {
                        unitStart = start;
                        unitDepth = depth;
                    }
                    ++depth;
                }
            }
        }
        // Well-formed here means a root was seen and every element was closed.
        layout.ok = rootSeen && depth == 0;
        return layout;
    }

private:
    bool startsWith(const char* s) const {
        const size_t n = std::strlen(s);
        // The length check runs first so memcmp never reads past m_end.
        return m_end - m_pos >= qsizetype(n) && std::memcmp(m_p + m_pos, s, n) == 0;
    }

    bool skipPast(const char* terminator, qsizetype from) {
        const size_t n = std::strlen(terminator);
        for (qsizetype i = m_pos + from; i + qsizetype(n) <= m_end; ++i) {
            // memchr jumps to the next possible first byte; on a mismatch, ++i resumes just after
            // it.
            const char* hit = static_cast<const char*>(std::memchr(m_p + i, terminator[0], size_t(m_end - i)));
            if (!hit) return false;
            i = hit - m_p;
            if (i + qsizetype(n) <= m_end && std::memcmp(m_p + i, terminator, n) == 0) {
                m_pos = i + qsizetype(n);
                return true;
            }
        }
        return false;
    }

    // <!DOCTYPE …> with an optional internal subset in brackets.
    bool skipDeclaration() {
        int bracket = 0;
        char quote = 0;
        // Starts after "<!". The bracket count keeps a '>' inside the internal subset, such as an
        // ENTITY's, from ending the declaration.
        for (qsizetype i = m_pos + 2; i < m_end; ++i) {
            const char c = m_p[i];
            // Inside quotes, every byte is ignored until the same quote character comes back.
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '[') {
                ++bracket;
            } else if (c == ']') {
                --bracket;
            } else if (c == '>' && bracket <= 0) {
                m_pos = i + 1;
                return true;
            }
        }
        return false;
    }

    // A start or end tag; quoted attribute values may hold '>'.
    bool skipTag(bool* empty = nullptr) {
        char quote = 0;
        for (qsizetype i = m_pos + 1; i < m_end; ++i) {
            const char c = m_p[i];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '<') {
                // An unquoted '<' means this tag never closed, so the scan fails rather than
                // swallow the next tag.
                return false;
            } else if (c == '>') {
                // Self-closing when the byte before '>' is '/', as in "<x/>".
                if (empty) *empty = m_p[i - 1] == '/';
                m_pos = i + 1;
                return true;
            }
        }
        return false;
    }

    // True when the tag name at i has the local name "trans-unit".
    bool isTransUnit(qsizetype i) const {
        qsizetype nameEnd = i;
        while (nameEnd < m_end && !std::strchr(" \t\r\n/>", m_p[nameEnd])) ++nameEnd;
        qsizetype local = i;
        // Only the first colon separates the prefix, so "x:trans-unit" matches and "trans-units"
        // does not.
        for (qsizetype k = i; k < nameEnd; ++k)
            if (m_p[k] == ':') {
                local = k + 1;
                break;
            }
        static constexpr char kName[] = "trans-unit";
        // sizeof minus one leaves out the terminating NUL, and the lengths must match exactly.
        return nameEnd - local == qsizetype(sizeof kName - 1) && std::memcmp(m_p + local, kName, sizeof kName - 1) == 0;
    }

    const char* m_p;
    qsizetype m_pos;
    qsizetype m_end;
};

}  // namespace

Layout scanLayout(const QByteArray& text, qsizetype begin) { return Scanner(text, begin).run(); }

}  // namespace lumo::xliff_layout

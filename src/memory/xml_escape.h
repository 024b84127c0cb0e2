#pragma once
// Escaping for the hand-written exchange files (TMX, TBX). Header-only, shared
// with the glossary library.

#include <QString>

namespace lumo {

// Text or attribute value for XML: "&", "<", ">" and the quotation mark become
// entities; a carriage return becomes "&#13;" so a parser's line-end folding
// cannot turn it into a line feed; control characters that XML 1.0 cannot
// carry at all become U+FFFD, so the file always parses again.
inline QString escapeXml(const QString& text) {
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
            case u'&': out += QStringLiteral("&amp;"); break;
            case u'<': out += QStringLiteral("&lt;"); break;
            case u'>': out += QStringLiteral("&gt;"); break;
            case u'"': out += QStringLiteral("&quot;"); break;
            case u'\r': out += QStringLiteral("&#13;"); break;
            case u'\t': case u'\n': out += c; break;
            default:
                out += (c.unicode() < 0x20 || c.unicode() == 0xFFFE || c.unicode() == 0xFFFF) ? QChar(0xFFFD) : c;
        }
    }
    return out;
}

}  // namespace lumo

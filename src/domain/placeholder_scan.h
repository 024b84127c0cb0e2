#pragma once
// Finding placeholders in text, for the two readers of the placeholder form:
// the editor's codec ("[[n]]", "[[/n]]") and the memory's tagged text, which
// also writes a tag that stands alone as "[[n/]]".

#include <QString>
#include <QStringView>
#include <optional>

namespace lumo {

struct Placeholder {
    enum class Form { opening, closing, standalone };
    qsizetype start = 0;
    qsizetype end = 0;  // one past the last "]"
    Form form = Form::opening;
    QStringView digits;  // ASCII digits only, at least one
};

// The leftmost placeholder at or after from: "[[" then an optional "/", one
// or more ASCII digits, then "]]"; with withStandalone, "[[" digits "/]]"
// too. Digits of other scripts make no placeholder.
inline std::optional<Placeholder> nextPlaceholder(const QString& text, qsizetype from, bool withStandalone = false) {
    const auto isAsciiDigit = [](QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; };
    const qsizetype n = text.size();
    for (qsizetype i = text.indexOf(QLatin1String("[["), from); i >= 0; i = text.indexOf(QLatin1String("[["), i + 1)) {
        qsizetype p = i + 2;
        Placeholder::Form form = Placeholder::Form::opening;
        if (p < n && text[p] == u'/') {
            form = Placeholder::Form::closing;
            ++p;
        }
        const qsizetype digitsStart = p;
        while (p < n && isAsciiDigit(text[p])) ++p;
        if (p == digitsStart) continue;
        const QStringView digits = QStringView(text).mid(digitsStart, p - digitsStart);
        if (withStandalone && form == Placeholder::Form::opening && p < n && text[p] == u'/') {
            if (p + 2 < n && text[p + 1] == u']' && text[p + 2] == u']')
                return Placeholder{i, p + 3, Placeholder::Form::standalone, digits};
            continue;
        }
        if (p + 1 < n && text[p] == u']' && text[p + 1] == u']') return Placeholder{i, p + 2, form, digits};
    }
    return std::nullopt;
}

}  // namespace lumo

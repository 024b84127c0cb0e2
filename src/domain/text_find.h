#pragma once
// Finding and replacing words in segment texts as a translator searches them.
// Texts are searched in placeholder form ("[[1]]Save[[/1]]"), but a
// placeholder is never part of what a pattern matches: the pattern sees the
// text with the placeholders left out, so "choose Save" finds
// "choose [[2]]Save[[/2]]", and "1" never finds a tag's number.
//
// The Persian-aware mode (on by default) finds a word however it was typed:
// Arabic Yeh and Kaf equal the Persian letters, Persian and Arabic-Indic
// digits equal ASCII ones, diacritics and tatweel are ignored, and between
// two Persian letters a blank, a zero-width non-joiner or nothing are alike
// (میشود, می‌شود and می شود find one another). All offsets are UTF-16 code
// units of the text as given.

#include <QRegularExpression>
#include <QString>
#include <optional>
#include <vector>

namespace lumo {

struct FindOptions {
    bool matchCase = false;
    bool wholeWord = false;
    bool regex = false;
    bool persianAware = true;
    bool operator==(const FindOptions&) const = default;
};

struct TextHit {
    qsizetype start = 0;
    qsizetype length = 0;
    bool operator==(const TextHit&) const = default;
};

class TextFinder {
public:
    // An empty pattern finds nothing; a regular expression that does not
    // compile makes error() say why, in the translator's words.
    TextFinder(const QString& pattern, FindOptions options);

    const std::optional<QString>& error() const { return m_error; }
    bool finds() const { return !m_error && m_regex.isValid() && !m_empty; }

    // Every hit, leftmost first, none overlapping another.
    std::vector<TextHit> find(const QString& text) const;
    bool matches(const QString& text) const { return !find(text).empty(); }
    // The text with every hit replaced by the replacement; with a regular
    // expression, $n and \n (n from 0 to 99) stand for the text group n
    // matched and $$ for a dollar. The number of hits replaced.
    QString replaceAll(const QString& text, const QString& replacement, int& replaced) const;
    // The replacement one hit of the text takes (the groups filled in).
    QString replacementFor(const QString& text, const TextHit& hit, const QString& replacement) const;

private:
    struct Match {
        TextHit hit;
        std::vector<TextHit> groups;  // group 0 first; a group that took part in no match is empty
    };
    std::vector<Match> matchesIn(const QString& text) const;
    QString expand(const QString& text, const Match& match, const QString& replacement) const;

    FindOptions m_options;
    QRegularExpression m_regex;
    std::optional<QString> m_error;
    bool m_empty = false;
};

}  // namespace lumo

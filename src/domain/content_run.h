#pragma once
// Content runs: the source and target of a segment are lists of runs, so inline
// tags of the source file survive translation. Runs are immutable and shared
// by pointer; an InlineRun's identity (its address) is what the placeholder
// codec numbers, so two tags with the same name and attributes stay distinct.

#include <QString>
#include <memory>
#include <vector>

namespace lumo {

class ContentRun;
using RunPtr = std::shared_ptr<const ContentRun>;
using RunList = std::vector<RunPtr>;

// One attribute of an inline tag; a tag keeps them in document order.
struct Attribute {
    QString name;
    QString value;
    bool operator==(const Attribute&) const = default;
};
using AttributeList = std::vector<Attribute>;

class ContentRun {
public:
    enum class Kind { textRun, inlineRun };
    virtual ~ContentRun() = default;
    virtual Kind kind() const = 0;
    // The text the run shows: a text run's text, or a tag's children joined.
    virtual QString plainText() const = 0;
    virtual QString toString() const = 0;
    bool isText() const { return kind() == Kind::textRun; }
    bool isInline() const { return kind() == Kind::inlineRun; }
};

class TextRun final : public ContentRun {
public:
    explicit TextRun(QString text) : m_text(std::move(text)) {}
    Kind kind() const override { return Kind::textRun; }
    const QString& text() const { return m_text; }
    QString plainText() const override { return m_text; }
    QString toString() const override;
    bool operator==(const TextRun& other) const { return m_text == other.m_text; }

private:
    QString m_text;
};

class InlineRun final : public ContentRun {
public:
    InlineRun(QString tag, AttributeList attributes, RunList children = {}, bool selfClosing = false)
        : m_tag(std::move(tag)),
          m_attributes(std::move(attributes)),
          m_children(std::move(children)),
          m_selfClosing(selfClosing) {}
    Kind kind() const override { return Kind::inlineRun; }
    const QString& tag() const { return m_tag; }
    const AttributeList& attributes() const { return m_attributes; }
    // Value of the attribute with this exact name, or a null QString.
    QString attribute(const QString& name) const;
    const RunList& children() const { return m_children; }
    bool selfClosing() const { return m_selfClosing; }
    QString plainText() const override;
    QString toString() const override;

private:
    QString m_tag;
    AttributeList m_attributes;
    RunList m_children;
    bool m_selfClosing;
};

RunPtr makeText(QString text);
RunPtr makeInline(QString tag, AttributeList attributes, RunList children = {}, bool selfClosing = false);

// Concatenated plain text of a run list.
QString plainText(const RunList& runs);
// True when the runs hold an inline tag or any text that is not white space.
bool hasContent(const RunList& runs);
// True when one of the runs itself (not a nested one) is an inline tag.
bool hasTopLevelTag(const RunList& runs);
// True when both lists hold the same texts and tags (names, attributes,
// children and form), run by run; the runs need not be the same objects.
bool sameRuns(const RunList& a, const RunList& b);

}  // namespace lumo

#pragma once
// Runs built from text and tags met in reading order, for the readers of the
// placeholder forms: text goes into the innermost open tag, neighbouring texts
// merge into one run and empty text adds none, and a closed tag becomes a
// fresh copy of its codec's tag around what was met since it opened.

#include "domain/content_run.h"

#include <QStringView>
#include <memory>
#include <vector>

namespace lumo {

class RunBuilder {
public:
    RunBuilder() : m_stack(1) {}

    void text(QStringView text);
    // A fresh self-closing copy of the tag.
    void standalone(const InlineRun& tag);
    void open(qint64 number, std::shared_ptr<const InlineRun> tag);
    // The number of the innermost open tag, 0 when none is open.
    qint64 innermost() const { return m_stack.back().number; }
    // Closes the innermost open tag; one must be open.
    void close();
    // The runs read; every tag must be closed.
    RunList finish() { return std::move(m_stack.front().runs); }

private:
    struct Frame {
        qint64 number = 0;
        std::shared_ptr<const InlineRun> tag;  // null for the top level
        RunList runs;
    };
    std::vector<Frame> m_stack;
};

}  // namespace lumo

#include "domain/run_builder.h"

namespace lumo {

void RunBuilder::text(QStringView text) {
    if (text.isEmpty()) return;
    RunList& runs = m_stack.back().runs;
    if (!runs.empty() && runs.back()->isText()) {
        const auto& last = static_cast<const TextRun&>(*runs.back());
        runs.back() = makeText(last.text() + text);
    } else {
        runs.push_back(makeText(text.toString()));
    }
}

void RunBuilder::standalone(const InlineRun& tag) {
    m_stack.back().runs.push_back(makeInline(tag.tag(), tag.attributes(), {}, true));
}

void RunBuilder::open(qint64 number, std::shared_ptr<const InlineRun> tag) {
    m_stack.push_back(Frame{number, std::move(tag), {}});
}

void RunBuilder::close() {
    Frame frame = std::move(m_stack.back());
    m_stack.pop_back();
    m_stack.back().runs.push_back(makeInline(frame.tag->tag(), frame.tag->attributes(), std::move(frame.runs), false));
}

}  // namespace lumo

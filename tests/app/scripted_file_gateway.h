#pragma once
// A file gateway whose dialogs are answered by the test: each ask takes the
// next queued answer (an empty path, or no answer left, means the user
// cancelled) and records what was asked.

#include "app/file_gateway.h"

#include <deque>

namespace lumo::test {

struct DialogAsk {
    QString kind;  // "open" or "save"
    QString labelOrName;
    QString label;
    QStringList extensions;
};

class ScriptedFileGateway final : public FileGateway {
public:
    std::deque<QString> answers;
    std::vector<DialogAsk> asked;

protected:
    std::optional<QString> askOpenPath(const QString& label, const QStringList& extensions) override {
        asked.push_back({QStringLiteral("open"), label, label, extensions});
        return next();
    }
    std::optional<QString> askSavePath(const QString& suggestedName, const QString& label,
                                       const QStringList& extensions) override {
        asked.push_back({QStringLiteral("save"), suggestedName, label, extensions});
        return next();
    }

private:
    std::optional<QString> next() {
        if (answers.empty()) return std::nullopt;
        const QString answer = answers.front();
        answers.pop_front();
        if (answer.isEmpty()) return std::nullopt;
        return answer;
    }
};

}  // namespace lumo::test

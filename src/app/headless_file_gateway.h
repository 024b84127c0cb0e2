#pragma once
// A file gateway for running editor commands without a window: every save
// dialog is answered with one chosen path, every open dialog with one chosen
// file (or cancelled when none was given).

#include "app/file_gateway.h"

namespace lumo {

class HeadlessFileGateway final : public FileGateway {
public:
    explicit HeadlessFileGateway(std::optional<QString> savePath = std::nullopt,
                                 std::optional<QString> openPath = std::nullopt)
        : m_savePath(std::move(savePath)), m_openPath(std::move(openPath)) {}

protected:
    std::optional<QString> askOpenPath(const QString&, const QStringList&) override { return m_openPath; }
    std::optional<QString> askSavePath(const QString&, const QString&, const QStringList&) override {
        return m_savePath;
    }

private:
    std::optional<QString> m_savePath;
    std::optional<QString> m_openPath;
};

}  // namespace lumo

#pragma once
// The desktop file gateway: the platform's own open and save dialogs.

#include "app/file_gateway.h"

#include <memory>

namespace lumo {

class IoFileGateway final : public FileGateway {
protected:
    std::optional<QString> askOpenPath(const QString& label, const QStringList& extensions) override;
    std::optional<QString> askSavePath(const QString& suggestedName, const QString& label,
                                       const QStringList& extensions) override;
};

// The gateway the editor page hands its controller.
std::unique_ptr<FileGateway> createFileGateway();

}  // namespace lumo

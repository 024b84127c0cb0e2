// The one list of the window's dialogs. Each dialog adds its factory here.

#include "ui/dialog_launcher.h"
#include "ui/editor_page.h"
#include "ui/page_dialogs.h"

#include <QMessageBox>

namespace lumo {

void registerDialogs(DialogLauncher& launcher) {
    launcher.add(QStringLiteral("leave-guard"), [](EditorPage& page, const QString&) -> QDialog* {
        return createLeaveGuard(&page, page.exportFormat());
    });
    launcher.add(QStringLiteral("delete-project"), [](EditorPage& page, const QString&) -> QDialog* {
        const auto& projects = page.controller().recentProjects();
        const QString name = page.controller().project()  ? page.controller().project()->name
                             : projects.empty()            ? QString()
                                                           : projects.front().name;
        return createDeleteConfirmation(&page, name);
    });
    launcher.add(QStringLiteral("ocr-offer"), [](EditorPage& page, const QString&) -> QDialog* {
        return page.createOcrOffer();
    });
}

}  // namespace lumo

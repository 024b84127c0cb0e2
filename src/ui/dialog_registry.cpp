// The one list of the window's dialogs. Each dialog adds its factory here.

#include "ui/dialog_launcher.h"
#include "ui/editor_page.h"
#include "ui/page_dialogs.h"
#include "ui/quality_views.h"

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
    // The dialog checks the document again before it shows the findings.
    launcher.add(QStringLiteral("qa"), [](EditorPage& page, const QString&) -> QDialog* {
        if (!page.controller().document()) return nullptr;
        page.commitFirst();
        page.controller().runQa();
        return new QaDialog(page);
    });
    launcher.add(QStringLiteral("ocr-offer"), [](EditorPage& page, const QString&) -> QDialog* {
        return page.createOcrOffer();
    });
}

}  // namespace lumo

// The one list of the window's dialogs. Each dialog adds its factory here.

#include "ui/dialogs/account_dialog.h"
#include "ui/dialogs/conflict_dialog.h"
#include "ui/shell/dialog_launcher.h"
#include "ui/shell/editor_page.h"
#include "ui/dialogs/glossary_dialog.h"
#include "ui/dialogs/new_project_wizard.h"
#include "ui/shell/page_dialogs.h"
#include "ui/document/quality_views.h"
#include "ui/dialogs/quick_term_dialog.h"
#include "ui/dialogs/settings_dialog.h"

#include <QMessageBox>

namespace lumo {

namespace {

// The address the verification panel shows when the screenshot mode opens it
// without a sign-up behind it.
const QString kExampleAddress = QStringLiteral("translator@example.com");

}  // namespace

void registerDialogs(DialogLauncher& launcher) {
    // "wizard", "wizard:2", "wizard:3": the step shown first.
    launcher.add(QStringLiteral("wizard"), [](EditorPage& page, const QString& step) -> QDialog* {
        const int shown = step.isEmpty() ? 1 : step.toInt();
        if (shown < 1 || shown > 3) return nullptr;
        return new NewProjectWizard(page, shown - 1);
    });
    launcher.add(QStringLiteral("glossary"),
                 [](EditorPage& page, const QString&) -> QDialog* { return new GlossaryDialog(page); });
    // "quick-term:TEXT": the text picked in the source.
    launcher.add(QStringLiteral("quick-term"),
                 [](EditorPage& page, const QString& text) -> QDialog* { return new QuickTermDialog(page, text); });
    // "settings:SECTION" (general, editor, filters, ocr, ai, sync, about).
    launcher.add(QStringLiteral("settings"), [](EditorPage& page, const QString& name) -> QDialog* {
        const std::optional<SettingsSection> section =
            name.isEmpty() ? std::optional(SettingsSection::general) : settingsSectionNamed(name);
        if (!section) return nullptr;
        auto* dialog = new SettingsDialog(page, *section);
        QObject::connect(dialog, &SettingsDialog::saved, &page, &EditorPage::reloadSettings);
        return dialog;
    });
    // "account", "account:signup", "account:verify".
    launcher.add(QStringLiteral("account"), [](EditorPage& page, const QString& view) -> QDialog* {
        if (!view.isEmpty() && view != u"signup" && view != u"verify") return nullptr;
        auto* dialog = new AccountDialog(page, view.isEmpty() ? AccountDialog::Mode::login : AccountDialog::Mode::signup);
        if (view == u"verify") dialog->showVerification(kExampleAddress);
        return dialog;
    });
    launcher.add(QStringLiteral("conflicts"),
                 [](EditorPage& page, const QString&) -> QDialog* { return new ConflictDialog(page); });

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

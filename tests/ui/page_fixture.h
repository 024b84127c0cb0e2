#pragma once
// The editor page over real stores in a temporary data folder, with the
// scripted file gateway and a manual clock, shown offscreen at a given width.
// Modal dialogs are answered by a callback once they are on screen.

#include "app/scripted_file_gateway.h"
#include "domain/messages.h"
#include "async/await_task.h"
#include "domain/file_io.h"
#include "memory/translation_memory.h"
#include "projects/project_store.h"
#include "terminology/terminology_store.h"
#include "ui/shell/editor_page.h"
#include "ui/sample_documents.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace lumo::test {

struct PageFixture {
    QTemporaryDir dir;
    QString data = dir.filePath("data");
    std::unique_ptr<ProjectStore> projects = createProjectStore(data);
    std::unique_ptr<TranslationMemory> memory = createTranslationMemory(data);
    std::unique_ptr<TerminologyStore> terms = createTerminologyStore(data);
    ManualClock clock;
    ScriptedFileGateway* gateway = nullptr;
    std::unique_ptr<EditorPage> page;

    explicit PageFixture(int width = 1440, int height = 900) {
        auto owned = std::make_unique<ScriptedFileGateway>();
        gateway = owned.get();
        page = std::make_unique<EditorPage>(PageStores{*memory, *projects, *terms}, data, std::move(owned), clock);
        page->resize(width, height);
        page->show();
        page->activateWindow();
        // Shortcuts serve the active window only.
        EXPECT_TRUE(QTest::qWaitForWindowActive(page.get()));
    }
    ~PageFixture() { page.reset(); }

    EditorController& controller() { return page->controller(); }

    QString write(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        writeFileFlushed(path, bytes);
        return path;
    }

    // Opens the three-unit document as a new project.
    void openDocument() {
        awaitTask(page->importPath(write("three.xlf", kThreeUnits)));
        ASSERT_NE(controller().document(), nullptr);
    }

    // Edits a target so that an export is pending.
    void editTarget(int index, const QString& text) {
        const Segment& s = controller().document()->segments()[size_t(index)];
        ASSERT_EQ(controller().updateTarget(s, text), std::nullopt);
    }
};

// Once a modal dialog is on screen, hands it to `answer` (which must close it).
inline void answerNextDialog(std::function<void(QDialog&)> answer) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, answer] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        answer(*dialog);
    });
    timer->start();
}

// The dialog's button with this text, clicked.
inline void clickButton(QDialog& dialog, const QString& text) {
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        if (button->text() == text) {
            button->click();
            return;
        }
    ADD_FAILURE() << "no button " << text.toStdString();
    dialog.reject();
}

}  // namespace lumo::test

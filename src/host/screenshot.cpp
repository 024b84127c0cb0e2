#include "host/screenshot.h"

#include "host/host_window.h"
#include "ui/theme/design_tokens.h"
#include "ui/shell/editor_page.h"

#include <QApplication>
#include <QDialog>
#include <QPainter>
#include <QTimer>
#include <qcoro/qcorotimer.h>
#include <iostream>

namespace lumo {

namespace {

// The controller's debounced memory lookup runs 180 ms after the active
// segment changes; a little more covers it.
constexpr int kLookupSettleMs = 250;

QCoro::Task<> pause(int ms) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

QCoro::Task<> untilIdle(EditorController& controller) {
    do {
        auto wait = pause(kLookupSettleMs);
        co_await std::move(wait);
    } while (controller.busy() || controller.tmSearching());
}

void fail(const QString& line) { std::cerr << line.toStdString() << std::endl; }

DocumentView viewNamed(const QString& name) {
    if (name == u"preview") return DocumentView::preview;
    if (name == u"quality") return DocumentView::quality;
    return DocumentView::editor;
}

}  // namespace

QCoro::Task<int> takeScreenshot(const HostOptions& options, EditorPage& page, HostWindow& window) {
    EditorController& controller = page.controller();
    window.resize(options.size);
    window.show();
    if (options.demo) {
        controller.openDemo();
    } else if (options.file || !options.projectIds.isEmpty()) {
        auto open = page.openInitial(options.file ? std::optional<QString>(*options.file) : std::nullopt,
                                     options.projectIds.isEmpty() ? std::nullopt
                                                                  : std::optional<QString>(options.projectIds.first()));
        co_await std::move(open);
        if (!controller.document() && !controller.isPending()) {
            fail(controller.error().value_or(QStringLiteral("cannot open ") +
                                             options.file.value_or(options.projectIds.value(0))));
            co_return 2;
        }
    }
    auto idle = untilIdle(controller);
    co_await std::move(idle);
    if (options.select && controller.document()) {
        const auto& segments = controller.document()->segments();
        if (*options.select > int(segments.size())) {
            fail(QStringLiteral("--select %1: the document has %2 segments").arg(*options.select).arg(segments.size()));
            co_return 2;
        }
        controller.setActiveSegment(&segments[size_t(*options.select - 1)]);
        auto settle = untilIdle(controller);
        co_await std::move(settle);
    }
    if (options.ai) {
        // The page's own command: the service set up from the settings, then
        // asked; a refusal shows as the page's notice.
        auto suggest = page.aiSuggestion();
        co_await std::move(suggest);
    }
    if (options.view) page.setView(viewNamed(*options.view));
    QDialog* dialog = nullptr;
    if (options.dialog) {
        dialog = page.dialogs().create(*options.dialog);
        if (!dialog) {
            fail(QStringLiteral("unknown dialog: ") + *options.dialog + QStringLiteral(" (known: ") +
                 page.dialogs().names().join(QStringLiteral(", ")) + u')');
            co_return 2;
        }
        dialog->show();
    }
    auto settle = pause(50);
    co_await std::move(settle);

    QPixmap picture = window.grab();
    if (dialog) {
        // The dialog over a dimmed window, centred as the desktop would place it.
        QPainter painter(&picture);
        painter.fillRect(QRect(QPoint(0, 0), picture.deviceIndependentSize().toSize()), Tokens::scrim());
        const QPixmap shown = dialog->grab();
        const QSize size = shown.deviceIndependentSize().toSize();
        const QPoint at((window.width() - size.width()) / 2, (window.height() - size.height()) / 2);
        painter.setPen(Tokens::colors().line);
        painter.drawRect(QRect(at, size).adjusted(-1, -1, 0, 0));
        painter.drawPixmap(at, shown);
        painter.end();
        dialog->deleteLater();
    }
    if (!picture.save(*options.screenshot, "PNG")) {
        fail(QStringLiteral("cannot write ") + *options.screenshot);
        co_return 2;
    }
    co_return 0;
}

}  // namespace lumo

/*
 * Turns the gateway's open and save questions into the platform's file dialogs. Each dialog has no
 * parent and no title, and uses a filter built from a label and its extensions. An empty path
 * means cancelled and becomes nullopt.
 */
#include "ui/shell/io_file_gateway.h"

#include <QFileDialog>

namespace lumo {

namespace {

// "XLIFF (*.xliff *.xlf *.sdlxliff)"
QString filterOf(const QString& label, const QStringList& extensions) {
    QStringList patterns;
    // Extensions come without a dot: "XLIFF" with {"xlf", "xliff"} gives "XLIFF (*.xlf *.xliff)".
    for (const QString& extension : extensions) patterns << QStringLiteral("*.") + extension;
    return label + QStringLiteral(" (") + patterns.join(u' ') + u')';
}

std::optional<QString> chosen(const QString& path) {
    if (path.isEmpty()) return std::nullopt;  // cancelled
    return path;
}

}  // namespace

std::optional<QString> IoFileGateway::askOpenPath(const QString& label, const QStringList& extensions) {
    return chosen(QFileDialog::getOpenFileName(nullptr, QString(), QString(), filterOf(label, extensions)));
}

std::optional<QString> IoFileGateway::askSavePath(const QString& suggestedName, const QString& label,
                                                  const QStringList& extensions) {
    return chosen(QFileDialog::getSaveFileName(nullptr, QString(), suggestedName, filterOf(label, extensions)));
}

std::unique_ptr<FileGateway> createFileGateway() { return std::make_unique<IoFileGateway>(); }

}  // namespace lumo

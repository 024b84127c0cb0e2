#pragma once
// Scans for the tests: lines of text drawn into an image, written as PDF
// pages that hold only that image (no text layer), like a scanner's output.

#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QStringList>

// One page per entry; each page shows its lines in the given font, black on
// white, at 300 dpi on a page of widthInches x heightInches.
inline QByteArray makeScanPdf(const QList<QStringList>& pages, const QString& family = QStringLiteral("DejaVu Sans"),
                              double widthInches = 5, double heightInches = 1.6) {
    constexpr int kDpi = 300;
    const int width = int(widthInches * kDpi), height = int(heightInches * kDpi);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(kDpi);
    writer.setPageSize(QPageSize(QSizeF(widthInches, heightInches), QPageSize::Inch));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter pdf(&writer);
    for (qsizetype p = 0; p < pages.size(); ++p) {
        if (p > 0) writer.newPage();
        QImage scan(width, height, QImage::Format_RGB32);
        scan.fill(Qt::white);
        QPainter painter(&scan);
        QFont font(family);
        font.setPixelSize(60);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(scan.rect().adjusted(60, 60, -60, -60), Qt::AlignLeft | Qt::AlignTop,
                         pages[p].join(u'\n'));
        painter.end();
        pdf.drawImage(QRect(0, 0, width, height), scan);
    }
    pdf.end();
    return bytes;
}

#include "ui/theme/icons.h"

#include "ui/theme/design_tokens.h"

#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

namespace lumo {

namespace {

// 24 × 24 outlines drawn with a 2-pixel round stroke.
const char* iconBody(IconName name) {
    switch (name) {
        case IconName::folder: return R"(<path d="M3 6h6l2 2h10v11H3z"/>)";
        case IconName::memory:
            return R"(<rect x="6" y="6" width="12" height="12" rx="1"/><path d="M9 2v4M15 2v4M9 18v4M15 18v4M2 9h4M2 15h4M18 9h4M18 15h4"/>)";
        case IconName::book:
            return R"(<path d="M4 4h6a2 2 0 0 1 2 2v14a2 2 0 0 0-2-2H4z"/><path d="M20 4h-6a2 2 0 0 0-2 2v14a2 2 0 0 1 2-2h6z"/>)";
        case IconName::gear:
            // A cog of eight teeth around its hub: rays alone read as the theme button's sun.
            return R"(<circle cx="12" cy="12" r="3"/><path d="M19.4 10.4L22.1 10.7L22.1 13.3L19.4 13.6L18.4 16.1L20.1 18.3L18.3 20.1L16.1 18.4L13.6 19.4L13.3 22.1L10.7 22.1L10.4 19.4L7.9 18.4L5.7 20.1L3.9 18.3L5.6 16.1L4.6 13.6L1.9 13.3L1.9 10.7L4.6 10.4L5.6 7.9L3.9 5.7L5.7 3.9L7.9 5.6L10.4 4.6L10.7 1.9L13.3 1.9L13.6 4.6L16.1 5.6L18.3 3.9L20.1 5.7L18.4 7.9z"/>)";
        case IconName::addFile: return R"(<path d="M14 3H6v18h12V7z"/><path d="M14 3v4h4M12 11v6M9 14h6"/>)";
        case IconName::openFolder: return R"(<path d="M3 19V5h6l2 2h8v3"/><path d="M3 19l3-8h16l-3 8z"/>)";
        case IconName::save: return R"(<path d="M5 3h11l3 3v15H5z"/><path d="M8 3v5h7V3M8 21v-7h8v7"/>)";
        case IconName::sparkle: return R"(<path d="M11 3l2 6 6 2-6 2-2 6-2-6-6-2 6-2z"/><path d="M19 2v4M17 4h4"/>)";
        case IconName::twoArrows: return R"(<path d="M4 8h15l-4-4M20 16H5l4 4"/>)";
        case IconName::download: return R"(<path d="M12 4v11M7 10l5 5 5-5M5 20h14"/>)";
        case IconName::share:
            return R"(<circle cx="6" cy="12" r="2.5"/><circle cx="18" cy="6" r="2.5"/><circle cx="18" cy="18" r="2.5"/><path d="M8.2 10.8l7.6-3.6M8.2 13.2l7.6 3.6"/>)";
        case IconName::pencil: return R"(<path d="M4 20l1-4L16 5l3 3L8 19z"/><path d="M14 7l3 3"/>)";
        case IconName::eye: return R"(<path d="M2 12s4-7 10-7 10 7 10 7-4 7-10 7S2 12 2 12z"/><circle cx="12" cy="12" r="3"/>)";
        case IconName::checklist: return R"(<path d="M3 6l2 2 3-3M3 14l2 2 3-3M11 7h10M11 15h10"/>)";
        case IconName::cloudSync:
            return R"(<path d="M7 18h10a4 4 0 0 0 .5-8A6 6 0 0 0 6 9.5 4.3 4.3 0 0 0 7 18z"/><path d="M9.5 13.5l2.5-2.5 2.5 2.5M12 11v5"/>)";
        case IconName::person: return R"(<circle cx="12" cy="8" r="4"/><path d="M4 21c0-4 4-6 8-6s8 2 8 6"/>)";
        case IconName::sun:
            return R"(<circle cx="12" cy="12" r="4"/><path d="M12 2v2M12 20v2M2 12h2M20 12h2M4.9 4.9l1.4 1.4M17.7 17.7l1.4 1.4M4.9 19.1l1.4-1.4M17.7 6.3l1.4-1.4"/>)";
        case IconName::moon: return R"(<path d="M20 14.5A8 8 0 0 1 9.5 4 8 8 0 1 0 20 14.5z"/>)";
        case IconName::menu: return R"(<path d="M4 6h16M4 12h16M4 18h16"/>)";
        case IconName::close: return R"(<path d="M6 6l12 12M18 6L6 18"/>)";
        case IconName::error: return R"(<circle cx="12" cy="12" r="9"/><path d="M12 7v6M12 16.5v.5"/>)";
        case IconName::trash: return R"(<path d="M4 7h16M9 7V4h6v3M6 7l1 13h10l1-13"/>)";
        case IconName::upload: return R"(<path d="M12 16V5M7 10l5-5 5 5M5 20h14"/>)";
        case IconName::arrow: return R"(<path d="M19 12H5M10 7l-5 5 5 5"/>)";
        case IconName::undo: return R"(<path d="M9 14L4 9l5-5"/><path d="M4 9h10a6 6 0 0 1 0 12h-3"/>)";
        case IconName::redo: return R"(<path d="M15 14l5-5-5-5"/><path d="M20 9H10a6 6 0 0 0 0 12h3"/>)";
        case IconName::search: return R"(<circle cx="11" cy="11" r="7"/><path d="M20 20l-4-4"/>)";
        case IconName::copy:
            return R"(<rect x="9" y="9" width="11" height="11" rx="2"/><path d="M15 9V5a1 1 0 0 0-1-1H5a1 1 0 0 0-1 1v9a1 1 0 0 0 1 1h4"/>)";
    }
    return "";
}

QPixmap render(const QByteArray& svg, QSize logical, qreal dpr) {
    QSvgRenderer renderer(svg);
    QPixmap pixmap(logical * dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    pixmap.setDevicePixelRatio(dpr);
    return pixmap;
}

// Rendered pictures are kept by what they show, so a repaint or a refresh of
// the shell draws from the cache instead of parsing and rendering SVG again.
template <typename MakeSvg>
QPixmap cachedRender(const QString& what, QSize logical, qreal dpr, MakeSvg&& makeSvg) {
    const QString key = QStringLiteral("lumo:%1:%2x%3@%4").arg(what).arg(logical.width()).arg(logical.height()).arg(dpr);
    QPixmap pixmap;
    if (QPixmapCache::find(key, &pixmap)) return pixmap;
    pixmap = render(makeSvg(), logical, dpr);
    QPixmapCache::insert(key, pixmap);
    return pixmap;
}

QByteArray resourceBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

}  // namespace

QPixmap iconPixmap(IconName name, const QColor& color, int logicalSize, qreal devicePixelRatio) {
    const QString what = QStringLiteral("icon%1:%2").arg(int(name)).arg(color.name(QColor::HexArgb));
    return cachedRender(what, QSize(logicalSize, logicalSize), devicePixelRatio, [&]() -> QByteArray {
        return QByteArrayLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24" fill="none" stroke=")") +
               color.name().toLatin1() +
               QByteArrayLiteral(R"(" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round">)") +
               iconBody(name) + QByteArrayLiteral("</svg>");
    });
}

namespace {

// Draws the icon at whatever size and scale a widget asks for, so nothing is
// rendered that is never shown.
class LineIconEngine final : public QIconEngine {
public:
    LineIconEngine(IconName name, QColor color, QColor disabled)
        : m_name(name), m_color(std::move(color)), m_disabled(std::move(disabled)) {}
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, dpr));
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        const int side = qMin(size.width(), size.height());
        return iconPixmap(m_name, mode == QIcon::Disabled ? m_disabled : m_color, side, scale);
    }
    QIconEngine* clone() const override { return new LineIconEngine(m_name, m_color, m_disabled); }

private:
    IconName m_name;
    QColor m_color;
    QColor m_disabled;
};

}  // namespace

QIcon lumoIcon(IconName name, const QColor& color) {
    return QIcon(new LineIconEngine(name, color, Tokens::colors().textFaint));
}

QPixmap logoPixmap(int height, qreal devicePixelRatio) {
    const QString brand = Tokens::colors().brandDeep.name();
    return cachedRender(QStringLiteral("logo:") + brand, QSize(height * 200 / 64, height), devicePixelRatio, [&]() -> QByteArray {
        QByteArray svg = resourceBytes(QStringLiteral(":/assets/branding/logo.svg"));
        return svg.replace("#0E5A2B", brand.toLatin1());
    });
}

QPixmap squareLogoPixmap(int height, qreal devicePixelRatio) {
    return cachedRender(QStringLiteral("logo-square"), QSize(height, height), devicePixelRatio,
                        [] { return resourceBytes(QStringLiteral(":/assets/branding/logo-square.svg")); });
}

QIcon windowIcon() {
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) icon.addPixmap(squareLogoPixmap(size, 1.0));
    return icon;
}

}  // namespace lumo

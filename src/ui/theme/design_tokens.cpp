#include "ui/theme/design_tokens.h"

#include <cmath>

namespace lumo {

namespace {

QColor argb(QRgb value) { return QColor::fromRgba(value); }

}  // namespace

const std::array<PaletteRole, 20>& paletteRoles() {
    static const std::array<PaletteRole, 20> roles{{
        {"brand", &Palette::brand},
        {"brandSoft", &Palette::brandSoft},
        {"brandDeep", &Palette::brandDeep},
        {"onBrand", &Palette::onBrand},
        {"warning", &Palette::warning},
        {"danger", &Palette::danger},
        {"info", &Palette::info},
        {"success", &Palette::success},
        {"dangerSoft", &Palette::dangerSoft},
        {"warningSoft", &Palette::warningSoft},
        {"infoSoft", &Palette::infoSoft},
        {"successSoft", &Palette::successSoft},
        {"canvas", &Palette::canvas},
        {"surface", &Palette::surface},
        {"surfaceMuted", &Palette::surfaceMuted},
        {"line", &Palette::line},
        {"lineStrong", &Palette::lineStrong},
        {"text", &Palette::text},
        {"textMuted", &Palette::textMuted},
        {"textFaint", &Palette::textFaint},
    }};
    return roles;
}

const Palette& lightPalette() {
    static const Palette palette{
        argb(0xFF17803F), argb(0xFFE4F3E8), argb(0xFF0E5A2B), argb(0xFFFFFFFF), argb(0xFFB37500),
        argb(0xFFC62828), argb(0xFF2A5E9E), argb(0xFF2E7D32), argb(0xFFFDECEC), argb(0xFFFFF4DC),
        argb(0xFFE7EFFA), argb(0xFFE6F4E7), argb(0xFFF0F0F0), argb(0xFFFFFFFF), argb(0xFFF7F7F7),
        argb(0xFFDCDCDC), argb(0xFFC6C6C6), argb(0xFF1A1A1A), argb(0xFF5A5A5A), argb(0xFF8A8A8A),
    };
    return palette;
}

const Palette& darkPalette() {
    static const Palette palette{
        argb(0xFF5BC97C), argb(0xFF1B3325), argb(0xFF8BE3A4), argb(0xFF06210F), argb(0xFFE0A94A),
        argb(0xFFFF7B72), argb(0xFF8AB8E8), argb(0xFF6FD07A), argb(0xFF3A1E1C), argb(0xFF3A2E17),
        argb(0xFF1D2A3A), argb(0xFF1B2E1E), argb(0xFF121212), argb(0xFF1B1B1B), argb(0xFF202020),
        argb(0xFF2E2E2E), argb(0xFF3C3C3C), argb(0xFFECECEC), argb(0xFFA9A9A9), argb(0xFF7C7C7C),
    };
    return palette;
}

const Palette& paletteFor(Brightness brightness) {
    return brightness == Brightness::dark ? darkPalette() : lightPalette();
}

BadgeColors stateBadgeColors(SegmentState state) {
    const Palette& p = Tokens::colors();
    switch (state) {
        case SegmentState::draft: return {p.warning, p.warningSoft};
        case SegmentState::translated: return {p.brand, p.brandSoft};
        case SegmentState::reviewed: return {p.info, p.infoSoft};
        case SegmentState::approved: return {p.success, p.successSoft};
        case SegmentState::initial: break;
    }
    return {p.textFaint, p.surfaceMuted};
}

MatchBand matchBand(double score) {
    if (score >= 0.999) return MatchBand::exact;
    return std::lround(score * 100) >= 75 ? MatchBand::high : MatchBand::low;
}

BadgeColors matchBadgeColors(MatchBand band) {
    switch (band) {
        case MatchBand::exact: return {argb(0xFF2E7D32), argb(0xFFE6F4E7)};
        case MatchBand::high: return {argb(0xFF0F6B63), argb(0xFFE4F2EF)};
        case MatchBand::low: break;
    }
    return {argb(0xFFB37500), argb(0xFFFFF4DC)};
}

}  // namespace lumo

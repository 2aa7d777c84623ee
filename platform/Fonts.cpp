/*
 * Maps the family names the windows ask for to installed fonts through QFont::insertSubstitution,
 * and builds fonts sized in pixels.
 */
#include "platform/Fonts.h"

#include <cmath>

namespace platform {

void InstallFontSubstitutions() {
    QFont::insertSubstitution(kPGothic, QStringLiteral("IPAPGothic"));
    QFont::insertSubstitution(kGothic, QStringLiteral("IPAGothic"));
    QFont::insertSubstitution(kPMincho, QStringLiteral("IPAPMincho"));
    QFont::insertSubstitution(kMaruGothic, QStringLiteral("MotoyaLMaru"));
}

QFont MakeFont(const QString& family, double points, bool bold) {
    QFont font(family);
    // Converts points to pixels at 96 dpi, rounded and never below 1: 9 points gives 12 pixels.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(points * 96.0 / 72.0))));
    font.setBold(bold);
    return font;
}

QFont DefaultFont() { return MakeFont(kPGothic, 9); }

QColor SystemHighlightText() { return QColor(255, 255, 255); }
QColor SystemButtonFace() { return QColor(240, 240, 240); }

}  // namespace platform

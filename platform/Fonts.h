#pragma once
#include <QColor>
#include <QFont>
#include <QString>

namespace platform {

// Family names the windows ask for, as the target systems spell them.
inline const QString kPGothic = QStringLiteral("ＭＳ Ｐゴシック");
inline const QString kGothic = QStringLiteral("ＭＳ ゴシック");
inline const QString kPMincho = QStringLiteral("ＭＳ Ｐ明朝");
inline const QString kMaruGothic = QStringLiteral("HG丸ｺﾞｼｯｸM-PRO");

// Maps the family names above to the installed Japanese fonts. Call once,
// after the application object exists and before any window is built.
void InstallFontSubstitutions();

// A font of `family` at `points`, sized in pixels as a 96-dpi screen would
// show it, so that text fits the twip layouts whatever the screen reports.
QFont MakeFont(const QString& family, double points, bool bold = false);

// The font a control gets when its window names none.
QFont DefaultFont();

// Colours: RGB(r, g, b) as the windows write them, and the system colours
// they use.
inline QColor Rgb(int r, int g, int b) { return QColor(r, g, b); }
QColor SystemHighlightText();
QColor SystemButtonFace();

}  // namespace platform

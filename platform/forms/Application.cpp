#include "platform/forms/Application.h"

#include "platform/Fonts.h"

#include <QApplication>
#include <QStyleFactory>

namespace platform::forms {

void InitApplication(QApplication& app) {
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setQuitOnLastWindowClosed(false);
    InstallFontSubstitutions();
    app.setFont(DefaultFont());
}

}  // namespace platform::forms

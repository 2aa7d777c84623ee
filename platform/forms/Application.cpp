#include "platform/forms/Application.h"

#include "platform/Fonts.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

namespace platform::forms {

void InitApplication(QApplication& app) {
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setQuitOnLastWindowClosed(false);
    InstallFontSubstitutions();
    app.setFont(DefaultFont());
}

QStyle* ScrollBarStyle() {
    static QStyle* style = [] {
        QStyle* plain = QStyleFactory::create(QStringLiteral("Windows"));
        plain->setParent(qApp);
        return plain;
    }();
    return style;
}

}  // namespace platform::forms

#include "platform/forms/Application.h"

#include "platform/Fonts.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>
#include <csignal>

namespace platform::forms {

void InitApplication(QApplication& app) {
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app.setQuitOnLastWindowClosed(false);
    InstallFontSubstitutions();
    app.setFont(DefaultFont());
    // Past a file-size limit a write fails with EFBIG instead of killing the
    // program, so a save can keep the old file and say so.
    std::signal(SIGXFSZ, SIG_IGN);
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

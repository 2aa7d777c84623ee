// cp932conv IN OUT: rewrites a UTF-8 text file as code page 932 with CR LF
// line ends. Fails, writing nothing, when a character cannot be held.

#include "platform/Errors.h"
#include "platform/files/TextFile.h"

#include <QFile>
#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: cp932conv IN OUT\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cp932conv: cannot read %s\n", argv[1]);
        return 1;
    }
    const QStringList lines = platform::SplitLines(QString::fromUtf8(in.readAll()));
    try {
        platform::WriteTextFile(QString::fromLocal8Bit(argv[2]), lines);
    } catch (const platform::RuntimeError& error) {
        std::fprintf(stderr, "cp932conv: %s\n", error.what());
        return 1;
    }
    return 0;
}

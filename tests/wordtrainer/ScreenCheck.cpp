// Looks at the screen of a real X display for the real-run test:
//   screen_check grab OUT.png
//   screen_check plain IMG.png X Y W H R G B   exit 0 when every pixel of
//                                             the area has that colour
//   screen_check same A.png B.png X Y W H      exit 0 when the area is equal

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <cstdio>

namespace {

QRect Area(char** argv) {
    return {atoi(argv[0]), atoi(argv[1]), atoi(argv[2]), atoi(argv[3])};
}

bool Plain(const QImage& image, const QRect& area, QRgb colour) {
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((image.pixel(x, y) & 0xffffff) != (colour & 0xffffff)) return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QString mode = argc > 1 ? argv[1] : "";
    if (mode == "grab" && argc == 3) return app.primaryScreen()->grabWindow(0).save(argv[2]) ? 0 : 2;
    if (mode == "plain" && argc == 10) {
        const QImage image(argv[2]);
        return Plain(image, Area(argv + 3), qRgb(atoi(argv[7]), atoi(argv[8]), atoi(argv[9]))) ? 0 : 1;
    }
    if (mode == "same" && argc == 8) {
        const QRect area = Area(argv + 4);
        return QImage(argv[2]).copy(area) == QImage(argv[3]).copy(area) ? 0 : 1;
    }
    std::fprintf(stderr, "usage: screen_check grab OUT | plain IMG X Y W H R G B | same A B X Y W H\n");
    return 2;
}

// Renders one SVG picture of ours to a transparent PNG of a given height (its width follows the SVG's aspect):
//     render-pictures SOURCE.svg TARGET.png HEIGHT
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>
#include <cstdio>

// Returns 2 for a wrong argument count and 1 when the SVG cannot be rendered or the PNG cannot be
// written.
int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s SOURCE.svg TARGET.png HEIGHT\n", argv[0]);
        return 2;
    }
    // Must be set before QGuiApplication is constructed, which picks its platform plugin then;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString target = QString::fromLocal8Bit(argv[2]);
    // Text that is not a number becomes 0 here and is refused by the height check below.
    const int height = QByteArray(argv[3]).toInt();
    QSvgRenderer renderer(source);
    if (!renderer.isValid() || height <= 0) {
        std::fprintf(stderr, "%s: cannot render %s\n", argv[0], argv[1]);
        return 1;
    }
    const QSizeF box = renderer.viewBoxF().size();
    // A 300 × 200 view box at height 100 gives a width of 150. The floor of 1 keeps a very narrow
    // picture from rounding to a zero-width, null image.
    const int width = std::max(1, int(std::lround(box.width() * height / box.height())));
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    renderer.render(&painter, QRectF(0, 0, width, height));
    painter.end();
    if (!image.save(target, "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}

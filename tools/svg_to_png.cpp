// svg_to_png <drawing.svg> <output.png> [<size>]
//
// Renders the drawing at its own size (its width and height, else its view
// box), or scaled to a square of size pixels, onto a transparent image.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

int main(int argc, char* argv[]) {
    // Text in drawings needs fonts, which need a GUI application; no display
    // is used.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream err(stderr);
    if (args.size() != 3 && args.size() != 4) {
        err << "usage: svg_to_png <drawing.svg> <output.png> [<size>]\n";
        return 2;
    }
    QSvgRenderer renderer(args[1]);
    if (!renderer.isValid()) {
        err << "svg_to_png: cannot read " << args[1] << "\n";
        return 1;
    }
    QSize size = renderer.defaultSize();
    if (size.isEmpty()) {
        size = renderer.viewBox().size();
    }
    if (args.size() == 4) {
        const int side = args[3].toInt();
        size = QSize(side, side);
    }
    if (size.isEmpty()) {
        err << "svg_to_png: " << args[1] << " has no size\n";
        return 1;
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    renderer.render(&painter);
    painter.end();
    if (!image.save(args[2], "PNG")) {
        err << "svg_to_png: cannot write " << args[2] << "\n";
        return 1;
    }
    return 0;
}

// Renders the program's SVG artwork to PNG at build time.
//
//   quenra-render-artwork <svg> <width> <height> <out.png> [<svg> <w> <h> <out.png>]...
//
// Every picture is drawn from its vector source at exactly the pixel size
// asked for, so the 2x and 3x files are as sharp as the 1x one.
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

static bool render(const QString& svg, int width, int height, const QString& out)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "Can't read artwork source %s\n", qPrintable(svg));
        return false;
    }
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    QDir().mkpath(QFileInfo(out).absolutePath());
    if (!image.save(out, "PNG")) {
        std::fprintf(stderr, "Can't write %s\n", qPrintable(out));
        return false;
    }
    return true;
}

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.size() % 4 != 0) {
        std::fprintf(stderr, "usage: quenra-render-artwork <svg> <width> <height> <out.png>...\n");
        return 2;
    }
    for (int i = 0; i < args.size(); i += 4) {
        if (!render(args[i], args[i + 1].toInt(), args[i + 2].toInt(), args[i + 3]))
            return 1;
    }
    return 0;
}

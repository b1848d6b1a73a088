// quenra-catalogue-builder: writes the shipped preset catalogue.
//
//   quenra-catalogue-builder SOURCE.json OUT/format.fcfg OUT/format.res
//   quenra-catalogue-builder --list OUT/format.fcfg OUT/format.res
//
// Drawing the icons' text needs a QGuiApplication; run with
// QT_QPA_PLATFORM=offscreen where there is no display.

#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

#include "CatalogueListing.h"
#include "CatalogueSource.h"
#include "CatalogueWriter.h"

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QTextStream out(stdout);
    QTextStream err(stderr);

    if (args.size() == 3 && args[0] == "--list")
        return CatalogueListing::print(args[1], args[2], out) ? 0 : 1;
    if (args.size() != 3) {
        err << "usage: quenra-catalogue-builder SOURCE.json FORMAT.fcfg FORMAT.res\n"
            << "       quenra-catalogue-builder --list FORMAT.fcfg FORMAT.res\n";
        return 2;
    }

    QString error;
    const QList<CatalogueSource::Category> categories = CatalogueSource::load(args[0], &error);
    if (categories.isEmpty()) {
        err << "catalogue: " << error << "\n";
        return 1;
    }
    CatalogueWriter writer;
    if (!writer.write(categories, args[1], args[2])) {
        err << "catalogue: " << writer.error() << "\n";
        return 1;
    }
    return 0;
}

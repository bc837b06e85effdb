// Draws the application icon's SVG into the PNG sizes of the hicolor icon theme:
//   torvane_icon_png <svg> <output folder> <name> <size>...
// writes <output folder>/<size>x<size>/apps/<name>.png for each size.
#include "app/theme/svg_picture.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    // Five arguments at least: the program, the SVG, the folder, the name and one size. Exit code
    // 2 stands for bad arguments, 1 for a file that cannot be read or written.
    if (args.size() < 5) {
        std::fputs("usage: torvane_icon_png <svg> <output folder> <name> <size>...\n", stderr);
        return 2;
    }
    QSvgRenderer renderer(args.at(1));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args.at(1)));
        return 1;
    }
    const QDir out(args.at(2));
    // Sizes start at index 4 and are handled one by one, so a bad size stops the run but leaves
    // the icons already written before it.
    for (qsizetype i = 4; i < args.size(); ++i) {
        bool ok = false;
        const int size = args.at(i).toInt(&ok);
        if (!ok || size <= 0) {
            std::fprintf(stderr, "not a size: %s\n", qPrintable(args.at(i)));
            return 2;
        }
        // Both %1 marks take the size: 48 gives 48x48/apps.
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        if (!out.mkpath(folder)) {
            std::fprintf(stderr, "cannot create %s\n", qPrintable(out.filePath(folder)));
            return 1;
        }
        const QImage image = svgPicture(renderer, size);
        const QString file = out.filePath(folder + QLatin1Char('/') + args.at(3) + ".png");
        if (!image.save(file, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}

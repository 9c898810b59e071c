// Writes a program icon at the hicolor theme's sizes, scaled from the one picture drawn.
// Usage: icon-sizes SOURCE.png OUTDIR NAME  (writes OUTDIR/<n>x<n>/apps/NAME.png)

#include <QDir>
#include <QImage>
#include <cstdio>

int main(int argc, char** argv)
{
    // Exit code 2 means wrong usage; exit code 1 means an unreadable source or a failed write.
    if (argc != 4) {
        std::fprintf(stderr, "usage: icon-sizes SOURCE.png OUTDIR NAME\n");
        return 2;
    }
    const QImage source(QString::fromLocal8Bit(argv[1]));
    if (source.isNull()) {
        std::fprintf(stderr, "icon-sizes: cannot read %s\n", argv[1]);
        return 1;
    }
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QString folder =
            QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[2])).arg(size);
        // A source already at the size is written as it is. Otherwise it is scaled smoothly to fit
        // inside size x size, so a 512 x 256 source gives 16 x 8 at the smallest size.
        const QImage scaled =
            source.size() == QSize(size, size)
                ? source
                : source.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // mkpath creates any missing folders. The first failure stops the run and leaves the sizes
        // before it written.
        if (!QDir().mkpath(folder) ||
            !scaled.save(folder + QLatin1Char('/') + QString::fromLocal8Bit(argv[3]) +
                         QStringLiteral(".png"))) {
            std::fprintf(stderr, "icon-sizes: cannot write into %s\n", qPrintable(folder));
            return 1;
        }
    }
    return 0;
}

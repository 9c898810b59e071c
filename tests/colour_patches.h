#pragma once
// Four flat colour patches, so that compression and scaling leave their centres alone, and
// the largest channel difference at those centres: how the colour tests compare what is shown
// with what a reference tool made.

#include <QImage>
#include <QList>
#include <QPainter>
#include <QPoint>
#include <algorithm>
#include <cstdlib>

namespace fixtures {

inline const QList<QRgb> kPatches{qRgb(200, 60, 50), qRgb(60, 170, 80), qRgb(50, 70, 190),
                                  qRgb(128, 128, 128)};
inline const QList<QPoint> kPatchCentres{{16, 16}, {48, 16}, {16, 48}, {48, 48}};

inline QImage ColourPatches()
{
    QImage image(64, 64, QImage::Format_RGB32);
    QPainter painter(&image);
    for (int i = 0; i < 4; ++i)
        painter.fillRect(QRect((i % 2) * 32, (i / 2) * 32, 32, 32), QColor(kPatches[i]));
    return image;
}

// The largest difference of any channel at the patch centres; -1 when a size is wrong.
inline int LargestPatchDifference(const QImage& shown, const QImage& expected)
{
    if (shown.size() != expected.size())
        return -1;
    int largest = 0;
    for (const QPoint& at : kPatchCentres) {
        const QRgb a = shown.pixel(at);
        const QRgb b = expected.pixel(at);
        largest = std::max({largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                            std::abs(qBlue(a) - qBlue(b))});
    }
    return largest;
}

} // namespace fixtures

#pragma once
// What the benchmarks share: the median of a run's figures, and a 24-megapixel photo drawn
// at run time (gradients with fine noise: a photo's entropy rather than a flat card's).

#include <QImage>
#include <QRandomGenerator>
#include <algorithm>
#include <vector>

namespace bench {

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

inline QImage NoisyPhoto(QImage::Format format)
{
    QImage image(6000, 4000, format);
    QRandomGenerator random(24);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int noise = int(random.bounded(24));
            line[x] = qRgb((x * 255 / 6000 + noise) & 255, (y * 255 / 4000 + noise) & 255,
                           ((x + y) * 255 / 10000 + noise / 2) & 255);
        }
    }
    return image;
}

} // namespace bench

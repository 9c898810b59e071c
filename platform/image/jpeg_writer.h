#pragma once
// JPEG encoding straight from a QImage's rows with libjpeg-turbo (the encoder libvips itself
// uses), with libvips' settings: baseline, no optimised coding, chroma kept whole from quality
// 90 up and halved both ways below. The 32-bit layouts go in as they are stored (libjpeg-turbo
// reads blue, green, red and a spare byte itself), so no converted copy of the picture is
// made; the bytes stream into the device as they are made. Only imaging_save.cpp includes it.

#include <QImage>
#include <QString>

class QIODevice;

namespace ks::platform {

// image: opaque RGB32, ARGB32 or ARGB32_Premultiplied, or RGB888. False with a reason in
// error when the encoder or the device fails; deviceFailed tells which.
bool WriteJpeg(const QImage& image, int quality, QIODevice& device, QString* error,
               bool* deviceFailed = nullptr);

} // namespace ks::platform

/*
 * Turns one fuzz input into a decode. The first byte picks an extension, the second holds flags,
 * and the rest is the file; the probe and decode results then go through the shared checks.
 */
#include "harness_checks.h"
#include "harnesses.h"
#include "platform/image/codec.h"
#include "platform/image/readable_formats.h"

namespace ks::fuzz {

const QStringList& DecodeExtensions()
{
    static const QStringList extensions = [] {
        QStringList names = platform::ReadableImageExtensions();
        for (const QString& pattern : platform::ModernImagePatterns()) {
            // Strips the leading "*." so "*.webp" becomes "webp"; readable extensions keep their
            // place and only new ones are added.
            const QString extension = pattern.mid(2); // "*.webp"
            if (!names.contains(extension))
                names.append(extension);
        }
        return names;
    }();
    return extensions;
}

void DecodeOne(QByteArrayView input)
{
    // Reading the file refuses an empty one before any decoder sees it.
    if (input.size() < 3)
        return;
    const QStringList& extensions = DecodeExtensions();
    // With 20 extensions, a first byte of 45 picks index 5.
    const QString extension = extensions.at(quint8(input[0]) % extensions.size());
    const quint8 flags = quint8(input[1]);
    const QByteArray bytes = input.sliced(2).toByteArray();
    // Bit 1 asks for a 97 x 61 box, bit 2 for the seed password and bit 4 for a probe before the
    // decode.
    const QSize box = flags & 1 ? QSize(97, 61) : QSize();
    const QString password = flags & 2 ? QString::fromLatin1(kSeedPassword) : QString();
    if (flags & 4)
        CheckProbe(platform::ProbeImageBytes(bytes, extension));
    CheckDecoded(platform::DecodeImageBytes(bytes, extension, box, password), box);
}

} // namespace ks::fuzz

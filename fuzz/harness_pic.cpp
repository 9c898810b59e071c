#include "harness_checks.h"
#include "harnesses.h"
#include "platform/image/codec.h"
#include "platform/image/pic_container.h"

#include <QtEndian>
#include <sodium.h>

namespace ks::fuzz {
namespace {

// A protected file may ask for up to libsodium's strongest key derivation (a gigabyte and
// seconds), which is allowed on purpose; past the everyday limits the fuzzer tries such a
// file without a password, so that every input stays quick.
bool costlyToOpen(QByteArrayView bytes)
{
    if (!platform::IsProtectedPic(bytes) || bytes.size() < platform::kPicPlainHeaderBytes + 8)
        return false;
    const auto* limits =
        reinterpret_cast<const uchar*>(bytes.data()) + platform::kPicPlainHeaderBytes;
    const quint64 operations = qFromLittleEndian<quint32>(limits);
    const quint64 memory = quint64(qFromLittleEndian<quint32>(limits + 4)) * 1024;
    return operations > crypto_pwhash_OPSLIMIT_INTERACTIVE ||
           memory > crypto_pwhash_MEMLIMIT_INTERACTIVE;
}

} // namespace

void PicOne(QByteArrayView input)
{
    if (input.size() < 2)
        return;
    const quint8 choice = quint8(input[0]) % 3;
    const QByteArrayView bytes = input.sliced(1);
    QString password = choice == 1   ? QString::fromLatin1(kSeedPassword)
                       : choice == 2 ? QStringLiteral("not the password")
                                     : QString();
    if (costlyToOpen(bytes))
        password.clear();

    QString error;
    const QByteArray png = platform::OpenPic(bytes, password, &error);
    Require(png.isEmpty() != error.isEmpty(), "the container gives its image or says why not");
    if (platform::IsProtectedPic(bytes) && !password.isEmpty() && png.isEmpty())
        Require(error == platform::kWrongPasswordMessage ||
                    quint8(bytes[8]) != 1, // another version
                "a protected file that does not open says the password or the file is wrong");

    // The whole way an image window goes; the key is derived again only when it opened.
    const QByteArray file = bytes.toByteArray();
    CheckProbe(platform::ProbeImageBytes(file, QStringLiteral("pic")));
    if (!platform::IsProtectedPic(bytes) || password.isEmpty() || !png.isEmpty()) {
        const platform::DecodedImage decoded =
            platform::DecodeImageBytes(file, QStringLiteral("pic"), QSize(), password);
        CheckDecoded(decoded, QSize());
        if (platform::IsProtectedPic(bytes) && !decoded.ok())
            Require(decoded.locked || !password.isEmpty() || !png.isEmpty(),
                    "a protected file opened without its password is shown as locked");
    }
}

} // namespace ks::fuzz

/*
 * Builds and opens PIC containers: a 12-byte header of magic, version, kind and two reserved
 * bytes, followed either by PNG bytes as they are or, for a protected file, by Argon2id limits, a
 * random salt, a nonce and the PNG sealed with XChaCha20-Poly1305. SealPic writes the limits into
 * the header and OpenPic reads them back, so a file carries the cost of deriving its own key,
 * bounded by deriveKey. The whole protected header is authenticated data, so a changed header byte
 * fails decryption exactly as a wrong password does.
 */
#include "pic_container.h"

#include <QtEndian>
#include <sodium.h>

namespace ks::platform {
namespace {

// "KSPIC" then CR LF and Ctrl-Z, so a transfer that rewrites line ends shows at once.
constexpr char kMagic[8] = {'K', 'S', 'P', 'I', 'C', '\r', '\n', '\x1a'};
// Stored at offset 8, after the magic.
constexpr quint8 kVersion = 1;
// The kind byte at offset 9 holds one of these two values.
constexpr quint8 kPlain = 0;
constexpr quint8 kProtected = 1;
constexpr int kFixedHeader = kPicPlainHeaderBytes; // magic, version, kind, two reserved bytes
constexpr int kLimitsBytes = 8; // operations (u32) and memory in KiB (u32), little-endian
// With libsodium's 16-byte salt and 24-byte nonce this comes to 12 + 8 + 16 + 24 = 60 bytes.
constexpr int kProtectedHeader = kFixedHeader + kLimitsBytes + crypto_pwhash_SALTBYTES +
                                 crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;

bool sodiumReady()
{
    // Initialised once and the result cached; a negative return means libsodium cannot be used,
    // and later calls do not retry.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QByteArray fixedHeader(quint8 kind)
{
    QByteArray header(kMagic, sizeof kMagic);
    // Magic, version, kind and two zero reserved bytes make the 12 bytes of kFixedHeader.
    header.append(char(kVersion)).append(char(kind)).append(2, '\0');
    return header;
}

// Derives the key; false when the limits are out of what we accept or memory runs out.
bool deriveKey(unsigned char* key, const QString& password, const unsigned char* salt,
               quint64 operations, quint64 memoryBytes)
{
    // A file may not make us spend more than the strongest limits libsodium names.
    if (operations < crypto_pwhash_OPSLIMIT_MIN || operations > crypto_pwhash_OPSLIMIT_SENSITIVE ||
        memoryBytes < crypto_pwhash_MEMLIMIT_MIN || memoryBytes > crypto_pwhash_MEMLIMIT_SENSITIVE)
        return false;
    // The password is hashed as UTF-8, giving a key of the size the cipher needs.
    const QByteArray secret = password.toUtf8();
    return crypto_pwhash(key, crypto_aead_xchacha20poly1305_ietf_KEYBYTES, secret.constData(),
                         quint64(secret.size()), salt, operations, size_t(memoryBytes),
                         crypto_pwhash_ALG_ARGON2ID13) == 0;
}

} // namespace

bool IsPicContainer(QByteArrayView bytes)
{
    // Requiring the full fixed header guarantees that bytes 8 and 9 exist for callers reading
    // version and kind.
    return bytes.size() >= kFixedHeader && bytes.first(sizeof kMagic) == QByteArrayView(kMagic, 8);
}

bool IsProtectedPic(QByteArrayView bytes)
{
    return IsPicContainer(bytes) && quint8(bytes[9]) == kProtected;
}

QByteArray WrapPic(const QByteArray& png)
{
    // No check on the PNG; an empty one yields a header-only container, which OpenPic rejects.
    return fixedHeader(kPlain) + png;
}

QByteArray SealPic(const QByteArray& png, const QString& password, QString* error)
{
    // error is written without a null check, so callers pass a valid pointer.
    if (password.isEmpty() || !sodiumReady()) {
        *error = password.isEmpty() ? QStringLiteral("A protected image needs a password.")
                                    : QStringLiteral("The encryption library could not start.");
        return {};
    }
    const quint32 operations = crypto_pwhash_OPSLIMIT_INTERACTIVE;
    // Memory is stored in KiB so it fits the u32 field.
    const quint32 memoryKiB = crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024;
    QByteArray header = fixedHeader(kProtected);
    char limits[kLimitsBytes];
    // The limits go little-endian at offsets 12 to 19, where OpenPic reads them.
    qToLittleEndian(operations, limits);
    qToLittleEndian(memoryKiB, limits + 4);
    header.append(limits, kLimitsBytes);
    QByteArray salt(crypto_pwhash_SALTBYTES, '\0');
    QByteArray nonce(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES, '\0');
    // A fresh salt and nonce per seal make the same PNG and password give different bytes each
    // time.
    randombytes_buf(salt.data(), size_t(salt.size()));
    randombytes_buf(nonce.data(), size_t(nonce.size()));
    header += salt + nonce;

    unsigned char key[crypto_aead_xchacha20poly1305_ietf_KEYBYTES];
    if (!deriveKey(key, password, reinterpret_cast<const unsigned char*>(salt.constData()),
                   operations, quint64(memoryKiB) * 1024)) {
        *error = QStringLiteral("There was not enough memory to protect the image.");
        return {};
    }
    QByteArray out = header;
    // Room for the ciphertext plus the authentication tag.
    out.resize(header.size() + png.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES);
    unsigned long long sealedLength = 0;
    // The header goes in as associated data, so OpenPic must pass the same bytes to decrypt.
    crypto_aead_xchacha20poly1305_ietf_encrypt(
        reinterpret_cast<unsigned char*>(out.data()) + header.size(), &sealedLength,
        reinterpret_cast<const unsigned char*>(png.constData()), quint64(png.size()),
        reinterpret_cast<const unsigned char*>(header.constData()), quint64(header.size()), nullptr,
        reinterpret_cast<const unsigned char*>(nonce.constData()), key);
    // Wipes the key from the stack once it is no longer needed.
    sodium_memzero(key, sizeof key);
    // Trims to the length the cipher reports.
    out.resize(header.size() + qsizetype(sealedLength));
    return out;
}

QByteArray OpenPic(QByteArrayView bytes, const QString& password, QString* error)
{
    if (!IsPicContainer(bytes) || quint8(bytes[8]) != kVersion) {
        *error = QStringLiteral("This is not a PIC image this program can read.");
        return {};
    }
    // A plain container is everything after the fixed header, copied out.
    if (quint8(bytes[9]) == kPlain) {
        // A header alone would give an empty image and no reason.
        if (bytes.size() == kFixedHeader) {
            *error = QStringLiteral("The PIC image is empty or damaged.");
            return {};
        }
        return bytes.sliced(kFixedHeader).toByteArray();
    }
    if (quint8(bytes[9]) != kProtected) {
        *error = QStringLiteral("This is not a PIC image this program can read.");
        return {};
    }
    if (password.isEmpty()) {
        *error = QStringLiteral("This image is protected by a password.");
        return {};
    }
    *error = kWrongPasswordMessage;
    // Anything shorter than the protected header plus a tag cannot hold a sealed PNG.
    if (bytes.size() < kProtectedHeader + crypto_aead_xchacha20poly1305_ietf_ABYTES ||
        !sodiumReady())
        return {};
    const auto* raw = reinterpret_cast<const unsigned char*>(bytes.data());
    // Limits come from the file; deriveKey rejects values outside libsodium's range before any
    // work is spent.
    const quint64 operations = qFromLittleEndian<quint32>(raw + kFixedHeader);
    const quint64 memoryBytes = quint64(qFromLittleEndian<quint32>(raw + kFixedHeader + 4)) * 1024;
    const unsigned char* salt = raw + kFixedHeader + kLimitsBytes;
    const unsigned char* nonce = salt + crypto_pwhash_SALTBYTES;
    unsigned char key[crypto_aead_xchacha20poly1305_ietf_KEYBYTES];
    if (!deriveKey(key, password, salt, operations, memoryBytes))
        return {};
    // The sealed part includes the tag, which the plaintext buffer leaves out.
    const qsizetype sealedSize = bytes.size() - kProtectedHeader;
    QByteArray png(sealedSize - crypto_aead_xchacha20poly1305_ietf_ABYTES, '\0');
    unsigned long long length = 0;
    const int failed = crypto_aead_xchacha20poly1305_ietf_decrypt(
        reinterpret_cast<unsigned char*>(png.data()), &length, nullptr, raw + kProtectedHeader,
        quint64(sealedSize), raw, kProtectedHeader, nonce, key);
    sodium_memzero(key, sizeof key);
    if (failed != 0)
        return {};
    error->clear();
    // Trims the output to the length the cipher reports.
    png.resize(qsizetype(length));
    return png;
}

} // namespace ks::platform

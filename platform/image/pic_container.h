#pragma once
// The suite's own PIC container: a short header and the image as lossless PNG. A protected
// file seals the PNG with a key made from a password (Argon2id, XChaCha20-Poly1305); the
// layout is described in docs/pic-format.md.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace ks::platform {

// A plain container holds its PNG from this offset to the end.
inline constexpr int kPicPlainHeaderBytes = 12;

inline const QString kWrongPasswordMessage = QStringLiteral("wrong password or damaged file");

// True when the bytes start like a PIC container (plain or protected).
bool IsPicContainer(QByteArrayView bytes);
bool IsProtectedPic(QByteArrayView bytes);

// A plain container around the PNG bytes.
QByteArray WrapPic(const QByteArray& png);
// A protected container; empty (with error set) when the password is empty or sealing fails.
QByteArray SealPic(const QByteArray& png, const QString& password, QString* error);

// The PNG bytes inside a container; empty with error set when they cannot be had. A protected
// container needs the password; a wrong one or any changed byte gives kWrongPasswordMessage.
QByteArray OpenPic(QByteArrayView bytes, const QString& password, QString* error);

} // namespace ks::platform

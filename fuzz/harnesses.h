#pragma once
// What each fuzzer does with one input, apart from libFuzzer: the fuzzers call these, and the
// regression test replays the saved findings through the very same functions. A broken rule
// (a refusal without a message, a save that changed a file it reported as not written)
// aborts, so the fuzzer keeps the input like a crash.

#include <QByteArrayView>
#include <QStringList>

namespace ks::fuzz {

// Once per fuzzing process: private settings folder, one libvips worker, a Qt application.
void Start(int argc, char** argv);

// The first input byte picks the file's extension among those the studio reads, the second
// a bounding box, a probe and a password; the rest is the file, decoded as an image window
// opens it.
void DecodeOne(QByteArrayView input);
// The first byte picks the password (none, the right one for the seeds, a wrong one); the
// rest is a PIC container.
void PicOne(QByteArrayView input);
// The first byte is how many bytes each read from the socket brings; the rest is what a
// sender wrote to the relay.
void RelayOne(QByteArrayView input);
// The input is a settings file: read, then written to and read again.
void SettingsOne(QByteArrayView input);

// The extensions DecodeOne picks from: the studio's readable ones, then the newer formats.
const QStringList& DecodeExtensions();

// Stops the process with the rule's words when it does not hold.
void Require(bool holds, const char* rule);

// The password the protected seeds are sealed with.
inline constexpr const char* kSeedPassword = "fuzz";

} // namespace ks::fuzz

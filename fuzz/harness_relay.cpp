#include "harnesses.h"
#include "platform/process/relay_socket.h"
#include "suite/command_text.h"

#include <QtEndian>

namespace ks::fuzz {
namespace {

// What the programs' command handlers take from a relayed text.
void handle(const QString& text)
{
    if (text.isEmpty() || IsEmptyStartText(text))
        return;
    const CommandText command = ParseCommandText(text);
    if (!command.isCommand) {
        Require(command.path == text && command.word.isEmpty(), "a plain text is a path");
        return;
    }
    Require(text.startsWith(kCmdMarker), "a command begins with its marker");
    Require(text.contains(command.word), "the command word comes from the text");
    Require(text.contains(command.path), "the command's path comes from the text");
}

} // namespace

void RelayOne(QByteArrayView input)
{
    if (input.isEmpty())
        return;
    // The bytes come in reads of this size, as the socket hands them over.
    const qsizetype step = qsizetype(quint8(input[0])) + 1;
    const QByteArrayView stream = input.sliced(1);
    QByteArray received;
    for (qsizetype at = 0; at < stream.size();) {
        const qsizetype count = qMin(step, stream.size() - at);
        received += stream.sliced(at, count);
        at += count;
        QByteArray payload;
        switch (platform::TakeRelayPacket(received, &payload)) {
        case platform::RelayPacketState::Incomplete:
            continue;
        case platform::RelayPacketState::Refused:
            Require(received.size() >= 4, "a packet is refused for its length only");
            return;
        case platform::RelayPacketState::Complete:
            break;
        }
        const quint32 length = qFromBigEndian<quint32>(received.constData());
        Require(length > 0 && length <= platform::kRelayMaxPayload, "an accepted length is sane");
        Require(payload == QByteArrayView(received).sliced(4, length),
                "the payload is the bytes the length announced");
        // One packet a connection: the receiver answers and closes after it.
        handle(QString::fromUtf8(payload));
        return;
    }
}

} // namespace ks::fuzz

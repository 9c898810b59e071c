#pragma once
// Small audio files the player tests make for themselves with sox (and its mp3 writer).

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace tunmoor_test {

// A sine tone. Extra sox output options (before the file name), e.g. {"-b","8"}; extra
// effects after the tone, e.g. {"pad","0","1"} for a second of silence after it.
// The output type follows the file's extension: mp3 (through lame, so the file carries the
// length header most encoders write), wav, flac, ogg.
inline bool MakeTone(const QString& path, double seconds, const QStringList& outputOptions = {},
                     int rate = 44100, int channels = 2, const QStringList& effects = {})
{
    if (path.endsWith(QLatin1String(".mp3"))) {
        const QString wav = path + QStringLiteral(".wav");
        if (!MakeTone(wav, seconds, outputOptions, rate, channels, effects))
            return false;
        const int code = QProcess::execute(
            QStringLiteral("lame"),
            {QStringLiteral("--quiet"), QStringLiteral("-b"), QStringLiteral("128"), wav, path});
        QFile::remove(wav);
        return code == 0 && QFile::exists(path);
    }
    QStringList arguments{QStringLiteral("-n"), QStringLiteral("-r"), QString::number(rate),
                          QStringLiteral("-c"), QString::number(channels)};
    arguments += outputOptions;
    arguments += {path,
                  QStringLiteral("synth"),
                  QString::number(seconds),
                  QStringLiteral("sine"),
                  QStringLiteral("440"),
                  QStringLiteral("vol"),
                  QStringLiteral("0.7")};
    arguments += effects;
    const int code = QProcess::execute(QStringLiteral("sox"), arguments);
    return code == 0 && QFile::exists(path);
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace tunmoor_test

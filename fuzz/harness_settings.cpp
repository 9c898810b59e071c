/*
 * Writes one fuzz input as the settings file of a fixed application, then reads every pairing of
 * the section and key names it seems to hold through each getter. Last, it saves one value and
 * checks that the save either reads back or left the file byte for byte unchanged.
 */
#include "harnesses.h"
#include "suite/settings_store.h"

#include <QDir>
#include <QFile>
#include <cstdio>

namespace ks::fuzz {
namespace {

const QString kApplication = QStringLiteral("fuzzed");

// A missing or unreadable file gives an empty array, which matches only an empty input.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The section and key names the text seems to hold, for reads that find something.
void namesIn(QByteArrayView text, QStringList* sections, QStringList* keys)
{
    // Both lists start with one name and stop growing at six, so at most 6 x 6 = 36 section and
    // key pairs are read.
    for (const QByteArray& line : text.toByteArray().split('\n')) {
        const QString trimmed = QString::fromUtf8(line).trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.contains(QLatin1Char(']'))) {
            if (sections->size() < 6)
                sections->append(trimmed.mid(1, trimmed.indexOf(QLatin1Char(']')) - 1));
        } else if (trimmed.contains(QLatin1Char('=')) && keys->size() < 6) {
            // The key is the text before the first '=', trimmed, so "skin = 3" gives "skin".
            keys->append(trimmed.left(trimmed.indexOf(QLatin1Char('='))).trimmed());
        }
    }
}

} // namespace

void SettingsOne(QByteArrayView input)
{
    const QString path = SettingsFilePath(kApplication);
    Require(QDir().mkpath(SettingsFolder()), "the settings folder can be made");
    // Put in place by a rename, as another program's writer would: the store sees a new file.
    const QString incoming = path + QStringLiteral(".incoming");
    {
        // The scope closes the file, flushing it, before the rename.
        QFile file(incoming);
        Require(file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                    file.write(input.data(), input.size()) == input.size(),
                "the input can be written");
    }
    Require(std::rename(QFile::encodeName(incoming).constData(),
                        QFile::encodeName(path).constData()) == 0,
            "the input can be put in place");

    QStringList sections{QStringLiteral("General")};
    QStringList keys{QStringLiteral("Skin")};
    namesIn(input, &sections, &keys);
    // The results are thrown away: every getter and conversion only has to survive whatever the
    // file holds.
    for (const QString& section : sections) {
        for (const QString& key : keys) {
            const QString text = SettingsGet(kApplication, section, key);
            ToWholeNumber(text);
            ToTruthValue(text);
            SettingsGetInt(kApplication, section, key, 7);
            SettingsGetBool(kApplication, section, key, true);
        }
    }

    // A save reaches the file, or leaves it exactly as it was.
    const QString value = QStringLiteral("written");
    // The read back uses lower-case names, so it holds only when the store matches section and key
    // names regardless of case.
    if (SettingsSave(kApplication, QStringLiteral("Fuzz"), QStringLiteral("Probe"), value))
        Require(SettingsGet(kApplication, QStringLiteral("fuzz"), QStringLiteral("probe")) == value,
                "a saved value reads back");
    else
        Require(fileBytes(path) == input, "a refused save leaves the file as it was");
}

} // namespace ks::fuzz

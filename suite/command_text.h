#pragma once
// Command texts that travel between the suite's programs: a file path, or a word
// between "%cmd%" markers optionally carrying a path between "%img%" markers.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace ks {

inline const QString kCmdMarker = QStringLiteral("%cmd%");
inline const QString kImgMarker = QStringLiteral("%img%");

// The text between the first two occurrences of the marker (exact letter case), or empty.
QString SplitMarked(const QString& text, const QString& marker);

struct CommandText {
    QString word; // empty unless the text begins with "%cmd%"
    QString path; // the "%img%" part of a command, or the whole text when it is a path
    bool isCommand = false;
};
CommandText ParseCommandText(const QString& text);

// A command line as the relay carries it: the arguments joined by single spaces, UTF-8.
// An empty command line is one zero byte, so the receiver still hears the start.
QByteArray CommandLineBytes(const QStringList& arguments);
// The same from a process's raw arguments (argv[1..]), byte for byte.
QByteArray CommandLineBytes(int argc, char** argv);

// True for the text an argument-less start relays (the single zero character).
inline bool IsEmptyStartText(const QString& text)
{
    return text.size() == 1 && text.at(0) == QChar(0);
}

} // namespace ks

#pragma once
// Runs Pixmoor's command words, whatever their source (keys, typed buffer, relay, scripts,
// menus, the audio player).

#include <QString>

namespace pixmoor {

class Studio;

class CommandInterpreter {
public:
    explicit CommandInterpreter(Studio& studio) : m_studio(studio) {}
    void ExecuteCommand(const QString& word);

private:
    Studio& m_studio;
};

} // namespace pixmoor

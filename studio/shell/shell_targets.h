#pragma once
// The one door through which the shell reaches work that lives elsewhere: the sibling
// programs, image open routing and the message box. Each is installed by the code that
// owns it; a target left empty makes its command word do nothing.

#include <QString>
#include <QStringList>
#include <functional>

namespace pixmoor {

struct ShellTargets {
    // Sibling programs
    std::function<void(const QString& word)> SendToAudioPlayer;
    std::function<void(const QString& path)> SendAudioFile;
    std::function<void(const QString& path)> OpenInTextPad;
    std::function<void()> AssociateFiles;
    // Image open routing: an empty path with newWindow opens an empty image window.
    std::function<void(const QString& path, bool newWindow)> OpenImage;
    // Files the user chose or dropped; a changed picture is never replaced by them.
    std::function<void(const QStringList& paths)> OpenImageFiles;
    // The image windows report the window list to the window model again.
    std::function<void()> RefreshWindowList;
    // Scripted editing of the default image window (the newest when none is the default):
    // run an effect word of the effect table, save the image to a path without a dialog.
    std::function<void(const QString& word)> ApplyEffect;
    std::function<void(const QString& path)> SaveImage;
    // The picture's size there: word "resize", "crop" or "canvas" with its numbers.
    std::function<void(const QString& word, const QString& argument)> ChangeSize;
    // An effect with sliders there, with its numbers: "WORD,N[,N...]".
    std::function<void(const QString& argument)> AdjustEffect;
    // The studio's message box; returns the index of the pressed button.
    std::function<int(const QString& text, const QString& buttons)> ShowMessage;
};

} // namespace pixmoor

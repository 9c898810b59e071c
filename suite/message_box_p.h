#pragma once
// What the message box and the value prompt share; private to the suite.

#include "suite/skin.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QKeyEvent;

namespace ks::detail {

struct DialogState {
    int* skinNumber = nullptr;
    int ownSkinNumber = 6;
    SkinPainter painter = SkinPainter::Pixmoor;
    QPointer<QWidget> owner;
    std::function<void(QKeyEvent*)> keyMap;
    std::function<void()> messageClosed;
    int& skin() { return skinNumber ? *skinNumber : ownSkinNumber; }
};

DialogState& Dialogs();

} // namespace ks::detail

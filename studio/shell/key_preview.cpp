#include "key_preview.h"

#include "keyboard_map.h"
#include "studio/common/open_windows.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace pixmoor {
namespace {

const char kNoKeyPreview[] = "pixmoorNoKeyPreview";

// Windows whose own key-down hands keys to the keyboard map (the image windows throttle
// them to one command per tick); previewing them too would run each word twice.
bool handlesOwnKeys(const QWidget* window)
{
    return IsImageWindow(window) || window->inherits("pixmoor::frmFull");
}

// Only the studio's own windows, its message boxes and its value prompt hand keys to the
// keyboard map; any other dialog (a file or folder chooser, a password box) keeps them, so
// Esc cancels it instead of ending the studio. Esc cancels the value prompt too.
bool previewsKeys(const QWidget* window, const QKeyEvent* key)
{
    if (!window->inherits("QDialog") || window->inherits("ks::frmMsgBox"))
        return true;
    return window->inherits("ks::frmValue") && key->key() != Qt::Key_Escape;
}

} // namespace

KeyPreview::KeyPreview(KeyHandler handler, QObject* parent)
    : QObject(parent), m_keyHandler(std::move(handler))
{
    if (qApp)
        qApp->installEventFilter(this);
}

KeyPreview::~KeyPreview()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

void KeyPreview::excludeFromKeyPreview(QWidget* window)
{
    window->setProperty(kNoKeyPreview, true);
}

bool KeyPreview::isRepeatOfDelivered(QWidget* receiver, const QKeyEvent* event) const
{
    if (event != m_lastEvent || !m_lastReceiver || event->timestamp() != m_lastTimestamp ||
        event->key() != m_lastKey)
        return false;
    return receiver != m_lastReceiver && receiver->isAncestorOf(m_lastReceiver);
}

bool KeyPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || !m_keyHandler)
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    QWidget* window = widget->window();
    auto* key = static_cast<QKeyEvent*>(event);
    if (!OpenWindows::isStudioWindow(window) || window->property(kNoKeyPreview).toBool() ||
        handlesOwnKeys(window) || !previewsKeys(window, key))
        return false;
    if (isRepeatOfDelivered(widget, key))
        return false;
    m_lastEvent = key;
    m_lastReceiver = widget;
    m_lastTimestamp = key->timestamp();
    m_lastKey = key->key();
    const int code = VirtualKeyFromQt(key->key(), key->modifiers());
    // The handler may close windows, even this one; the event goes on to the controls
    // only when its receiver still exists.
    QPointer<QWidget> guard(widget);
    m_keyHandler(code, ShiftStateFromQt(key->modifiers()));
    return guard.isNull();
}

} // namespace pixmoor

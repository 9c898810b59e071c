#include "window_registry.h"

#include "keyboard_map.h"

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
    return window->inherits("pixmoor::frmImage") || window->inherits("pixmoor::frmFull");
}

} // namespace

WindowRegistry::WindowRegistry(QObject* parent) : QObject(parent)
{
    if (qApp)
        qApp->installEventFilter(this);
}

WindowRegistry::~WindowRegistry()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool WindowRegistry::isStudioWindow(const QObject* object)
{
    if (!object || !object->isWidgetType())
        return false;
    const auto* widget = static_cast<const QWidget*>(object);
    if (!widget->isWindow())
        return false;
    switch (widget->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::SplashScreen:
    case Qt::Desktop:
        return false;
    default:
        return true;
    }
}

void WindowRegistry::add(QWidget* window)
{
    if (!window)
        return;
    for (const QPointer<QWidget>& known : m_windows) {
        if (known == window)
            return;
    }
    m_windows.append(window);
}

QList<QWidget*> WindowRegistry::loaded()
{
    m_windows.removeAll(QPointer<QWidget>());
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (isStudioWindow(widget))
            add(widget);
    }
    QList<QWidget*> windows;
    for (const QPointer<QWidget>& window : std::as_const(m_windows)) {
        // A window that is no longer a window (re-parented) drops out.
        if (window && window->isWindow())
            windows.append(window);
    }
    return windows;
}

void WindowRegistry::excludeFromKeyPreview(QWidget* window)
{
    window->setProperty(kNoKeyPreview, true);
}

bool WindowRegistry::isRepeatOfDelivered(QWidget* receiver, const QKeyEvent* event) const
{
    if (event != m_lastEvent || !m_lastReceiver || event->timestamp() != m_lastTimestamp ||
        event->key() != m_lastKey)
        return false;
    return receiver != m_lastReceiver && receiver->isAncestorOf(m_lastReceiver);
}

bool WindowRegistry::eventFilter(QObject* watched, QEvent* event)
{
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (isStudioWindow(widget))
        add(widget);
    if (event->type() != QEvent::KeyPress || !m_keyHandler)
        return false;
    QWidget* window = widget->window();
    if (!isStudioWindow(window) || window->property(kNoKeyPreview).toBool() ||
        handlesOwnKeys(window))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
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

/*
 * Keeps the studio's top-level windows in load order as guarded pointers, so a destroyed window
 * becomes a null entry that loaded() prunes. Windows enter through add, through an
 * application-wide event filter that sees any event on a real window, and through loaded()'s sweep
 * of topLevelWidgets. Each window emits windowAdded once. The object also holds the window list's
 * captions and tags, and brings the matching windows forward.
 */
#include "open_windows.h"

#include <QApplication>
#include <QWidget>

namespace pixmoor {

bool IsImageWindow(const QObject* window)
{
    // The test is by meta-object class name, so subclasses count too; a null gives false.
    return window && window->inherits("pixmoor::frmImage");
}

void BringForward(QWidget* window)
{
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

OpenWindows::OpenWindows(QObject* parent) : QObject(parent)
{
    // The filter covers every object in the application. Without an application object, windows
    // enter only through add and loaded.
    if (qApp)
        qApp->installEventFilter(this);
}

OpenWindows::~OpenWindows()
{
    if (qApp)
        qApp->removeEventFilter(this);
}

bool OpenWindows::isStudioWindow(const QObject* object)
{
    if (!object || !object->isWidgetType())
        return false;
    const auto* widget = static_cast<const QWidget*>(object);
    if (!widget->isWindow())
        return false;
    // Popups, tool tips, splash screens and the desktop are never taken in as studio windows.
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

void OpenWindows::add(QWidget* window)
{
    if (!window)
        return;
    // QPointer compares equal to the raw pointer it guards, so a window already known is not
    // appended or announced again.
    for (const QPointer<QWidget>& known : std::as_const(m_windows)) {
        if (known == window)
            return;
    }
    m_windows.append(window);
    Q_EMIT windowAdded(window);
}

QList<QWidget*> OpenWindows::loaded()
{
    // A null QPointer equals every destroyed window's entry, so this removes them all.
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

QList<QWidget*> OpenWindows::imageWindows(ImageWindowFilter filter)
{
    QList<QWidget*> found;
    for (QWidget* window : loaded()) {
        if (!IsImageWindow(window))
            continue;
        if ((filter == ImageWindowFilter::Visible && !window->isVisible()) ||
            (filter == ImageWindowFilter::Hidden && window->isVisible()))
            continue;
        found.append(window);
    }
    return found;
}

void OpenWindows::setWindowList(const QStringList& captions, const QStringList& tags)
{
    // Identical lists emit nothing, so listeners refresh only on a real change.
    if (captions == m_captions && tags == m_tags)
        return;
    m_captions = captions;
    m_tags = tags;
    Q_EMIT windowListChanged();
}

void OpenWindows::focusWindowListEntry(int index)
{
    if (index < 0 || index >= m_captions.size())
        return;
    const QString entry = m_captions.at(index);
    for (QWidget* window : loaded()) {
        // Matching is by caption prefix, and each match is raised in turn, so the last in load
        // order ends with the focus.
        if (!window->windowTitle().startsWith(entry) || !window->isVisible())
            continue;
        BringForward(window);
    }
}

bool OpenWindows::eventFilter(QObject* watched, QEvent*)
{
    if (isStudioWindow(watched))
        add(static_cast<QWidget*>(watched));
    // Returning false lets every event continue on to its receiver.
    return false;
}

} // namespace pixmoor

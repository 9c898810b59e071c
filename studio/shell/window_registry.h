#pragma once
// The studio's loaded windows in load order (the focus cycle, the task bar and the window
// list walk them), and the key preview that hands every key pressed in a studio window to
// the keyboard map before the window's controls see it.

#include "shell_export.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>

class QKeyEvent;
class QWidget;

namespace pixmoor {

class PIXMOOR_EXPORT WindowRegistry : public QObject {
    Q_OBJECT
public:
    using KeyHandler = std::function<void(int keyCode, int shiftState)>;

    explicit WindowRegistry(QObject* parent = nullptr);
    ~WindowRegistry() override;

    // Windows register when they are made; a window the registry has not been told about is
    // taken in when it first receives an event, which for a new window is before it shows.
    void add(QWidget* window);
    // Loaded top-level windows in load order (hidden ones included).
    QList<QWidget*> loaded();

    void setKeyHandler(KeyHandler handler) { m_keyHandler = std::move(handler); }
    // Windows that keep their keys to themselves (the Box Race, splash, exit window).
    static void excludeFromKeyPreview(QWidget* window);

    static bool isStudioWindow(const QObject* object);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isRepeatOfDelivered(QWidget* receiver, const QKeyEvent* event) const;

    QList<QPointer<QWidget>> m_windows;
    KeyHandler m_keyHandler;
    // A key event travels from the focus widget up to its window; it is previewed once.
    const QKeyEvent* m_lastEvent = nullptr;
    QPointer<QWidget> m_lastReceiver;
    quint64 m_lastTimestamp = 0;
    int m_lastKey = 0;
};

} // namespace pixmoor

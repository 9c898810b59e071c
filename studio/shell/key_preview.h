#pragma once
// The studio's key preview: every key pressed in a studio window reaches the keyboard map
// once, before the window's controls see it.

#include "studio/studio_export.h"

#include <QObject>
#include <QPointer>
#include <functional>

class QKeyEvent;
class QWidget;

namespace pixmoor {

class PIXMOOR_EXPORT KeyPreview : public QObject {
    Q_OBJECT
public:
    using KeyHandler = std::function<void(int keyCode, int shiftState)>;

    explicit KeyPreview(KeyHandler handler, QObject* parent = nullptr);
    ~KeyPreview() override;

    // Windows that keep their keys to themselves (the Box Race, splash, exit window) or hand
    // them over on their own (image windows, the full-screen surface).
    static void excludeFromKeyPreview(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isRepeatOfDelivered(QWidget* receiver, const QKeyEvent* event) const;

    KeyHandler m_keyHandler;
    // A key event travels from the focus widget up to its window; it is previewed once.
    const QKeyEvent* m_lastEvent = nullptr;
    QPointer<QWidget> m_lastReceiver;
    quint64 m_lastTimestamp = 0;
    int m_lastKey = 0;
};

} // namespace pixmoor

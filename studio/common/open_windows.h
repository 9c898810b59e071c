#pragma once
// The studio's one window model: its loaded top-level windows in load order. The focus
// cycle, the task bar rows, the window list and the "&Windows" menus are views of it.

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QWidget;

namespace pixmoor {

enum class ImageWindowFilter { All, Visible, Hidden };

// The one test for "is this an image window"; told by class, as the image windows and the
// windows that leave their keys to them are.
bool IsImageWindow(const QObject* window);

// Back from minimised, raised and given the focus.
void BringForward(QWidget* window);

class OpenWindows : public QObject {
    Q_OBJECT
public:
    explicit OpenWindows(QObject* parent = nullptr);
    ~OpenWindows() override;

    // Windows are added when they are made; a window not added is taken in when it first
    // receives an event, which for a new window is before it shows.
    void add(QWidget* window);
    // Loaded top-level windows in load order (hidden ones included).
    QList<QWidget*> loaded();
    QList<QWidget*> imageWindows(ImageWindowFilter filter);

    // The window list: captions and image paths of the visible image windows, as the image
    // windows last reported them.
    void setWindowList(const QStringList& captions, const QStringList& tags);
    void clearWindowList() { setWindowList({}, {}); }
    const QStringList& windowListCaptions() const { return m_captions; }
    const QStringList& windowListTags() const { return m_tags; }
    // Brings forward every visible window whose caption begins with entry i; the last in load
    // order keeps the focus.
    void focusWindowListEntry(int index);

    static bool isStudioWindow(const QObject* object);

Q_SIGNALS:
    void windowAdded(QWidget* window);
    void windowListChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QPointer<QWidget>> m_windows;
    QStringList m_captions;
    QStringList m_tags;
};

} // namespace pixmoor

#pragma once
// The full-screen surface: a black, borderless window over the whole screen that an image
// window moves into while it is shown full screen. There is one at a time.

#include <QWidget>

namespace pixmoor {

class ImageWindowHost;

class frmFull : public QWidget {
    Q_OBJECT
public:
    explicit frmFull(ImageWindowHost& host);
    ~frmFull() override;

    void showOnScreen(const QScreen* screen);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    ImageWindowHost& m_host;
};

} // namespace pixmoor

#pragma once
// The studio's command strip across the top of the screen: menus, report panel, busy
// animation. Closing it is the same as "&Exit Program".

#include <QMainWindow>

namespace pixmoor {

class Studio;

class frmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit frmMain(Studio& studio);

    static QString Caption(); // "Pixmoor Studio v1.0.x"

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();

    Studio& m_studio;
};

} // namespace pixmoor

#pragma once
// Purgano's only window: a box per program and "Clear Settings".

#include <QWidget>

class QCheckBox;
class QPushButton;

namespace purgano {

class frmRegClear : public QWidget {
    Q_OBJECT
public:
    explicit frmRegClear(QWidget* parent = nullptr);

    QCheckBox* chkPX = nullptr;
    QCheckBox* chkTM = nullptr;
    QCheckBox* chkIM = nullptr;
    QCheckBox* chkHM = nullptr;
    QPushButton* Command1 = nullptr;

private:
    void clearChecked();
};

} // namespace purgano

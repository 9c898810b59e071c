#pragma once
// The two small dialogs of the picture's size, skinned as the studio's other windows:
// "Resize Image..." (width and height in pixels or percent, the aspect ratio locked by
// default, the filter) and "Canvas Size..." (width and height, the anchor among nine places,
// the fill colour). Each tells what OK would run (command()); OK is refused, with the reason
// shown, while the values are not a picture the decoder could hold. Esc and Cancel change
// nothing.

#include "geometry_rules.h"
#include "platform/ui/caption_skin.h"
#include "suite/skin.h"

#include <QColor>
#include <QDialog>
#include <QSize>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace pixmoor {

// What both dialogs share: the skin, the two sides, the reason line and OK / Cancel.
class SizeDialog : public QDialog, public ks::SkinnedWindow {
    Q_OBJECT
public:
    ~SizeDialog() override;

    void RefreshFull() override;
    virtual GeometryCommand command() const = 0;

    QSpinBox* widthBox() const { return m_width; }
    QSpinBox* heightBox() const { return m_height; }
    QLabel* problemLabel() const { return m_problem; }
    QPushButton* okButton() const { return m_ok; }

protected:
    SizeDialog(QWidget* owner, int& skinNumber, const QSize& picture, const QString& title);
    // Lays out the sides, then the dialog's own rows, then the reason and the buttons.
    void finishLayout(QWidget* ownRows);
    // The reason and OK follow the values.
    void check();
    void accept() override;

    QSize m_picture;

private:
    int& m_skinNumber;
    ks::platform::CaptionSkin m_skin;
    QSpinBox* m_width = nullptr;
    QSpinBox* m_height = nullptr;
    QLabel* m_problem = nullptr;
    QPushButton* m_ok = nullptr;
};

class frmResize : public SizeDialog {
    Q_OBJECT
public:
    frmResize(QWidget* owner, int& skinNumber, const QSize& picture);

    GeometryCommand command() const override;
    QComboBox* unitBox() const { return m_unit; } // "pixels", "percent"
    QCheckBox* lockBox() const { return m_lock; }
    QComboBox* filterBox() const { return m_filter; }
    bool percent() const;

private:
    void sideEdited(bool widthEdited);
    void unitChanged();

    QComboBox* m_unit = nullptr;
    QCheckBox* m_lock = nullptr;
    QComboBox* m_filter = nullptr;
    bool m_syncing = false;
};

class frmCanvas : public SizeDialog {
    Q_OBJECT
public:
    // background: the fill offered first, the colour around the picture in its window.
    frmCanvas(QWidget* owner, int& skinNumber, const QSize& picture, const QColor& background);

    GeometryCommand command() const override;
    QButtonGroup* anchors() const { return m_anchors; } // ids 0 to 8, rows from the top left
    QComboBox* fillBox() const { return m_fillBox; }
    QColor fill() const { return m_fill; }

private:
    void fillChosen(int index);

    QButtonGroup* m_anchors = nullptr;
    QComboBox* m_fillBox = nullptr;
    QLabel* m_swatch = nullptr;
    QColor m_background;
    QColor m_fill;
};

} // namespace pixmoor

#pragma once
// The dialog of an effect's strength: one slider per number of the effect, each with its value
// beside it, OK and Cancel, skinned as the studio's other windows. It only holds the values;
// what they show and what OK runs is ImageAdjust's (image_adjust.h).

#include "adjust_rules.h"
#include "platform/ui/caption_skin.h"
#include "suite/skin.h"

#include <QDialog>
#include <QList>

class QLabel;
class QPushButton;
class QSlider;

namespace pixmoor {

class frmAdjust : public QDialog, public ks::SkinnedWindow {
    Q_OBJECT
public:
    frmAdjust(QWidget* owner, int& skinNumber, const AdjustRow& row, const QList<int>& values);
    ~frmAdjust() override;

    void RefreshFull() override;

    const AdjustRow& row() const { return m_row; }
    QList<int> values() const;
    // What OK runs: the effect's arguments for the values at full size.
    QList<double> arguments() const { return AdjustArguments(m_row, values()); }

    QSlider* slider(int index) const { return m_sliders.value(index); }
    QLabel* valueLabel(int index) const { return m_values.value(index); }
    QPushButton* okButton() const { return m_ok; }

Q_SIGNALS:
    void valuesChanged();

private:
    const AdjustRow& m_row;
    int& m_skinNumber;
    ks::platform::CaptionSkin m_skin;
    QList<QSlider*> m_sliders;
    QList<QLabel*> m_values;
    QPushButton* m_ok = nullptr;
};

} // namespace pixmoor

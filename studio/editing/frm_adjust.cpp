/*
 * Builds an adjustment dialog from an AdjustRow. Each slider spec gets a row holding a caption, a
 * horizontal slider and a right-aligned value label, and OK and Cancel come last. Moving a slider
 * rewrites its label through AdjustValueText and emits valuesChanged. values() reads the sliders
 * back in spec order. The skin is painted at the end of construction and again in RefreshFull, and
 * each paint is followed by a resize to fit.
 */
#include "frm_adjust.h"

#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>

namespace pixmoor {
namespace {

// "&Brightness..." titles its dialog "Brightness".
QString TitleOf(const AdjustRow& row)
{
    // Removes every ampersand mnemonic marker, then one trailing ellipsis, so "&Brightness..."
    // becomes "Brightness". A caption without "..." keeps its last characters.
    QString title = QString::fromLatin1(row.caption);
    title.remove(QLatin1Char('&'));
    if (title.endsWith(QLatin1String("...")))
        title.chop(3);
    return title;
}

} // namespace

frmAdjust::frmAdjust(QWidget* owner, int& skinNumber, const AdjustRow& row,
                     const QList<int>& values)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      m_row(row), m_skinNumber(skinNumber)
{
    setObjectName(QStringLiteral("frmAdjust"));
    setWindowTitle(TitleOf(row));
    // Window-modal: only the owner's window chain is blocked while the dialog is open.
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    for (qsizetype i = 0; i < row.sliders.size(); ++i) {
        const AdjustSlider& spec = row.sliders.at(i);
        auto* slider = new QSlider(Qt::Horizontal, this);
        slider->setObjectName(QStringLiteral("slider%1").arg(i));
        slider->setRange(spec.minimum, spec.maximum);
        // Arrows step by one, Page Up and Down by a tenth of the range.
        slider->setSingleStep(1);
        // The page step is an integer tenth of the span, never below 1. A range of -100 to 100
        // pages by 20; a range of 0 to 5 pages by 1 rather than 0.
        slider->setPageStep(std::max(1, (spec.maximum - spec.minimum) / 10));
        // When there are fewer starting values than sliders, the missing ones start at the
        // slider's minimum.
        slider->setValue(values.value(i, spec.minimum));
        slider->setMinimumWidth(220);
        auto* caption = new QLabel(QString::fromLatin1(spec.caption), this);
        caption->setBuddy(slider);
        auto* value = new QLabel(AdjustValueText(spec, slider->value()), this);
        value->setObjectName(QStringLiteral("value%1").arg(i));
        // Wide enough for the longest value, so the slider does not move as it changes.
        const QFontMetrics metrics(value->font());
        int widest = 0;
        // Both ends of the range are measured. When the spec has names, every value in between is
        // measured too, because a name in the middle can be wider than either end.
        for (int v : {spec.minimum, spec.maximum})
            widest = std::max(widest, metrics.horizontalAdvance(AdjustValueText(spec, v)));
        if (spec.names) {
            for (int v = spec.minimum; v <= spec.maximum; ++v)
                widest = std::max(widest, metrics.horizontalAdvance(AdjustValueText(spec, v)));
        }
        // Four pixels of slack beyond the widest text.
        value->setMinimumWidth(widest + 4);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(caption, int(i), 0);
        grid->addWidget(slider, int(i), 1);
        grid->addWidget(value, int(i), 2);
        // The lambda holds a reference to the spec inside row, so row's sliders must outlive the
        // dialog, as m_row already requires.
        connect(slider, &QSlider::valueChanged, this, [this, value, &spec](int now) {
            value->setText(AdjustValueText(spec, now));
            Q_EMIT valuesChanged();
        });
        m_sliders << slider;
        m_values << value;
    }
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Runs after every child is added, so adjustSize fits the complete grid.
    RefreshFull();
    // With an empty slider list, focus stays where Qt puts it.
    if (!m_sliders.isEmpty())
        m_sliders.first()->setFocus();
}

frmAdjust::~frmAdjust() = default;

void frmAdjust::RefreshFull()
{
    ks::PaintSkin(this, m_skin, m_skinNumber);
    adjustSize();
}

// One integer per slider, in the order the sliders were built, which is the order of row.sliders.
QList<int> frmAdjust::values() const
{
    QList<int> now;
    for (const QSlider* slider : m_sliders)
        now << slider->value();
    return now;
}

} // namespace pixmoor

/*
 * Builds the cleaner's fixed-size window by hand: a caption, four check boxes placed at set pixel
 * positions in two columns, and a button whose click turns the ticked boxes into CleanerBox values
 * for ClearSettings. The window is the parent of every widget, so Qt deletes them with it, and the
 * public pointers stay valid for the window's life.
 */
#include "frm_reg_clear.h"

#include "settings_cleaner.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

namespace purgano {
namespace {

// Every box gets the same 170 x 20 size and only its place differs; passing the window as parent
// hands it ownership.
QCheckBox* addBox(QWidget* window, const char* name, const QString& caption, int x, int y)
{
    auto* box = new QCheckBox(caption, window);
    box->setObjectName(QString::fromLatin1(name));
    box->setGeometry(x, y, 170, 20);
    return box;
}

} // namespace

frmRegClear::frmRegClear(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmRegClear"));
    setWindowTitle(QStringLiteral("Settings Manager"));
    setFixedSize(357, 112);

    auto* label =
        new QLabel(QStringLiteral("Check Mark the Items you wish to delete settings for:"), this);
    label->setObjectName(QStringLiteral("Label1"));
    label->setGeometry(8, 8, 341, 20);
    chkPX = addBox(this, "chkPX", QStringLiteral("Pixmoor Studio Settings"), 8, 56);
    chkTM = addBox(this, "chkTM", QStringLiteral("Tunmoor Studio Settings"), 8, 80);
    chkIM = addBox(this, "chkIM", QStringLiteral("Inkmoor Studio Settings"), 184, 32);
    chkHM = addBox(this, "chkHM", QStringLiteral("Hubmoor Studio Settings"), 184, 56);

    Command1 = new QPushButton(QStringLiteral("Clear Settings"), this);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(264, 88, 81, 17);
    // The button is small; a font that fits it keeps its caption whole.
    QFont small = Command1->font();
    small.setPixelSize(11);
    Command1->setFont(small);
    connect(Command1, &QPushButton::clicked, this, &frmRegClear::clearChecked);
}

// The boxes are read in a fixed order, but ClearSettings walks its own order, so the order of this
// list does not matter; with no box ticked the list is empty and nothing is erased.
void frmRegClear::clearChecked()
{
    QList<CleanerBox> checked;
    if (chkPX->isChecked())
        checked << CleanerBox::Pixmoor;
    if (chkTM->isChecked())
        checked << CleanerBox::Tunmoor;
    if (chkIM->isChecked())
        checked << CleanerBox::Inkmoor;
    if (chkHM->isChecked())
        checked << CleanerBox::Hubmoor;
    ClearSettings(checked);
}

} // namespace purgano

/*
 * Builds two size dialogs on a common base. SizeDialog owns the width and height boxes, the
 * problem label and OK; each subclass builds its own rows and then calls finishLayout. Each side
 * edit runs check, which asks the subclass's command for a GeometryCommand; the problem is shown
 * and OK disabled whenever the command is not ok. accept asks again, so Enter cannot close the
 * dialog on a refused size. frmResize ties the sides together while locked and converts between
 * pixels and percent. frmCanvas adds a nine-way anchor and a fill colour.
 */
#include "frm_size_dialogs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace pixmoor {
namespace {

// Wide enough to type a side too large, so that the reason shows instead of a silent clamp.
constexpr int kLargestTyped = 1'000'000;

// The range of 0 to one million lets a zero or oversized side be typed and then reported by the
// command.
QSpinBox* SideBox(QWidget* parent, const QString& name, int value)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(0, kLargestTyped);
    box->setValue(value);
    return box;
}

// Indices into the fill list, in the order its items are added.
enum Fill { FillBackground, FillWhite, FillBlack, FillTransparent, FillOther };

} // namespace

SizeDialog::SizeDialog(QWidget* owner, int& skinNumber, const QSize& picture, const QString& title)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      m_picture(picture), m_skinNumber(skinNumber)
{
    setWindowTitle(title);
    setWindowModality(Qt::WindowModal);
    // Both boxes start at the picture's current size.
    m_width = SideBox(this, QStringLiteral("width"), picture.width());
    m_height = SideBox(this, QStringLiteral("height"), picture.height());
    m_problem = new QLabel(this);
    m_problem->setObjectName(QStringLiteral("problem"));
    m_problem->setWordWrap(true);
}

SizeDialog::~SizeDialog() = default;

// Called from each subclass constructor after ownRows is built. The rows go between the sides and
// the problem label, and check there reaches the subclass's command.
void SizeDialog::finishLayout(QWidget* ownRows)
{
    auto* layout = new QVBoxLayout(this);
    auto* sides = new QFormLayout;
    auto* widthLabel = new QLabel(QStringLiteral("&Width:"), this);
    widthLabel->setBuddy(m_width);
    auto* heightLabel = new QLabel(QStringLiteral("&Height:"), this);
    heightLabel->setBuddy(m_height);
    sides->addRow(widthLabel, m_width);
    sides->addRow(heightLabel, m_height);
    layout->addLayout(sides);
    layout->addWidget(ownRows);
    layout->addWidget(m_problem);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Connected only after m_ok exists, because check enables and disables it.
    connect(m_width, &QSpinBox::valueChanged, this, &SizeDialog::check);
    connect(m_height, &QSpinBox::valueChanged, this, &SizeDialog::check);
    RefreshFull();
    m_width->setFocus();
    m_width->selectAll();
}

void SizeDialog::RefreshFull()
{
    ks::PaintSkin(this, m_skin, m_skinNumber);
    adjustSize();
}

void SizeDialog::check()
{
    const GeometryCommand now = command();
    m_problem->setText(now.problem);
    // The problem text shows only for a refused command, the same case that disables OK.
    m_problem->setVisible(!now.ok());
    m_ok->setEnabled(now.ok());
}

void SizeDialog::accept()
{
    // Enter with values no picture can have keeps the dialog open, its reason showing.
    if (!command().ok())
        return;
    QDialog::accept();
}

frmResize::frmResize(QWidget* owner, int& skinNumber, const QSize& picture)
    : SizeDialog(owner, skinNumber, picture, QStringLiteral("Resize Image"))
{
    setObjectName(QStringLiteral("frmResize"));
    auto* rows = new QWidget(this);
    auto* form = new QFormLayout(rows);
    form->setContentsMargins(0, 0, 0, 0);
    m_unit = new QComboBox(rows);
    m_unit->setObjectName(QStringLiteral("unit"));
    m_unit->addItems({QStringLiteral("pixels"), QStringLiteral("percent")});
    m_lock = new QCheckBox(QStringLiteral("&Keep aspect ratio"), rows);
    m_lock->setObjectName(QStringLiteral("lock"));
    m_lock->setChecked(true);
    m_filter = new QComboBox(rows);
    m_filter->setObjectName(QStringLiteral("filter"));
    m_filter->addItems(ResizeFilterCaptions());
    auto* unitLabel = new QLabel(QStringLiteral("&Units:"), rows);
    unitLabel->setBuddy(m_unit);
    auto* filterLabel = new QLabel(QStringLiteral("&Filter:"), rows);
    filterLabel->setBuddy(m_filter);
    form->addRow(unitLabel, m_unit);
    form->addRow(QString(), m_lock);
    form->addRow(filterLabel, m_filter);
    finishLayout(rows);
    setTabOrder(heightBox(), m_unit);
    setTabOrder(m_unit, m_lock);
    setTabOrder(m_lock, m_filter);

    // These connections come after finishLayout's, so check runs before sideEdited for the typed
    // box. sideEdited runs check again after it moves the other side.
    connect(widthBox(), &QSpinBox::valueChanged, this, [this] { sideEdited(true); });
    connect(heightBox(), &QSpinBox::valueChanged, this, [this] { sideEdited(false); });
    connect(m_unit, &QComboBox::currentIndexChanged, this, &frmResize::unitChanged);
    // Locking again makes the height follow the width at once.
    connect(m_lock, &QCheckBox::toggled, this, [this](bool locked) {
        if (locked)
            sideEdited(true);
    });
    // Shows the starting state for the picture's own size.
    check();
}

bool frmResize::percent() const
{
    // Index 1 is "percent", the second item of the unit list.
    return m_unit->currentIndex() == 1;
}

void frmResize::sideEdited(bool widthEdited)
{
    // m_syncing stops the other box's own valueChanged from re-entering here while it is being
    // set.
    if (m_syncing || !m_lock->isChecked())
        return;
    QSpinBox* edited = widthEdited ? widthBox() : heightBox();
    QSpinBox* other = widthEdited ? heightBox() : widthBox();
    const int from = widthEdited ? m_picture.width() : m_picture.height();
    const int otherFrom = widthEdited ? m_picture.height() : m_picture.width();
    auto following = [&](int value, int sideFrom, int otherSideFrom) {
        // In percent, the other side takes the same number, since equal percentages keep the
        // ratio: a width of 50 gives a height of 50. In pixels, SideKeepingAspect scales the side.
        return percent() ? value : SideKeepingAspect(value, sideFrom, otherSideFrom);
    };
    // A pair that already keeps the ratio stays as typed: Enter reports the value again, and
    // working back from the rounded side could move the side typed first.
    if (following(other->value(), otherFrom, from) == edited->value())
        return;
    const int follows = following(edited->value(), from, otherFrom);
    // Set around the write so the other box's signal is ignored; check then runs once with both
    // sides final.
    m_syncing = true;
    other->setValue(follows);
    m_syncing = false;
    check();
}

void frmResize::unitChanged()
{
    // The same size in the other unit.
    m_syncing = true;
    // Pixels to percent, rounded. A width of 300 on a 1200-wide picture gives 25. qMax keeps a
    // zero-sized picture from dividing by zero.
    if (percent()) {
        widthBox()->setValue(
            int(std::lround(100.0 * widthBox()->value() / qMax(1, m_picture.width()))));
        heightBox()->setValue(
            int(std::lround(100.0 * heightBox()->value() / qMax(1, m_picture.height()))));
    } else {
        // Percent back to pixels through PixelsFromPercent, the same conversion command uses.
        widthBox()->setValue(PixelsFromPercent(m_picture.width(), widthBox()->value()));
        heightBox()->setValue(PixelsFromPercent(m_picture.height(), heightBox()->value()));
    }
    m_syncing = false;
    check();
}

GeometryCommand frmResize::command() const
{
    QSize size(widthBox()->value(), heightBox()->value());
    // Percent values become pixels first, so SizeProblem and ResizeCommand always see pixels.
    if (percent())
        size = QSize(PixelsFromPercent(m_picture.width(), size.width()),
                     PixelsFromPercent(m_picture.height(), size.height()));
    // In the dialog a side of 0 is no size at all; the lock keeps the aspect ratio.
    if (const QString problem = SizeProblem(size); !problem.isEmpty()) {
        // A command carrying only the problem text, which check shows.
        GeometryCommand refused;
        refused.problem = problem;
        return refused;
    }
    // The filter index passes straight through as a ResizeFilter, so the order of
    // ResizeFilterCaptions must match that enumeration.
    return ResizeCommand(m_picture, size.width(), size.height(),
                         ResizeFilter(m_filter->currentIndex()));
}

frmCanvas::frmCanvas(QWidget* owner, int& skinNumber, const QSize& picture,
                     const QColor& background)
    : SizeDialog(owner, skinNumber, picture, QStringLiteral("Canvas Size")),
      m_background(background.isValid() ? background : QColor(Qt::white)), m_fill(m_background)
{
    setObjectName(QStringLiteral("frmCanvas"));
    auto* rows = new QWidget(this);
    auto* form = new QFormLayout(rows);
    form->setContentsMargins(0, 0, 0, 0);

    auto* places = new QWidget(rows);
    auto* grid = new QGridLayout(places);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    m_anchors = new QButtonGroup(this);
    m_anchors->setExclusive(true);
    static const char* const kArrows[9] = {"\u2196", "\u2191", "\u2197", "\u2190", "\u2022",
                                           "\u2192", "\u2199", "\u2193", "\u2198"};
    // place is row*3 + column: 0 is top-left, 4 the centre, 8 bottom-right. The group id is the
    // same number.
    for (int place = 0; place < 9; ++place) {
        auto* button = new QToolButton(places);
        button->setObjectName(QStringLiteral("anchor%1").arg(place));
        button->setText(QString::fromUtf8(kArrows[place]));
        button->setCheckable(true);
        button->setFixedSize(24, 24);
        m_anchors->addButton(button, place);
        grid->addWidget(button, place / 3, place % 3);
    }
    // The centre is checked by default. Because the group is exclusive, checkedId stays within 0
    // to 8 from here on.
    m_anchors->button(4)->setChecked(true);
    auto* anchorLabel = new QLabel(QStringLiteral("Anchor:"), rows);
    form->addRow(anchorLabel, places);

    auto* fillRow = new QWidget(rows);
    auto* fillLayout = new QHBoxLayout(fillRow);
    fillLayout->setContentsMargins(0, 0, 0, 0);
    m_fillBox = new QComboBox(fillRow);
    m_fillBox->setObjectName(QStringLiteral("fill"));
    m_fillBox->addItems({QStringLiteral("Background"), QStringLiteral("White"),
                         QStringLiteral("Black"), QStringLiteral("Transparent"),
                         QStringLiteral("Other...")});
    m_swatch = new QLabel(fillRow);
    m_swatch->setFixedSize(24, 18);
    m_swatch->setAutoFillBackground(true);
    fillLayout->addWidget(m_fillBox, 1);
    fillLayout->addWidget(m_swatch);
    auto* fillLabel = new QLabel(QStringLiteral("&Fill:"), rows);
    fillLabel->setBuddy(m_fillBox);
    form->addRow(fillLabel, fillRow);
    finishLayout(rows);

    // activated fires even when the same item is chosen again, so picking Other... a second time
    // reopens the colour dialog.
    connect(m_fillBox, &QComboBox::activated, this, &frmCanvas::fillChosen);
    // The swatch shows the background before any choice is made.
    fillChosen(FillBackground);
    check();
}

void frmCanvas::fillChosen(int index)
{
    switch (index) {
    case FillBackground:
        m_fill = m_background;
        break;
    case FillWhite:
        m_fill = Qt::white;
        break;
    case FillBlack:
        m_fill = Qt::black;
        break;
    case FillTransparent:
        // Fully transparent black.
        m_fill = QColor(0, 0, 0, 0);
        break;
    case FillOther: {
        // Cancelled, the colour stays what it was.
        const QColor chosen = QColorDialog::getColor(m_fill, this, QStringLiteral("Fill"),
                                                     QColorDialog::ShowAlphaChannel);
        if (chosen.isValid())
            m_fill = chosen;
        break;
    }
    // An index outside the list leaves the fill unchanged, but the swatch is still repainted.
    default:
        break;
    }
    QPalette palette = m_swatch->palette();
    palette.setColor(QPalette::Window, m_fill);
    m_swatch->setPalette(palette);
}

GeometryCommand frmCanvas::command() const
{
    // The anchor id passes on as laid out above, 0 to 8; any further checking is CanvasCommand's.
    return CanvasCommand(m_picture, QSize(widthBox()->value(), heightBox()->value()),
                         m_anchors->checkedId(), m_fill);
}

} // namespace pixmoor

/*
 * Builds and runs the merge window. It holds two small boxes for the first and second image, and a
 * blend-settings group whose range tool feeds two hidden scroll bars. A blend-type list follows,
 * with a preview panel and a thumbnail panel that can be toggled in and out. Most user changes
 * clear m_tag, the dirty mark. load restores position, panels and type from settings and starts
 * picking at once. unload runs once from closeEvent; it stops the two half-second timers, saves
 * the layout and clears the shared merge flags in StudioState.
 */
#include "frm_merge.h"

#include "editing_host.h"
#include "merge_keys.h"
#include "range_tool.h"
#include "studio/studio_state.h"
#include "suite/app_identity.h"
#include "suite/flat_button.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

namespace pixmoor {
namespace {

using ks::platform::ImagingControl;

// The pick button's caption is also its state: kPick means not picking, kAccept means picking.
// pickButton switches between the two.
const char kPick[] = "...";
const char kAccept[] = "Accept";

// Each box has a fixed size the layouts cannot change, and it fits its picture while keeping the
// aspect ratio.
ImagingControl* ImageBox(QWidget* parent, QSize size)
{
    auto* box = new ImagingControl(parent);
    box->setFitMode(ImagingControl::FitAspectRatio);
    box->setFixedSize(size);
    return box;
}

// Both conversions round to the nearest whole unit, using ImagingControl's twips-per-pixel factor.
int ToPixels(int twips)
{
    return int(std::lround(twips / ImagingControl::twipsPerPixel()));
}

int ToTwips(int pixels)
{
    return int(std::lround(pixels * ImagingControl::twipsPerPixel()));
}

} // namespace

QStringList BlendTypeNames()
{
    // A position in this list is a style number. Index 5 is Superimpose, and the thumbnail styles
    // 2, 3, 5 and 6 are If Lighter, Additive, Superimpose and Left to Right. Inserting or moving a
    // name shifts every style after it.
    return {QStringLiteral("Normal"),           QStringLiteral("If Darker"),
            QStringLiteral("If Lighter"),       QStringLiteral("Additive"),
            QStringLiteral("Subtractive"),      QStringLiteral("Superimpose"),
            QStringLiteral("Left to Right"),    QStringLiteral("Right to Left"),
            QStringLiteral("Vert. to Center"),  QStringLiteral("Vert. from Center"),
            QStringLiteral("Top to Bottom"),    QStringLiteral("Bottom to Top"),
            QStringLiteral("Horiz. to Center"), QStringLiteral("Horiz. from Center")};
}

frmMerge::frmMerge(StudioState& state, EditingHost& host)
    : QWidget(host.mainWindow(),
              Qt::Tool | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint),
      m_state(state), m_host(host)
{
    setObjectName(QStringLiteral("frmMerge"));
    // The window is freed after it closes, once closeEvent has run unload.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Image Merge"));
    // Never narrower than 3030 or lower than 1000 twips.
    setMinimumSize(ToPixels(3030), ToPixels(1000));
    // The controls must exist before load, which sets the list, toggles the panels and paints the
    // skin over them.
    buildControls();
    load();
}

frmMerge::~frmMerge() = default;

void frmMerge::buildControls()
{
    auto* outer = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    outer->addLayout(left);

    m_fMain = new QGroupBox(QStringLiteral("Orignal Image"), this);
    m_home = ImageBox(m_fMain, QSize(160, 120));
    (new QVBoxLayout(m_fMain))->addWidget(m_home);
    m_fO = new QGroupBox(QStringLiteral("Combind With Image"), this);
    m_second = ImageBox(m_fO, QSize(160, 120));
    m_command1 = new ks::uButton(QLatin1String(kPick), m_fO);
    auto* second = new QVBoxLayout(m_fO);
    second->addWidget(m_second);
    second->addWidget(m_command1);
    auto* images = new QHBoxLayout;
    images->addWidget(m_fMain);
    images->addWidget(m_fO);
    left->addLayout(images);

    m_settings = new QGroupBox(QStringLiteral("Blend Settings"), this);
    auto* grid = new QGridLayout(m_settings);
    grid->addWidget(new QLabel(QStringLiteral("Superimpose Max"), m_settings), 0, 0);
    // Both labels start at 50 to match the starting values of the scroll bars and the range tool.
    m_pctMax = new QLabel(QStringLiteral("50"), m_settings);
    m_pctMax->setObjectName(QStringLiteral("lblPctMax"));
    grid->addWidget(m_pctMax, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Superimpose Min"), m_settings), 1, 0);
    m_pctMin = new QLabel(QStringLiteral("50"), m_settings);
    m_pctMin->setObjectName(QStringLiteral("lblPctMin"));
    grid->addWidget(m_pctMin, 1, 1);
    m_range = new RangeTool(m_settings);
    m_range->setMinimumSize(233, 48);
    m_range->setLowerValue(50);
    m_range->setUpperValue(50);
    grid->addWidget(m_range, 2, 0, 1, 2);
    // These two scroll bars are never shown; they hold the superimpose maximum and minimum, 0 to
    // 100. Their valueChanged handlers update the labels and clear the tag.
    for (QScrollBar** slider : {&m_slider1, &m_slider2}) {
        *slider = new QScrollBar(Qt::Horizontal, m_settings);
        (*slider)->setRange(0, 100);
        (*slider)->setValue(50);
        (*slider)->hide();
    }
    left->addWidget(m_settings);

    auto* typeRow = new QHBoxLayout;
    m_type = new QLabel(QStringLiteral("Blend Type:"), this);
    m_type->setObjectName(QStringLiteral("lblType"));
    m_combo = new QComboBox(this);
    m_combo->addItems(BlendTypeNames());
    typeRow->addWidget(m_type);
    typeRow->addWidget(m_combo, 1);
    left->addLayout(typeRow);
    m_info =
        new QLabel(QStringLiteral("Click or select any image in the Pixmoor Program..."), this);
    m_info->setObjectName(QStringLiteral("lblInfo"));
    m_info->hide();
    left->addWidget(m_info);
    auto* buttons = new QHBoxLayout;
    m_cmdB2 = new ks::uButton(QStringLiteral("Thumbnails >>"), this);
    m_cmdB1 = new ks::uButton(QStringLiteral("Preview Window >>"), this);
    m_done = new ks::uButton(QStringLiteral("Done"), this);
    buttons->addWidget(m_cmdB2);
    buttons->addWidget(m_cmdB1);
    buttons->addWidget(m_done);
    left->addLayout(buttons);

    m_fP = new QGroupBox(QStringLiteral("Preview"), this);
    m_preview = ImageBox(m_fP, QSize(240, 180));
    m_moveLeft = new ks::uButton(QStringLiteral("<<"), m_fP);
    auto* preview = new QVBoxLayout(m_fP);
    preview->addWidget(m_preview);
    preview->addWidget(m_moveLeft);
    m_fP->hide();
    outer->addWidget(m_fP);
    m_lbl2 = new QGroupBox(QStringLiteral("Thumbnails"), this);
    auto* thumbs = new QGridLayout(m_lbl2);
    // Two columns: thumbnail i sits at row i/2, column i%2, giving 0 1 on top and 2 3 below.
    for (size_t i = 0; i < m_thumbs.size(); ++i) {
        m_thumbs[i] = ImageBox(m_lbl2, QSize(80, 60));
        thumbs->addWidget(m_thumbs[i], int(i) / 2, int(i) % 2);
    }
    m_lbl2->hide();
    outer->addWidget(m_lbl2);

    // -1 marks a box that is not a thumbnail, so any button on it zooms.
    for (ImagingControl* box : {m_home, m_second, m_preview})
        watchMouse(box, -1);
    for (size_t i = 0; i < m_thumbs.size(); ++i)
        watchMouse(m_thumbs[i], int(i));
    connect(m_command1, &ks::uButton::Click, this, &frmMerge::pickButton);
    connect(m_cmdB1, &ks::uButton::Click, this, &frmMerge::togglePreview);
    connect(m_cmdB2, &ks::uButton::Click, this, &frmMerge::toggleThumbnails);
    connect(m_done, &ks::uButton::Click, this, &QWidget::close);
    connect(m_moveLeft, &ks::uButton::Click, this,
            [this] { m_home->setPicture(m_preview->picture()); });
    // Choosing a blend type clears the tag and saves the index through typeChosen.
    connect(m_combo, &QComboBox::currentIndexChanged, this, &frmMerge::typeChosen);
    connect(m_slider1, &QScrollBar::valueChanged, this, [this](int value) {
        m_pctMax->setText(QString::number(value));
        m_tag.clear();
    });
    connect(m_slider2, &QScrollBar::valueChanged, this, [this](int value) {
        m_pctMin->setText(QString::number(value));
        m_tag.clear();
    });
    // The lower end of the range feeds the minimum and the upper end the maximum. The scroll bars
    // emit only when their value really changes, so the tag clears only on a real move.
    connect(m_range, &RangeTool::RangeChanged, this, [this] {
        m_slider2->setValue(m_range->LowerValue());
        m_slider1->setValue(m_range->UpperValue());
    });
    m_tImg.setInterval(500);
    connect(&m_tImg, &QTimer::timeout, this, [this] {
        // Each half second, a tag that differs from the one last seen means a new second image, so
        // the blend is marked dirty.
        if (m_secondTag != m_lastSecondTag) {
            m_tag.clear();
            m_lastSecondTag = m_secondTag;
        }
    });
    m_tSelect.setInterval(500);
    // ImageDone turns true about half a second after load starts the timers. It stays true until
    // unload resets it.
    connect(&m_tSelect, &QTimer::timeout, this, [this] { m_imageDone = true; });
}

void frmMerge::load()
{
    // A non-empty mark while loading. Setting the blend type below clears it, unless the saved
    // index is 0: that is the list's starting index, so no change signal fires.
    m_tag = QStringLiteral("Working");
    // Set here and cleared in unload.
    m_state.MergeOpen = true;
    const QString left = ks::SettingsGet(ks::app::kPixmoor, keys::kMergeLeft.sectionName(),
                                         keys::kMergeLeft.keyName());
    const QString top = ks::SettingsGet(ks::app::kPixmoor, keys::kMergeTop.sectionName(),
                                        keys::kMergeTop.keyName());
    bool leftOk = false, topOk = false;
    const int leftTwips = left.toInt(&leftOk);
    const int topTwips = top.toInt(&topOk);
    // The position is restored only when both saved values parse as integers; otherwise the window
    // keeps its default place.
    if (leftOk && topOk)
        move(ToPixels(leftTwips), ToPixels(topTwips));
    ks::PaintSkin(this, m_skin, m_state.SkinNumber);
    // Both panels start hidden, so each toggle here shows its panel when the saved setting is
    // true.
    if (ks::SettingsRead(ks::app::kPixmoor, keys::kMergePreviewShown))
        togglePreview();
    if (ks::SettingsRead(ks::app::kPixmoor, keys::kMergeThumbnailsShown))
        toggleThumbnails();
    const int type = ks::SettingsRead(ks::app::kPixmoor, keys::kMergeTypeIndex);
    // An index outside the list falls back to 5, Superimpose.
    m_combo->setCurrentIndex(type >= 0 && type < m_combo->count() ? type : 5);
    // The button starts captioned kPick, so this call turns picking on and shows the hint.
    pickButton(); // picking starts at once
    ColorSet();
    m_tImg.start();
    m_tSelect.start();
}

void frmMerge::RefreshFull()
{
    ks::PaintSkin(this, m_skin, m_state.SkinNumber);
    ColorSet();
    adjustSize();
}

void frmMerge::ColorSet()
{
    // Frames, labels and the range tool take the skin's text colour; the frames and the three
    // large boxes take the window background. An invalid text colour leaves the text colours as
    // they were.
    const QColor text = m_skin.textColor();
    const QColor back = palette().window().color();
    for (QGroupBox* frame : {m_fMain, m_fO, m_settings, m_fP, m_lbl2}) {
        QPalette colours = frame->palette();
        colours.setColor(QPalette::Window, back);
        if (text.isValid())
            colours.setColor(QPalette::WindowText, text);
        frame->setPalette(colours);
    }
    for (QLabel* label : findChildren<QLabel*>()) {
        QPalette colours = label->palette();
        if (text.isValid())
            colours.setColor(QPalette::WindowText, text);
        label->setPalette(colours);
    }
    for (ImagingControl* box : {m_home, m_second, m_preview})
        box->setBackgroundColor(back);
    if (text.isValid())
        m_range->setColor(text);
}

void frmMerge::pickButton()
{
    if (m_command1->Caption() == QLatin1String(kPick)) {
        m_state.MergePicking = true;
        m_command1->setCaption(QLatin1String(kAccept));
        m_info->show();
    } else {
        m_state.MergePicking = false;
        m_command1->setCaption(QLatin1String(kPick));
        m_info->hide();
    }
}

void frmMerge::takeFile(const QString& path)
{
    // The box loads the file, and its path becomes the tag, so the timer sees a new image whenever
    // the path differs.
    m_second->setFileName(path);
    m_secondTag = path;
}

void frmMerge::takePicture(const QImage& picture)
{
    // The box's file name is cleared before the picture is set.
    m_second->document().setFileName(QString());
    m_second->setPicture(picture);
    // Alternates between two marks, so each new picture changes the tag even without a path to
    // tell it apart.
    m_secondTag = m_secondTag == QLatin1String("n") ? QStringLiteral("t") : QStringLiteral("n");
}

void frmMerge::togglePreview()
{
    // Showing the preview clears the tag so that the blend is redone for it; hiding does not.
    // adjustSize then grows or shrinks the window around the panel.
    if (!m_fP->isHidden()) {
        m_cmdB1->setCaption(QStringLiteral("Preview Window >>"));
        m_fP->hide();
    } else {
        m_cmdB1->setCaption(QStringLiteral("<< Preview Window"));
        m_fP->show();
        m_tag.clear();
    }
    adjustSize();
}

void frmMerge::toggleThumbnails()
{
    // Same pattern as the preview: showing the thumbnails clears the tag, hiding does not.
    if (!m_lbl2->isHidden()) {
        m_cmdB2->setCaption(QStringLiteral("Thumbnails >>"));
        m_lbl2->hide();
    } else {
        m_cmdB2->setCaption(QStringLiteral("<< Thumbnails"));
        m_lbl2->show();
        m_tag.clear();
    }
    adjustSize();
}

void frmMerge::typeChosen(int index)
{
    m_tag.clear();
    // The index is saved at once, so load brings back the last type chosen.
    ks::SettingsWrite(ks::app::kPixmoor, keys::kMergeTypeIndex, index);
}

void frmMerge::MakePreviews()
{
    // Does nothing while the thumbnails are hidden.
    if (m_lbl2->isHidden())
        return;
    for (size_t i = 0; i < m_thumbs.size(); ++i) {
        ImagingControl* thumb = m_thumbs[i];
        // Per thumbnail, the steps run in this order: set the first image with merging off, turn
        // merging on with the thumbnail's style and the maximum then minimum percentages, set the
        // second image, then turn merging off again.
        thumb->setMerge(false);
        thumb->setPicture(m_home->picture());
        thumb->setMerge(true, kThumbnailStyles[i], m_slider1->value(), m_slider2->value());
        thumb->setPicture(m_second->picture());
        thumb->setMerge(false);
    }
}

void frmMerge::watchMouse(ImagingControl* box, int thumbnail)
{
    connect(box, &ImagingControl::mouseDown, this,
            [this, box, thumbnail](int button, int, int, int) {
                // On a plain box any button zooms. On a thumbnail the right button zooms and any
                // other picks that thumbnail's style; thumbnail 1, for example, sets the list to
                // 3, Additive.
                if (thumbnail < 0 || button == ImagingControl::RightButton)
                    Q_EMIT zoomPressed(box);
                else
                    m_combo->setCurrentIndex(kThumbnailStyles[size_t(thumbnail)]);
            });
    connect(box, &ImagingControl::mouseUp, this, [this, thumbnail](int button, int, int, int) {
        // A release ends the zoom in the same cases that started one.
        if (thumbnail < 0 || button == ImagingControl::RightButton)
            Q_EMIT zoomReleased();
    });
}

void frmMerge::keyPressEvent(QKeyEvent* event)
{
    // Keys that reach the window itself go to the host's command handling. Accepting them keeps
    // them from passing on to the parent.
    m_host.keyCommand(event->key(), event->modifiers());
    event->accept();
}

void frmMerge::closeEvent(QCloseEvent* event)
{
    unload();
    event->accept();
}

void frmMerge::unload()
{
    // Guarded so that a second call does nothing.
    if (m_unloaded)
        return;
    m_unloaded = true;
    m_tImg.stop();
    m_tSelect.stop();
    // The position is saved in twips, the unit load reads back.
    ks::SettingsWrite(ks::app::kPixmoor, keys::kMergeLeft, QString::number(ToTwips(x())));
    ks::SettingsWrite(ks::app::kPixmoor, keys::kMergeTop, QString::number(ToTwips(y())));
    // Panel states are saved as the words True and False, which load reads with SettingsRead.
    ks::SettingsWrite(ks::app::kPixmoor, keys::kMergePreviewShown,
                      QString::fromLatin1(m_fP->isHidden() ? "False" : "True"));
    ks::SettingsWrite(ks::app::kPixmoor, keys::kMergeThumbnailsShown,
                      QString::fromLatin1(m_lbl2->isHidden() ? "False" : "True"));
    // Both shared flags are cleared, picking included, whatever the pick button showed.
    m_state.MergeOpen = false;
    m_state.MergePicking = false;
    m_imageDone = false;
    m_skin.detach();
}

} // namespace pixmoor

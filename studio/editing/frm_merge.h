#pragma once
// The merge window "Image Merge": the first image (the target's), the second image picked
// anywhere in the studio, the blend type and its two percentages, the preview and four
// thumbnails. It only holds the choices and sets its dirty mark; the target window's merge
// timer (ImageMerge) does the blending.

#include "platform/ui/caption_skin.h"
#include "platform/ui/imaging.h"
#include "suite/skin.h"

#include <QTimer>
#include <QWidget>
#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QScrollBar;

namespace ks {
class uButton;
}

namespace pixmoor {

class EditingHost;
class RangeTool;
struct StudioState;

// The thumbnails preview these styles, in order.
inline constexpr std::array<int, 4> kThumbnailStyles{2, 3, 5, 6};
// The blend types in list order; the position is the style number.
QStringList BlendTypeNames();

class frmMerge : public QWidget, public ks::SkinnedWindow {
    Q_OBJECT
public:
    // Owned by the host's main window; the keys it lets through go to the host.
    frmMerge(StudioState& state, EditingHost& host);
    ~frmMerge() override;

    void RefreshFull() override;
    void MakePreviews();

    // The dirty mark: "" when the blend must be redone.
    QString tag() const { return m_tag; }
    void setTag(const QString& tag) { m_tag = tag; }
    bool ImageDone() const { return m_imageDone; }
    // ImagX2's Tag: the path of the second image, or "n"/"t" for a picture from a window.
    QString secondTag() const { return m_secondTag; }
    void takeFile(const QString& path);
    void takePicture(const QImage& picture);

    ks::platform::ImagingControl* ImagXHome() const { return m_home; }
    ks::platform::ImagingControl* ImagX2() const { return m_second; }
    ks::platform::ImagingControl* ImagX3() const { return m_preview; }
    ks::platform::ImagingControl* ImagXP(int i) const { return m_thumbs.at(size_t(i)); }
    QComboBox* Combo1() const { return m_combo; }
    QScrollBar* Slider1() const { return m_slider1; } // Superimpose Max
    QScrollBar* Slider2() const { return m_slider2; } // Superimpose Min
    RangeTool* RangeTool1() const { return m_range; }
    QLabel* lblInfo() const { return m_info; }
    QLabel* lblPctMax() const { return m_pctMax; }
    QLabel* lblPctMin() const { return m_pctMin; }
    ks::uButton* Command1() const { return m_command1; }
    ks::uButton* cmdB1() const { return m_cmdB1; }
    ks::uButton* cmdB2() const { return m_cmdB2; }
    ks::uButton* cmdDone() const { return m_done; }
    ks::uButton* cmdMoveLeft() const { return m_moveLeft; }
    QGroupBox* fP() const { return m_fP; }
    QGroupBox* lbl2() const { return m_lbl2; }

Q_SIGNALS:
    // A button held on an image box or (the right one) on a thumbnail: show it enlarged
    // until the button is released.
    void zoomPressed(ks::platform::ImagingControl* box);
    void zoomReleased();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    void load();
    void unload();
    void pickButton();
    void togglePreview();
    void toggleThumbnails();
    void typeChosen(int index);
    void ColorSet();
    void watchMouse(ks::platform::ImagingControl* box, int thumbnail);

    StudioState& m_state;
    EditingHost& m_host;
    ks::platform::CaptionSkin m_skin;
    QString m_tag;
    bool m_imageDone = false;
    bool m_unloaded = false;
    QString m_secondTag;
    QString m_lastSecondTag;
    QTimer m_tImg;
    QTimer m_tSelect;

    QGroupBox* m_fMain = nullptr;
    QGroupBox* m_fO = nullptr;
    QGroupBox* m_settings = nullptr;
    QGroupBox* m_fP = nullptr;
    QGroupBox* m_lbl2 = nullptr;
    ks::platform::ImagingControl* m_home = nullptr;
    ks::platform::ImagingControl* m_second = nullptr;
    ks::platform::ImagingControl* m_preview = nullptr;
    std::array<ks::platform::ImagingControl*, 4> m_thumbs{};
    QComboBox* m_combo = nullptr;
    QScrollBar* m_slider1 = nullptr;
    QScrollBar* m_slider2 = nullptr;
    RangeTool* m_range = nullptr;
    QLabel* m_info = nullptr;
    QLabel* m_type = nullptr;
    QLabel* m_pctMax = nullptr;
    QLabel* m_pctMin = nullptr;
    ks::uButton* m_command1 = nullptr;
    ks::uButton* m_cmdB1 = nullptr;
    ks::uButton* m_cmdB2 = nullptr;
    ks::uButton* m_done = nullptr;
    ks::uButton* m_moveLeft = nullptr;
};

} // namespace pixmoor

#pragma once
// The suite's twelve skins: the table, the pictures, the painter that feeds a window's
// caption-skinning object, and the repaint of every skinned window.

#include "platform/ui/caption_skin.h"

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>

class QWidget;

namespace ks {

inline constexpr int kSkinCount = 12;
inline constexpr int kSkinNone = 0;
inline constexpr int kSkinDrakMount = 1;
inline constexpr int kSkinNeoBlue = 2;
inline constexpr int kSkinBlueGlow = 6;
inline constexpr int kSkinClassicWood = 7;
inline constexpr int kSkinGreenDj = 8;
inline constexpr int kSkinWebRam = 10;
inline constexpr int kPictureCount = 11;

struct Rgb {
    int r = 0, g = 0, b = 0;
    QColor color() const { return QColor(r, g, b); }
    // The platform's 32-bit colour value &H00BBGGRR.
    constexpr unsigned int bgr() const
    {
        return unsigned(r) | unsigned(g) << 8 | unsigned(b) << 16;
    }
    constexpr bool operator==(const Rgb&) const = default;
};

struct SkinRow {
    const char* caption; // menu caption, exactly as shown ("Classic Wood " ends in a space)
    Rgb colour1, colour2, colour3, colour4, colour5;
    Rgb window;  // the window background (row 0: the platform's button face)
    int picture; // index of the caption and border pictures; -1 for row 0
    int a, b, c, d, e, f;
    bool menuVisible; // row 10 exists but its menu item is hidden
};

// Rows 0 to 11.
const std::array<SkinRow, kSkinCount>& SkinTable();
QString SkinMenuCaption(int skin); // empty outside 0..11
// The captions of the skins offered in menus, in table order, without trailing spaces
// ("None", "DrakMount", ... "Gothic"): the item lists of Inkmoor's and Tunmoor's skin menus.
QStringList ShownSkinCaptions();

// Pixmoor's painter, or the one Setmoor, Inkmoor and Tunmoor carry: their skin 10 takes border
// picture 10 instead of 9, and their skin 0 does not widen and narrow the visible windows.
enum class SkinPainter { Pixmoor, Sibling };

// What PaintSkin does for a skin number, without a window (tests and the gallery read it).
struct SkinPlan {
    bool paint = false; // false: a negative number leaves the window as it is
    int skin = 0;       // the row painted (above 11 paints row 2)
    int captionPicture = -1;
    int borderPicture = -1;
    bool nudgeWindows = false; // skin 0 of Pixmoor widens and narrows every visible window
};
SkinPlan PlanSkin(int skinNumber, SkinPainter painter);

// The picture holder: built-in caption strips (48 px high) and border pictures (70 x 10 px).
QPixmap SkinCaptionPicture(int index);
QPixmap SkinBorderPicture(int index);

// The suite's own artwork: program icons by lower-case name ("pixmoor", "tunmoor", "inkmoor",
// "setmoor", "purgano", and "exit" for the exit window) and Pixmoor's 451 x 252 splash.
QIcon SuiteIcon(const QString& name);
QPixmap SplashPicture();

// Paints `window` with the current skin through its own skin object. A number above 11 is set
// to 2 here (in memory only; the store keeps its value); a negative one paints nothing.
// Also gives the window the skin's background and a readable text colour.
void PaintSkin(QWidget* window, platform::CaptionSkin& skin, int& skinNumber,
               SkinPainter painter = SkinPainter::Pixmoor);

// Every skinned window derives from this next to its Qt window class. Constructing registers
// the window (in load order) for ApplySkinToAllWindows; destroying removes it.
class SkinnedWindow {
public:
    SkinnedWindow();
    virtual ~SkinnedWindow();
    SkinnedWindow(const SkinnedWindow&) = delete;
    SkinnedWindow& operator=(const SkinnedWindow&) = delete;

    // Repaint with the current skin, then redo the window's own colouring and layout.
    virtual void RefreshFull() = 0;
};

// The skinned windows alive in this process, in the order they were made.
QList<SkinnedWindow*> SkinnedWindows();

// Calls RefreshFull of every skinned window in load order; a failing window is passed over.
// Pixmoor hands in its busy animation ("Updateing Skin"); the other programs pass nothing.
struct SkinBusyHooks {
    std::function<void()> start;
    std::function<void()> stop;
};
void ApplySkinToAllWindows(const SkinBusyHooks& busy = {});

} // namespace ks

#pragma once
// The image window's rules as plain functions: captions, the close prompt, view modes and
// the layout arithmetic. The window calls them; the tests call them without a window.

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

namespace pixmoor {

inline constexpr int kImageMinWidthTwips = 3030;
inline constexpr int kImageMinHeightTwips = 1000;
inline constexpr char kChangedMark[] = "S_";
inline constexpr char kUntitled[] = "Untitled";

// "Kelbrin Studio v1.0.x": the caption of a window that has shown nothing yet.
QString InitialImageCaption();
QString UntitledCaption(int windowNumber);
// " (150%)" after the caption while the user has zoomed; nothing otherwise.
QString ZoomSuffix(bool userZoomed, double scale);
// " (3 of 12)"; callers without a list give " (0 of 0)".
QString PositionSuffix(int position, int count);

bool NeedsSavePrompt(const QString& caption, const QString& tag);
QString SavePromptText(const QString& tag);
QString SavePromptButtons(bool closingAll);
enum class CloseAnswer { Save, SaveAs, DontSave, Cancel, NoAll };
// A box closed without a button press (or an index out of range) keeps the window.
CloseAnswer CloseAnswerFromIndex(int index, bool closingAll);

// Mouse positions arrive in twips; the control takes whole pixels, halves rounded to even.
int TwipsToPixelsHalfEven(int twips, double twipsPerPixel);

// The merge window watches its second box's Tag: "n" becomes "t", anything else "n".
QString FlipMergeTag(const QString& tag);

struct ViewModeCodes {
    int fitMode = 4;
    int scrollBars = 0;
};
// Codes of the imaging control for a view mode word; an empty or unknown word keeps the
// window's first look: fitted with the aspect ratio kept.
ViewModeCodes CodesForViewMode(const QString& viewMode);

struct ImageLayoutInput {
    QString viewMode;
    bool minimised = false;
    bool maximised = false;
    bool scrollBarsOn = false;
    QSize outer;     // window with its frame, caption and menu bar
    QSize client;    // the area that holds the control
    QSize control;   // the control's current size
    QSize displayed; // the image as shown, with the control filling the client area
    QSize minimum;   // the smallest outer size
    QSize largest;   // the largest outer size "Size to Image" may give (the work area)
};
struct ImageLayout {
    bool skip = false;               // minimised: nothing to do
    std::optional<QSize> windowSize; // resize the window to this outer size
    QRect control;                   // the control's place in the client area
};
ImageLayout LayoutImageWindow(const ImageLayoutInput& input);

// Items of the "&Windows" menu from the window list's captions: none below two entries.
QStringList WindowMenuCaptions(const QStringList& windowList);

} // namespace pixmoor

#pragma once
// The effects with their strength on sliders: the "Ad&just" submenu at the end of the
// "&Effects" menu, one dialog per effect, and the "adjust:" command word. While a dialog is
// open the window shows the effect live on a reduced copy of the picture; OK runs it on the
// whole picture through ImageEffects, as the menu item does (one undo step, progress and its
// Cancel); Cancel or Esc leaves the picture, its history and its mark as they were.

#include <QObject>
#include <QString>
#include <QThreadPool>

class QMenu;

namespace pixmoor {

class ImageEffects;
class frmAdjust;
class frmImage;
struct StudioState;

class ImageAdjust : public QObject {
    Q_OBJECT
public:
    ImageAdjust(StudioState& state, ImageEffects& effects, QObject* parent = nullptr);
    ~ImageAdjust() override;

    void buildMenu(frmImage& window, QMenu* menu);
    // Window-modal over the window; null for a word without sliders or a window without a
    // picture.
    frmAdjust* open(frmImage& window, const QString& word);

    // "WORD,N[,N...]": the effect of the word with those numbers, once the effect under way
    // has ended. Returns why nothing runs; empty when it does.
    QString applyWord(frmImage& window, const QString& argument);

private:
    StudioState& m_state;
    ImageEffects& m_effects;
    // The previews' own: one at a time is all a slider needs, and nothing waits on it.
    QThreadPool m_pool;
};

} // namespace pixmoor

#pragma once
// The effects of the image windows: the "&Effects" menu built from the effect table, the
// window's one effect routine ApplyEffect, and the custom rotation asked through the value
// prompt. The pixel work of an effect runs on a worker thread and lands in the window's
// image document as one undo step; meanwhile the window takes no second effect, and a window
// closed before the work ends simply drops its result. Work that runs for more than half a
// second shows its progress in the window with a "Cancel" that leaves the picture as it was.

#include "platform/image/effects/image_op.h"
#include "studio/imaging/frm_image.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <functional>
#include <optional>

class QMenu;

namespace ks {
class frmValue;
}

namespace pixmoor {

class EditingHost;
class ImageMerge;
class frmImage;
struct EffectRow;

class ImageEffects : public QObject {
    Q_OBJECT
public:
    // The merge opens for the "merge" word and hears of an effect on its target.
    ImageEffects(EditingHost& host, ImageMerge& merge, QObject* parent = nullptr);
    ~ImageEffects() override;

    // Every item of the effect table that belongs in the menu, in table order.
    void buildEffectsMenu(frmImage& window, QMenu* menu);
    // The window's effect routine: runs the effect word on the window.
    void ApplyEffect(frmImage& window, const QString& word);
    // Runs the word; false for a word that is not an effect.
    bool applyWord(frmImage& window, const QString& word);
    // The word's effect with these arguments in place of the row's own, run as the menu item
    // runs it (the band limits it, a level it raises becomes the first argument).
    void applyWithArguments(frmImage& window, const QString& word, const QList<double>& args);
    // "Rotate Custome...": asks for the angle; the poll applies it.
    void askCustomRotation(frmImage& window);
    // A pixel operation with its own arguments on the whole picture (the band aside), run as
    // an effect of the menu: one undo step, the busy animation, the mark. Resize, crop and
    // canvas come this way.
    void applyOperation(frmImage& window, ks::platform::ImageOp op, const QList<double>& args);

    // Runs the work now, or once the effect working on the window has ended; dropped when the
    // window closes first. Scripts queue their words this way instead of losing them.
    void whenFree(frmImage& window, std::function<void()> work);

    bool running(const frmImage& window) const;
    bool anyRunning() const { return !m_running.isEmpty(); }

Q_SIGNALS:
    // An effect's pixel work ended (applied, failed or dropped); for tests and scripts.
    void effectFinished(QObject* window);

private:
    void apply(frmImage& window, const QString& word, const std::optional<QList<double>>& args);
    void start(frmImage& window, const EffectRow& row,
               const std::optional<QList<double>>& given = std::nullopt);
    void finish(const frmImage* key, const QPointer<frmImage>& window, bool cancelled);
    // cancelled: the picture stays as it was, unmarked.
    void afterEffect(frmImage& window, bool cancelled = false);
    void pollCustomValue(frmImage& window);

    EditingHost& m_host;
    ImageMerge& m_merge;
    QHash<const frmImage*, QPointer<frmImage>> m_running;
    QHash<const frmImage*, QPointer<ks::frmValue>> m_asking;
    QHash<const frmImage*, QList<std::function<void()>>> m_waiting; // custom rotations being asked
    // The effects' own pool: Qt's global pool also does Qt's smooth scaling, which the window
    // thread waits for while it paints; effects there would hold up the painting.
    QThreadPool m_pool;
};

} // namespace pixmoor

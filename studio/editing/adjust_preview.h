#pragma once
// The live preview of an adjustable effect in its image window: the picture reduced to the
// window's view, the effect run on it off the window thread, the result shown by the imaging
// control in place of the picture. One run at a time: values that come while one works wait
// for it (the latest only), and the running one is called off, its result dropped. The
// document is never touched.

#include "adjust_rules.h"
#include "platform/image/effect_progress.h"

#include <QColorSpace>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <memory>
#include <optional>

class QThreadPool;

namespace ks::platform {
class ImagingControl;
}

namespace pixmoor {

class AdjustPreview : public QObject {
    Q_OBJECT
public:
    // The pool runs the previews; it must outlive their work, which never waits on it.
    AdjustPreview(ks::platform::ImagingControl& control, const AdjustRow& row, QThreadPool& pool,
                  QObject* parent = nullptr);
    // Calls off the run under way; the view shows the picture again.
    ~AdjustPreview() override;

    void show(const QList<int>& values);
    // The view shows the picture again; a run under way is dropped.
    void stop();

    int shownCount() const { return m_shown; }
    // The reduced copy the previews run on; null until the first has run.
    const QImage& reducedCopy() const { return m_reduced; }

Q_SIGNALS:
    // A preview for the latest values is in the view.
    void shown();

private:
    struct Result {
        QImage reduced; // the copy the effect ran on, kept for the next values
        double scale = 1.0;
        QImage shown; // in the display's colours
    };
    void startRun(const QList<int>& values);
    void take(const Result& result, quint64 generation, qint64 sourceKey);
    void takeSource();

    QPointer<ks::platform::ImagingControl> m_control;
    const AdjustRow& m_row;
    QThreadPool& m_pool;
    QImage m_source; // the picture as held, perhaps already reduced
    QSize m_full;    // the picture's size
    QRect m_band;    // the part the effect changes, in picture pixels; empty: all of it
    QSize m_box;     // the view, in device pixels
    QColorSpace m_colours;
    QImage m_reduced;
    double m_scale = 1.0;
    bool m_running = false;
    std::shared_ptr<ks::platform::EffectProgress> m_progress;
    std::optional<QList<int>> m_waiting;
    std::optional<QList<int>> m_last;
    quint64 m_generation = 0;
    bool m_stopped = false;
    int m_shown = 0;
};

} // namespace pixmoor

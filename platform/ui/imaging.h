#pragma once
// The imaging control: the widget that shows one image document. Image windows, the merge
// window's boxes and thumbnail cells each own one. It keeps the view (fit modes, scroll
// bars, the selection band, mouse events, the painting switch, zoom and pan); the pixels, history,
// operations and saving are its ImageDocument's, reached through document(). The document
// calls below are forwarded for the windows that hold a control.

#include "platform/image/document.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QFutureWatcher>
#include <QImage>
#include <QRect>
#include <QString>
#include <QThreadPool>
#include <QTimer>
#include <memory>
#include <vector>

class QBuffer;
class QMovie;
class QPainter;

namespace ks::platform {

// The far corner of a band dragged from start towards end with the given width over height,
// kept within a picture of the given size: the pointer's farther side sets the size, and a
// band that would leave the picture shrinks, keeping its shape.
QPointF BandEndWithAspect(const QPointF& start, const QPointF& end, double ratio,
                          const QSizeF& picture);

class ImagingControl : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum FitMode { ActualSize = 1, FitAspectRatio = 4, Crop = 5 };
    enum ScrollBarCode { ScrollBarsNone = 0, ScrollBarsBoth = 3 };
    enum SaveType {
        SaveByExtension = ImageDocument::SaveByExtension,
        SaveMemoryCopy = ImageDocument::SaveMemoryCopy
    };
    // Mouse buttons and shift state as the events report them.
    enum Button { LeftButton = 1, RightButton = 2, MiddleButton = 4 };
    enum Shift { ShiftKey = 1, ControlKey = 2, AltKey = 4 };

    using MergeSettings = ImageDocument::MergeSettings;
    using Blender = ImageDocument::Blender;
    using Operation = ImageDocument::Operation;

    explicit ImagingControl(QWidget* parent = nullptr);
    ~ImagingControl() override;

    ImageDocument& document() { return m_document; }
    const ImageDocument& document() const { return m_document; }

    // File name: assigning loads the file, while fitted only at the size of the window
    // holding the control; an unreadable one leaves message() shown instead.
    void setFileName(const QString& path);
    // The box a file assigned now is decoded for (empty: the whole image), so that
    // neighbours can be decoded ahead for it.
    QSize decodeBox() const;
    QString fileName() const { return m_document.fileName(); }
    QString message() const { return m_document.message(); }
    QString warning() const { return m_document.warning(); }
    bool hasImage() const { return m_document.hasImage(); }
    QSize imageSize() const { return m_document.imageSize(); }
    // True while only a reduced copy, decoded at display scale, is held.
    bool holdsReducedCopy() const { return m_document.holdsReducedCopy(); }

    QImage picture() { return m_document.picture(); }
    void setPicture(const QImage& image) { m_document.setPicture(image); }
    void setImageHandle(const QImage& image) { m_document.setImageHandle(image); }

    // Painting switch: off while a caller changes several things at once.
    void setPainting(bool on);
    bool painting() const { return m_painting; }
    void refresh();
    void setBackgroundColor(const QColor& colour);
    QColor backgroundColor() const { return m_background; }

    void setFitMode(int mode);
    int fitMode() const { return m_fitMode; }
    // With scroll bars on the image shows at actual size and scrolls; the fit mode applies
    // again when they are off.
    void setScrollBars(int code);
    int scrollBars() const { return m_scrollBars; }
    // Size of the image as shown, in twips and in pixels. While a message shows, the size
    // of the message's box.
    int displayedWidth() const;
    int displayedHeight() const;
    QSize displayedSize() const;

    void setSaveFileName(const QString& path) { m_document.setSaveFileName(path); }
    QString saveFileName() const { return m_document.saveFileName(); }
    void setSaveType(int type) { m_document.setSaveType(type); }
    int saveType() const { return m_document.saveType(); }
    void setSavePassword(const QString& password) { m_document.setSavePassword(password); }
    void setJpegQuality(int quality) { m_document.setJpegQuality(quality); }
    void setOpenPassword(const QString& password) { m_document.setOpenPassword(password); }
    bool locked() const { return m_document.locked(); }
    void setSaveToMemory(bool on) { m_document.setSaveToMemory(on); }
    bool saveToMemory() const { return m_document.saveToMemory(); }
    bool save() { return m_document.save(); }
    QString lastSaveError() const { return m_document.lastSaveError(); }
    qintptr memoryHandle() const { return m_document.memoryHandle(); }
    bool loadFromMemory(qintptr handle) { return m_document.loadFromMemory(handle); }
    void freeMemory() { m_document.freeMemory(); }

    bool undo() { return m_document.undo(); }
    bool canUndo() const { return m_document.canUndo(); }
    bool redo() { return m_document.redo(); }
    bool canRedo() const { return m_document.canRedo(); }
    ImageHistory& history() { return m_document.history(); }
    void copyToClipboard() { m_document.copyToClipboard(); }
    bool pasteFromClipboard() { return m_document.pasteFromClipboard(); }

    // Selection band, in control pixels; its rectangle and image in image pixels.
    void startBand(int x, int y);
    void removeBand();
    void dragBandTo(int x, int y);
    bool hasBand() const { return m_bandShown; }
    // The band's shape while it is dragged, width over height: 0 free (the default),
    // kBandAspectOfImage the picture's own. The pointer's farther side sets the size.
    static constexpr double kBandAspectOfImage = -1;
    void setBandAspect(double ratio) { m_bandAspect = ratio; }
    double bandAspect() const { return m_bandAspect; }
    QRect bandRect() const;
    QImage bandImage();

    void setEffectArea(bool on, const QRect& area = QRect()) { m_document.setEffectArea(on, area); }
    QRect effectArea() const { return m_document.effectArea(); }
    bool applyOperation(const Operation& operation) { return m_document.applyOperation(operation); }

    void setMerge(bool armed, int style = 0, int maxPercent = 100, int minPercent = 0)
    {
        m_document.setMerge(armed, style, maxPercent, minPercent);
    }
    MergeSettings mergeSettings() const { return m_document.mergeSettings(); }
    static void setBlender(Blender blender) { ImageDocument::setBlender(std::move(blender)); }

    void setPrintRect(const QRect& twips) { m_document.setPrintRect(twips); }
    QRect printRect() const { return m_document.printRect(); }
    void printInto(QPainter& painter) { m_document.printInto(painter); }

    // A preview shown in place of the picture, already in the display's colours: scale is its
    // pixels per picture pixel (a reduced copy), and a preview of another shape (a turn) is
    // centred where the picture shows. The document is untouched; any change of the document
    // ends the preview.
    void setPreview(const QImage& shown, double scale);
    void clearPreview();
    const QImage& preview() const { return m_preview; }

    // Capture: the image becomes a picture of the window.
    bool capture(QWidget* window);

    // Cell look of thumbnail cells: 1 pressed, 2 released, 0 plain.
    void setCellLook(int look);
    int cellLook() const { return m_cellLook; }

    static double twipsPerPixel();

    // Zoom and pan, beside the fit modes. Off by default (thumbnail cells and merge boxes
    // leave the wheel to what holds them); image windows turn it on. A zoom chosen by the
    // user shows the image at that scale with the control filling its parent, panned by
    // dragging; choosing a fit mode or scroll bars leaves it.
    void setZoomEnabled(bool on) { m_zoomEnabled = on; }
    bool zoomEnabled() const { return m_zoomEnabled; }
    bool userZoomed() const { return m_userZoom; }
    // Shown pixels per image pixel, also when the fit mode decides it.
    double zoom() const;
    // The image point under anchor (viewport pixels) stays under it.
    void zoomAt(double scale, const QPointF& anchor);
    void zoomAt(double scale);
    void zoomIn() { zoomAt(zoomStep(zoom(), 1)); }
    void zoomOut() { zoomAt(zoomStep(zoom(), -1)); }
    // The picture fitted into the area: in the fitted mode that is the mode itself.
    void zoomToFit();
    void leaveZoom();
    // Wheel steps of 120 eighths of a degree about a viewport point.
    void wheelZoom(const QPointF& anchor, int angleDelta);
    // + - = (also keypad) zoom in and out, 1 and Ctrl+0 actual pixels, 0 and Ctrl+9 fit.
    // True when the key zoomed; callers still pass the key on.
    bool zoomKey(int key, Qt::KeyboardModifiers modifiers);
    // The next scale of the ladder (1/16 ... 32) above or below scale, steps at a time.
    static double zoomStep(double scale, int steps);
    static constexpr double kMaxZoom = 32.0;
    static constexpr double kMinZoom = 1.0 / 16;
    // The zoom in percent while zoomed by the user, briefly painted over the image (full
    // screen); zoomNote() is the text while it shows.
    void setZoomNoteShown(bool on);
    QString zoomNote() const;
    // Image pixels under a viewport point, and the part of the image in view.
    QPointF imagePointAt(const QPointF& viewportPoint) const { return toImage(viewportPoint); }
    QRectF visibleImageRect() const;

    // Animated GIF and WebP play with their own timings and loop counts while the control is
    // shown, paused while hidden or minimised. Off by default (thumbnail cells and merge boxes
    // stay still); image windows turn it on, and it applies from the next setFileName(). The
    // document keeps the first frame, which effects and saving work on; any change of the
    // document stops the animation, showing the changed picture.
    void setAnimationEnabled(bool on);
    bool animationEnabled() const { return m_animationEnabled; }
    bool animating() const { return m_movie != nullptr; }
    // The frame shown (0 the first), -1 when not animating; and how many frames were shown
    // since the file was opened, which only grows.
    int animationFrame() const;
    qint64 animationFramesShown() const { return m_framesShown; }

Q_SIGNALS:
    void doubleClicked();
    void mouseDown(int button, int shift, int x, int y); // twips
    void mouseMove(int button, int shift, int x, int y);
    void mouseUp(int button, int shift, int x, int y);
    void imageChanged();
    void zoomChanged(); // entered, changed or left the user's zoom

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool showsActualSize() const;
    QSize viewArea() const;
    // exact: with the zoom's fractional offset, for mapping points; painting keeps whole pixels.
    QRectF imageRectInViewport(bool exact = false) const;
    QPointF toImage(const QPointF& viewportPoint) const;
    void decodeLarger(const QSize& shown);
    void updateScrollBars();
    void autoSize();
    void documentChanged();
    QSize messageBoxSize() const;
    void paintBand(QPainter& painter, const QRectF& target);
    void paintCellLook(QPainter& painter, const QRect& area);
    void emitMouse(void (ImagingControl::*signal)(int, int, int, int), QMouseEvent* event);
    bool pansOrScrolls() const;
    bool overflows() const;
    double fitScale() const;
    void leaveZoomQuietly();
    void updateCursor();
    void paintZoomed(QPainter& painter, const QRectF& target, const QRect& area);
    void reduceHeldImage();
    void takeReducedCopies();
    void paintNote(QPainter& painter, const QRect& area);
    void paintPreview(QPainter& painter, const QRectF& target, const QRect& area);
    void startAnimation();
    void stopAnimation();
    void takeFrame();
    bool showsFrame() const { return m_movie && !m_frame.isNull(); }
    const QImage& displayFrame(const QSize& shown);

    ImageDocument m_document;
    QImage m_scaled; // the held image scaled to the shown size
    QImage m_preview;
    double m_previewScale = 1.0;
    qint64 m_scaledKey = 0;

    bool m_painting = true;
    QColor m_background = Qt::white;
    int m_fitMode = FitAspectRatio;
    int m_scrollBars = ScrollBarsNone;

    bool m_bandShown = false;
    QPointF m_bandStart; // image pixels
    QPointF m_bandEnd;
    QString m_bandFile; // the image the band was drawn on
    QSize m_bandImageSize;
    double m_bandAspect = 0;
    int m_cellLook = 0;

    bool m_zoomEnabled = false;
    bool m_userZoom = false;
    double m_zoom = 1.0;
    int m_wheelRest = 0; // eighths of a degree not yet a whole step
    // The scroll offset a zoom asked for, before rounding to the scroll bars' whole pixels:
    // kept while they stay there, so that steps about one point do not drift.
    QPointF m_offset;
    bool m_panning = false;
    Qt::MouseButton m_panButton = Qt::NoButton;
    QPointF m_panFrom;
    QPoint m_panStart; // scroll values when the drag began
    // Halved copies of the held image (level 1 is half, 2 a quarter...), made once per held
    // image on a thread of their own while zoomed, so a frame never scales the whole picture.
    std::vector<QImage> m_reduced;
    qint64 m_reducedKey = 0;
    qint64 m_reducingKey = 0;
    QThreadPool m_reducer;
    QFutureWatcher<std::vector<QImage>> m_reducing;
    bool m_noteShown = false;
    QTimer m_noteTimer;

    bool m_animationEnabled = false;
    std::unique_ptr<QBuffer> m_movieData; // the file's bytes, read once; outlives the movie
    std::unique_ptr<QMovie> m_movie;
    QImage m_frame;      // as decoded
    QImage m_frameShown; // in the display's colours, reduced to the size shown
    qint64 m_frameKey = 0;
    quint64 m_frameGeneration = 0;
    qint64 m_framesShown = 0;
};

} // namespace ks::platform

#pragma once
// The imaging control: one image held, painted, read, copied and changed. Image windows,
// the merge window's boxes and thumbnail cells each own one. Failures are never thrown at
// the caller: a file that cannot be read leaves a message shown in place of the image.

#include "platform/image_history.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <functional>

class QPainter;

namespace ks::platform {

class ImagingControl : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum FitMode { ActualSize = 1, FitAspectRatio = 4, Crop = 5 };
    enum ScrollBarCode { ScrollBarsNone = 0, ScrollBarsBoth = 3 };
    enum SaveType { SaveByExtension = 0, SaveMemoryCopy = 5 };
    // Mouse buttons and shift state as the events report them.
    enum Button { LeftButton = 1, RightButton = 2, MiddleButton = 4 };
    enum Shift { ShiftKey = 1, ControlKey = 2, AltKey = 4 };

    struct MergeSettings {
        bool armed = false;
        int style = 0;
        int maxPercent = 100;
        int minPercent = 0;
    };
    using Blender = std::function<QImage(const QImage& base, const QImage& incoming,
                                         const MergeSettings& settings)>;
    using Operation = std::function<QImage(const QImage& pixels)>;

    explicit ImagingControl(QWidget* parent = nullptr);
    ~ImagingControl() override;

    // File name: assigning loads the file; an unreadable one leaves message() shown instead.
    void setFileName(const QString& path);
    QString fileName() const { return m_fileName; }
    QString message() const { return m_message; }
    QString warning() const { return m_warning; }
    bool hasImage() const { return !m_image.isNull(); }
    QSize imageSize() const { return m_fullSize; }
    // True while only a reduced copy, decoded at display scale, is held.
    bool holdsReducedCopy() const { return hasImage() && !m_full; }

    // Picture: the whole image at full resolution (decoded now if only a reduced copy is
    // held). Assigning one replaces the image, or is blended into it while merging is armed.
    QImage picture();
    void setPicture(const QImage& image);
    // The image handle: replaces the image outright (cropping to the band image).
    void setImageHandle(const QImage& image);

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

    // Saving. With save-to-memory on and save type 5, save() keeps a copy in memory that
    // another control loads by its handle.
    void setSaveFileName(const QString& path) { m_saveFileName = path; }
    QString saveFileName() const { return m_saveFileName; }
    void setSaveType(int type) { m_saveType = type; }
    int saveType() const { return m_saveType; }
    void setSavePassword(const QString& password) { m_savePassword = password; }
    void setSaveToMemory(bool on) { m_saveToMemory = on; }
    bool saveToMemory() const { return m_saveToMemory; }
    bool save();
    QString lastSaveError() const { return m_saveError; }
    qintptr memoryHandle() const { return m_memoryHandle; }
    bool loadFromMemory(qintptr handle);
    void freeMemory();

    bool undo();
    bool canUndo() const { return !m_history.isEmpty(); }
    ImageHistory& history() { return m_history; }
    void copyToClipboard();
    bool pasteFromClipboard();

    // Selection band, in control pixels; its rectangle and image in image pixels.
    void startBand(int x, int y);
    void removeBand();
    void dragBandTo(int x, int y);
    bool hasBand() const { return m_bandShown; }
    QRect bandRect() const;
    QImage bandImage();

    // Effect area: limits the next operations to a rectangle of the image.
    void setEffectArea(bool on, const QRect& area = QRect());
    QRect effectArea() const { return m_effectArea; }
    // Every pixel change goes through here: the operation gets the pixels of the effect
    // area (or the whole image) and returns the new ones; the change is undoable.
    bool applyOperation(const Operation& operation);

    void setMerge(bool armed, int style = 0, int maxPercent = 100, int minPercent = 0);
    MergeSettings mergeSettings() const { return m_merge; }
    static void setBlender(Blender blender);

    // Printing: the place on the page in twips, then the image drawn into a painter that
    // is open on the printer.
    void setPrintRect(const QRect& twips) { m_printRect = twips; }
    QRect printRect() const { return m_printRect; }
    void printInto(QPainter& painter);

    // Capture: the image becomes a picture of the window.
    bool capture(QWidget* window);

    // Cell look of thumbnail cells: 1 pressed, 2 released, 0 plain.
    void setCellLook(int look);
    int cellLook() const { return m_cellLook; }

    static double twipsPerPixel();

Q_SIGNALS:
    void doubleClicked();
    void mouseDown(int button, int shift, int x, int y); // twips
    void mouseMove(int button, int shift, int x, int y);
    void mouseUp(int button, int shift, int x, int y);
    void imageChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool showsActualSize() const;
    QSize viewArea() const;
    QRectF imageRectInViewport() const;
    QPointF toImage(const QPointF& viewportPoint) const;
    void ensureFull();
    void decodeLarger(const QSize& shown);
    void replaceImage(const QImage& image, bool keepUndo);
    void updateScrollBars();
    void autoSize();
    void changed();
    QSize messageBoxSize() const;
    void emitMouse(void (ImagingControl::*signal)(int, int, int, int), QMouseEvent* event);

    QString m_fileName;
    QString m_message;
    QString m_warning;
    QImage m_image; // full, or a reduced copy while m_full is false
    bool m_full = true;
    bool m_noLargerCopy = false;
    QSize m_fullSize;
    QImage m_scaled;
    qint64 m_scaledKey = 0;
    ImageHistory m_history;

    bool m_painting = true;
    QColor m_background = Qt::white;
    int m_fitMode = FitAspectRatio;
    int m_scrollBars = ScrollBarsNone;

    QString m_saveFileName;
    QString m_savePassword;
    QString m_saveError;
    int m_saveType = SaveByExtension;
    bool m_saveToMemory = false;
    qintptr m_memoryHandle = 0;

    bool m_bandShown = false;
    QPointF m_bandStart; // image pixels
    QPointF m_bandEnd;
    QRect m_effectArea;
    MergeSettings m_merge;
    QRect m_printRect;
    int m_cellLook = 0;
};

} // namespace ks::platform

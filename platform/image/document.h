#pragma once
// The image document: one image with its file, its undo history, the operations that change
// it, its saving and its memory copies. No widget is needed: effects, merge, saving and
// thumbnails work on a document alone; ImagingControl shows one. Failures are never thrown
// at the caller: a file that cannot be read leaves message() set instead of an image.

#include "history.h"
#include "metadata.h"
#include "saving.h"

#include <QColorSpace>
#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>
#include <functional>

class QPainter;

namespace ks::platform {

class ImageDocument : public QObject {
    Q_OBJECT
public:
    enum SaveType { SaveByExtension = 0, SaveMemoryCopy = 5 };

    struct MergeSettings {
        bool armed = false;
        int style = 0;
        int maxPercent = 100;
        int minPercent = 0;
    };
    using Blender = std::function<QImage(const QImage& base, const QImage& incoming,
                                         const MergeSettings& settings)>;
    using Operation = std::function<QImage(const QImage& pixels)>;

    explicit ImageDocument(QObject* parent = nullptr);
    ~ImageDocument() override; // frees its memory copy

    // Loading starts a new history. With a non-empty decodeBox only a reduced copy that
    // covers the box may be decoded (fitted views, thumbnails); picture() decodes the rest.
    void setFileName(const QString& path, const QSize& decodeBox = QSize());
    QString fileName() const { return m_fileName; }
    // The password the next load tries on a protected PIC file; forgotten after that load.
    void setOpenPassword(const QString& password) { m_openPassword = password; }
    // The last load met a protected file without its password (or with a wrong one).
    bool locked() const { return m_locked; }
    QString message() const { return m_message; }
    QString warning() const { return m_warning; }
    bool hasImage() const { return !m_image.isNull(); }
    QSize imageSize() const { return m_fullSize; }
    bool holdsReducedCopy() const { return hasImage() && !m_full; }
    // The pixels held now: the whole image, or the reduced copy. For showing, not changing.
    const QImage& heldImage() const { return m_image; }
    // The held image in the display's colours (display_colour.h), made once per held image.
    const QImage& displayImage();
    // The colour space of the picture's values: the file's (its ICC profile's bytes come back
    // from iccProfile() as stored), sRGB for a CMYK file turned into RGB at decoding, invalid
    // for an untagged one. Kept through effects, whose results may not carry it themselves.
    QColorSpace colourSpace() const { return m_colourSpace; }
    // Decodes again to cover a larger box than the reduced copy does; a no-op once the
    // whole image is held or nothing better can be had until the next file.
    void decodeLarger(const QSize& box);

    // Picture: the whole image at full resolution (decoded now if only a reduced copy is
    // held). Assigning one replaces the image, or is blended into it while merging is armed.
    QImage picture();
    void setPicture(const QImage& image);
    // The image handle: replaces the image outright (cropping to a band image).
    void setImageHandle(const QImage& image);
    // A picture from outside any file (a window's capture) replaces the image.
    bool setCapturedImage(const QImage& shot);

    // Effect area: limits the next operations to a rectangle of the image.
    void setEffectArea(bool on, const QRect& area = QRect());
    QRect effectArea() const { return m_effectArea; }
    // Every pixel change goes through here: the operation gets the pixels of the effect
    // area (or the whole image) and returns the new ones; one undo step is recorded.
    bool applyOperation(const Operation& operation);
    // The same in three halves, so that the pixel work can run off the window thread:
    // begin takes the pixels and the area, run (any thread) makes the new picture, finish
    // records it as one undo step, unless the image was replaced or changed meanwhile.
    struct OperationJob {
        QImage before;
        QRect area; // empty: the whole image
    };
    OperationJob beginOperation();
    static QImage runOperation(const OperationJob& job, const Operation& operation);
    bool finishOperation(const OperationJob& job, const QImage& result);
    // The levels of the effects that grow with each use; 0 for a newly loaded image.
    enum class Level { Sharpen, Soften, Mosaic };
    int level(Level which) const { return m_levels[int(which)]; }
    void setLevel(Level which, int value) { m_levels[int(which)] = value; }
    // Undo and redo step through the same history; a new change drops the steps to redo.
    bool undo();
    bool canUndo() const { return !m_history.isEmpty(); }
    bool redo();
    bool canRedo() const { return m_history.canRedo(); }
    ImageHistory& history() { return m_history; }

    // Saving. With save-to-memory on and save type 5, save() keeps a copy in memory that
    // another document loads by its handle.
    void setSaveFileName(const QString& path) { m_saveFileName = path; }
    QString saveFileName() const { return m_saveFileName; }
    void setSaveType(int type) { m_saveType = type; }
    int saveType() const { return m_saveType; }
    void setSavePassword(const QString& password) { m_savePassword = password; }
    void setJpegQuality(int quality) { m_saveOptions.jpegQuality = quality; }
    // The qualities, lossless choices and the strip switch; the password and the metadata
    // are the document's own and left out.
    void setSaveOptions(const SaveOptions& options) { m_saveOptions = options; }
    // EXIF, XMP, IPTC and ICC of the file opened, kept through effects and written by save();
    // a picture from outside any file (capture, paste, memory copy) has none.
    const ImageMetadata& metadata() const { return m_metadata; }
    void setSaveToMemory(bool on) { m_saveToMemory = on; }
    bool saveToMemory() const { return m_saveToMemory; }
    bool save();
    QString lastSaveError() const { return m_saveError; }
    qintptr memoryHandle() const { return m_memoryHandle; }
    bool loadFromMemory(qintptr handle);
    void freeMemory();

    // Without a GUI application (a tool, a test) there is no clipboard: both do nothing.
    void copyToClipboard();
    bool pasteFromClipboard();

    // Merge: while armed, setPicture() blends the incoming picture into this one with the
    // blender installed for the process.
    void setMerge(bool armed, int style = 0, int maxPercent = 100, int minPercent = 0);
    MergeSettings mergeSettings() const { return m_merge; }
    static void setBlender(Blender blender);

    // Printing: the place on the page in twips, then the image drawn into a painter that
    // is open on the printer.
    void setPrintRect(const QRect& twips) { m_printRect = twips; }
    QRect printRect() const { return m_printRect; }
    void printInto(QPainter& painter);

Q_SIGNALS:
    // The image is another one: loaded (or refused), replaced, changed or undone.
    void changed();

private:
    // A picture from the undo or redo steps becomes the one held.
    void showFromHistory(const QImage& image);
    static bool hasClipboard();
    void ensureFull();
    // derived: an edit of the picture, which keeps its colour space unless it brings one.
    void replaceImage(const QImage& image, bool keepUndo, bool derived = true);

    QString m_fileName;
    QString m_message;
    QString m_warning;
    QImage m_image; // full, or a reduced copy while m_full is false
    QColorSpace m_colourSpace;
    QImage m_display; // m_image in the display's colours
    qint64 m_displayKey = 0;
    quint64 m_displayGeneration = 0;
    bool m_full = true;
    bool m_noLargerCopy = false;
    QSize m_fullSize;
    ImageHistory m_history;
    QRect m_effectArea;
    int m_levels[3] = {0, 0, 0};

    QString m_saveFileName;
    QString m_savePassword;
    QString m_openPassword;
    bool m_locked = false;
    SaveOptions m_saveOptions;
    ImageMetadata m_metadata;
    QString m_saveError;
    int m_saveType = SaveByExtension;
    bool m_saveToMemory = false;
    qintptr m_memoryHandle = 0;

    MergeSettings m_merge;
    QRect m_printRect;
};

} // namespace ks::platform

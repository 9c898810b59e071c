#pragma once
// The caption-skinning object: one per skinned window. Attached, it makes the window frameless
// and paints our own caption bar and frame from a caption picture, a border picture and the six
// layout numbers A-F; moving and resizing go through the window system so they behave like a
// native frame. Detached, the window gets its native frame back. See docs/skins.md.

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <memory>

namespace ks::platform {

class CaptionSkinParts;

class CaptionSkin : public QObject {
    Q_OBJECT
public:
    // Caption bar heights on screen (pixels), normal and tool windows.
    static constexpr int kCaptionHeight = 30;
    static constexpr int kToolCaptionHeight = 22;
    // Width of the painted frame at the left, right and bottom edges (pixels).
    static constexpr int kFrameWidth = 5;

    explicit CaptionSkin(QObject* parent = nullptr);
    ~CaptionSkin() override;

    // Stops painting and gives the window its native frame, contents margins and flags back.
    void detach();
    // Takes over the window's caption and frame. Attaching again (another skin) only repaints.
    void attach(QWidget* window, const QPixmap& caption, const QPixmap& border, int a, int b, int c,
                int d, int e, int f);
    bool isAttached() const { return !m_window.isNull(); }
    QWidget* window() const { return m_window.data(); }
    // The window's own flags before attaching: which boxes its caption shows.
    Qt::WindowFlags nativeFlags() const { return m_nativeFlags; }

    QColor windowColor() const { return m_windowColor; }
    void setWindowColor(const QColor& colour) { m_windowColor = colour; }
    // Text drawn on the window colour: colour 4 when it reads well there, else black or white.
    QColor textColor() const;
    // Colour 3 (hint and format labels), colour 5 (percentage label), each kept readable.
    QColor labelColor() const;
    QColor secondLabelColor() const;

    // Colour 1: caption text. Colour 2: the caption text's shadow. Colour 3: accent (labels,
    // hovered caption buttons). Colour 4: ordinary text. Colour 5: second labels, frame line.
    void setColor1(const QColor& colour) { m_colours[0] = colour; }
    void setColor2(const QColor& colour) { m_colours[1] = colour; }
    void setColor3(const QColor& colour) { m_colours[2] = colour; }
    void setColor4(const QColor& colour) { m_colours[3] = colour; }
    void setColor5(const QColor& colour) { m_colours[4] = colour; }
    void setColor(int number, const QColor& colour)
    {
        m_colours[qBound(1, number, 5) - 1] = colour;
    }
    QColor color(int number) const { return m_colours[qBound(1, number, 5) - 1]; }
    // First font: caption text of normal windows; second font: of tool windows.
    void setFirstFont(const QFont& font) { m_firstFont = font; }
    void setSecondFont(const QFont& font) { m_secondFont = font; }
    QFont firstFont() const { return m_firstFont; }
    QFont secondFont() const { return m_secondFont; }

    // What the attached window shows: its caption bar and frame widths (zero when detached).
    QMargins frameMargins() const { return m_margins; }
    // True when the frame lets the user resize the window (not fixed-size, not a fixed dialog).
    bool isSizable() const;
    // Forces a fixed border even where the size limits would allow resizing.
    void setFixedBorder(bool fixed);

    // Layout numbers and pictures of the last attach, for the painting parts.
    struct Layout {
        int a = 0, b = 0, c = 0, d = 0, e = 0, f = 0;
    };
    const Layout& layout() const { return m_layout; }
    const QPixmap& captionPicture() const { return m_caption; }
    const QPixmap& borderPicture() const { return m_border; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeParts();
    QMargins wantedMargins() const;
    void applyMargins(const QMargins& margins);

    QPointer<QWidget> m_window;
    std::unique_ptr<CaptionSkinParts> m_parts;
    Qt::WindowFlags m_nativeFlags;
    QMargins m_nativeContents;
    QMargins m_margins;
    bool m_fixedBorder = false;
    QPixmap m_caption;
    QPixmap m_border;
    Layout m_layout;
    QColor m_windowColor{Qt::black};
    QColor m_colours[5] = {Qt::white, Qt::gray, Qt::lightGray, Qt::white, Qt::black};
    QFont m_firstFont;
    QFont m_secondFont;
};

// Readable-colour helpers the skin object applies; exposed for tests.
double ContrastRatio(const QColor& a, const QColor& b);
QColor ReadableOn(const QColor& preferred, const QColor& background, double minimumRatio);

} // namespace ks::platform

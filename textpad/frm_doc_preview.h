#pragma once
// frmDocPreview: the print preview. Each page is drawn once at full size (PicX) and shown
// through five zoomed copies (150% .. 25%) in a fixed viewport with 50-pixel scroll steps.

#include "textpad/page_formatter.h"

#include <QDialog>
#include <QImage>
#include <array>
#include <memory>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;
class QTextDocument;

namespace ink {

struct TextpadState;

class frmDocPreview : public QDialog {
    Q_OBJECT
public:
    frmDocPreview(const QTextDocument& document, const TwipsRect& page, TextpadState& state,
                  QWidget* parent = nullptr);
    ~frmDocPreview() override;

    int pageCount() const { return m_count; }
    int currentPage() const;
    int zoomLevel() const { return m_level; }
    // The picture shown now and where it sits in the viewport.
    QImage shownPicture() const;
    QPoint shownOffset() const;

    QPushButton* printButton() const { return m_print; }
    QPushButton* zoomInButton() const { return m_zoomIn; }
    QPushButton* zoomOutButton() const { return m_zoomOut; }
    QPushButton* prevButton() const { return m_prev; }
    QPushButton* nextButton() const { return m_next; }
    QPushButton* closeButton() const { return m_close; }
    QComboBox* scaleBox() const { return m_scale; }
    QComboBox* pageBox() const { return m_pageNo; }
    QLineEdit* totalPagesBox() const { return m_total; }
    QScrollBar* horizontalBar() const { return m_hScroll; }
    QScrollBar* verticalBar() const { return m_vScroll; }

private:
    void buildControls();
    // FormPreviewPage: page `number` into PicX (a number past the end shows the last page).
    void formPreviewPage(int number);
    bool makeZoomedCopies();
    void showLevel();
    void setLevel(int level);
    void choosePage(int index);
    void setPageButtons();
    void scrolled();

    TextpadState& m_state;
    TwipsRect m_page;
    TwipsRect m_text;
    std::unique_ptr<PageFormatter> m_formatter;
    int m_count = 1;
    int m_level = 5;
    QImage m_picX;
    std::array<QImage, 5> m_zoomed; // Pic1 .. Pic5
    std::array<QSize, 5> m_zoomSizes;

    QPushButton* m_print = nullptr;
    QPushButton* m_zoomIn = nullptr;
    QPushButton* m_zoomOut = nullptr;
    QComboBox* m_scale = nullptr;
    QPushButton* m_prev = nullptr;
    QPushButton* m_next = nullptr;
    QComboBox* m_pageNo = nullptr;
    QLineEdit* m_total = nullptr;
    QPushButton* m_close = nullptr;
    QFrame* m_picZ = nullptr;
    QLabel* m_shown = nullptr;
    QScrollBar* m_vScroll = nullptr;
    QScrollBar* m_hScroll = nullptr;
};

inline const QString kSizingErrorMessage =
    QStringLiteral("Error occurred in sizing images. Cannot continue");

} // namespace ink

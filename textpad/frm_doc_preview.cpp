/*
 * Shows the print preview. The constructor works out five zoomed picture sizes and the full-size
 * image PicX from the page and the screen DPI, counts pages with a layout-only pass, and fills the
 * page and zoom boxes. It then draws page 1 and makes the zoomed copies. Choosing a page redraws
 * PicX and remakes all five copies; changing zoom only swaps which copy the label shows and resets
 * the scroll bars. Print sets printAfterClose and accepts, and the printing itself is left to the
 * code that ran the dialog.
 */
#include "frm_doc_preview.h"

#include "textpad/preview_rules.h"
#include "textpad/textpad_state.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>

namespace ink {
namespace {

// A small printer drawn here, so the button needs no icon theme.
QIcon printerIcon()
{
    QPixmap pixmap(18, 18);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::white);
    p.drawRect(5, 1, 8, 6);
    p.setBrush(QColor(150, 150, 150));
    p.drawRect(1, 7, 16, 7);
    p.setBrush(Qt::white);
    p.drawRect(5, 11, 8, 6);
    p.setPen(QColor(0, 160, 0));
    p.drawPoint(14, 9);
    return QIcon(pixmap);
}

struct BusyPointer {
    // The busy cursor is restored on every way out of the scope, including the early return after
    // a sizing failure.
    BusyPointer() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyPointer() { QApplication::restoreOverrideCursor(); }
};

} // namespace

frmDocPreview::frmDocPreview(const QTextDocument& document, const TwipsRect& page,
                             TextpadState& state, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      m_state(state), m_page(page), m_text(TextRectTwips(page, state.margins))
{
    setWindowTitle(QStringLiteral("Preview"));
    setFixedSize(489, 408);
    buildControls();

    BusyPointer busy;
    // Cleared on opening, so closing with Close or the title bar never prints; only Print sets it.
    m_state.printAfterClose = false;
    // The pictures, sized once from the page; PicX is the page at full size.
    const int dpi = logicalDpiX();
    for (int level = 1; level <= kZoomLevels; ++level)
        m_zoomSizes[level - 1] = ZoomPictureSize(page, level, dpi);
    m_picX = QImage(QSize(TwipsToDots(page.width(), dpi), TwipsToDots(page.height(), dpi)),
                    QImage::Format_RGB32);
    // The image carries the screen's DPI as dots per metre. Example: 96 dpi / 0.0254 rounds to
    // 3780.
    m_picX.setDotsPerMeterX(qRound(dpi / 0.0254));
    m_picX.setDotsPerMeterY(qRound(dpi / 0.0254));

    m_formatter = std::make_unique<PageFormatter>(document);
    m_count =
        CountPages([this](int first) { return m_formatter->formatPage(nullptr, m_text, first); },
                   m_formatter->length());
    m_total->setText(TotalPagesText(m_count));

    // The signals stay blocked to the end of the constructor, so filling and selecting the boxes
    // does not run choosePage or the zoom handlers before the pictures exist.
    const QSignalBlocker blockPages(m_pageNo);
    for (int i = 1; i <= m_count; ++i)
        m_pageNo->addItem(QString::number(i));
    m_pageNo->setCurrentIndex(0);
    setPageButtons();

    const QSignalBlocker blockScale(m_scale);
    m_scale->addItems(ZoomItems());
    m_scale->setCurrentIndex(kStartZoomLevel - 1);

    formPreviewPage(1);
    // If a zoomed copy cannot be made, the dialog stays open with no picture shown.
    if (!makeZoomedCopies())
        return;
    setLevel(kStartZoomLevel);
}

frmDocPreview::~frmDocPreview() = default;

void frmDocPreview::buildControls()
{
    m_print = new QPushButton(this);
    m_print->setIcon(printerIcon());
    m_print->setGeometry(8, 4, 27, 27);
    m_print->setToolTip(QStringLiteral("Print"));
    m_zoomIn = new QPushButton(QStringLiteral("+"), this);
    m_zoomIn->setGeometry(56, 4, 27, 27);
    m_zoomIn->setToolTip(QStringLiteral("Zoom in"));
    m_zoomOut = new QPushButton(QStringLiteral("-"), this);
    m_zoomOut->setGeometry(88, 4, 27, 27);
    m_zoomOut->setToolTip(QStringLiteral("Zoom out"));
    m_scale = new QComboBox(this);
    m_scale->setGeometry(124, 4, 57, 25);
    m_prev = new QPushButton(QStringLiteral("<"), this);
    m_prev->setGeometry(192, 6, 21, 23);
    m_prev->setToolTip(QStringLiteral("Prev page"));
    m_next = new QPushButton(QStringLiteral(">"), this);
    m_next->setGeometry(216, 6, 21, 23);
    m_next->setToolTip(QStringLiteral("Next page"));
    m_pageNo = new QComboBox(this);
    m_pageNo->setGeometry(238, 4, 55, 25);
    m_total = new QLineEdit(this);
    m_total->setGeometry(296, 4, 93, 23);
    m_total->setReadOnly(true);
    m_close = new QPushButton(QStringLiteral("Close"), this);
    m_close->setGeometry(432, 4, 55, 26);

    m_picZ = new QFrame(this);
    m_picZ->setGeometry(4, 40, kViewportWidth, kViewportHeight);
    m_picZ->setFrameShape(QFrame::Box);
    m_picZ->setLineWidth(1);
    m_picZ->setAutoFillBackground(true);
    QPalette viewport = m_picZ->palette();
    // The viewport is painted in the highlight colour, which shows around a picture smaller than
    // the viewport.
    viewport.setColor(QPalette::Window, palette().color(QPalette::Highlight));
    m_picZ->setPalette(viewport);
    m_shown = new QLabel(m_picZ);
    m_shown->hide();
    m_vScroll = new QScrollBar(Qt::Vertical, this);
    m_vScroll->setGeometry(472, 40, 15, 353);
    m_hScroll = new QScrollBar(Qt::Horizontal, this);
    m_hScroll->setGeometry(4, 392, 471, 15);
    m_vScroll->hide();
    m_hScroll->hide();

    connect(m_print, &QPushButton::clicked, this, [this] {
        // The flag is set before accept, so it is already set when exec returns to the caller.
        m_state.printAfterClose = true;
        accept();
    });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_zoomIn, &QPushButton::clicked, this, [this] { setLevel(ZoomInLevel(m_level)); });
    connect(m_zoomOut, &QPushButton::clicked, this, [this] { setLevel(ZoomOutLevel(m_level)); });
    // activated fires only on a user's choice, so setLevel's own setCurrentIndex does not loop
    // back here.
    connect(m_scale, &QComboBox::activated, this, [this](int index) { setLevel(index + 1); });
    // currentIndexChanged fires on programmatic changes too, so the previous and next buttons
    // redraw through choosePage.
    connect(m_pageNo, &QComboBox::currentIndexChanged, this, &frmDocPreview::choosePage);
    connect(m_prev, &QPushButton::clicked, this, [this] {
        // A zero result means there is no page to move to, and the page stays as it is.
        if (const int page = PrevPage(currentPage(), m_count))
            m_pageNo->setCurrentIndex(page - 1);
    });
    connect(m_next, &QPushButton::clicked, this, [this] {
        if (const int page = NextPage(currentPage(), m_count))
            m_pageNo->setCurrentIndex(page - 1);
    });
    connect(m_hScroll, &QScrollBar::valueChanged, this, &frmDocPreview::scrolled);
    connect(m_vScroll, &QScrollBar::valueChanged, this, &frmDocPreview::scrolled);
}

int frmDocPreview::currentPage() const
{
    return m_pageNo->currentIndex() + 1;
}

void frmDocPreview::formPreviewPage(int number)
{
    m_picX.fill(Qt::white);
    const PageStep step = [this](int first) {
        return m_formatter->formatPage(nullptr, m_text, first);
    };
    // Planning runs from min(number, count) to number, stepping through the earlier pages to find
    // where the page starts, so a number past the end lands on the last page.
    const std::vector<PlannedPage> pages =
        PlanPages(step, m_formatter->length(), std::min(number, m_count), number);
    // An empty document plans no pages, and PicX stays white.
    if (pages.empty())
        return; // an empty document: a blank page
    QPainter painter(&m_picX);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    m_formatter->formatPage(&painter, m_text, pages.front().firstChar);
}

bool frmDocPreview::makeZoomedCopies()
{
    for (int level = 1; level <= kZoomLevels; ++level) {
        // Making each scaled copy takes time, so pending paints run in between, without taking
        // user input.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QImage copy =
            m_picX.scaled(m_zoomSizes[level - 1], Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        if (copy.isNull()) {
            // The normal pointer is shown over the message box, then the busy one is set again so
            // the enclosing BusyPointer's restore stays balanced.
            QApplication::restoreOverrideCursor();
            QMessageBox::information(this, QCoreApplication::applicationName(),
                                     kSizingErrorMessage);
            QApplication::setOverrideCursor(Qt::WaitCursor);
            return false;
        }
        m_zoomed[level - 1] = std::move(copy);
    }
    return true;
}

void frmDocPreview::setLevel(int level)
{
    // Clamped so the box index, the zoom helpers and m_zoomed all stay within 1..kZoomLevels.
    m_level = std::clamp(level, 1, kZoomLevels);
    m_scale->setCurrentIndex(m_level - 1);
    const ButtonStates buttons = ZoomButtons(m_level);
    m_zoomIn->setEnabled(buttons.first);
    m_zoomOut->setEnabled(buttons.second);
    showLevel();
}

void frmDocPreview::showLevel()
{
    const QImage& picture = m_zoomed[m_level - 1];
    m_shown->setPixmap(QPixmap::fromImage(picture));
    m_shown->resize(picture.size());
    m_shown->move(0, 0);
    m_shown->show();
    // Signals are blocked while the range and value change, so scrolled does not run; the label
    // was already placed at 0,0.
    const QSignalBlocker blockH(m_hScroll);
    const QSignalBlocker blockV(m_vScroll);
    const int hMax = ScrollMaximum(picture.width(), kViewportWidth);
    // A negative maximum means the picture fits and hides the bar. A maximum of 0 keeps the bar
    // shown with no travel.
    m_hScroll->setVisible(hMax >= 0);
    m_hScroll->setRange(0, std::max(0, hMax));
    m_hScroll->setValue(0);
    const int vMax = ScrollMaximum(picture.height(), kViewportHeight);
    m_vScroll->setVisible(vMax >= 0);
    m_vScroll->setRange(0, std::max(0, vMax));
    m_vScroll->setValue(0);
}

void frmDocPreview::scrolled()
{
    // Each scroll unit moves the picture kScrollStep pixels. Example: with 50-pixel steps, a value
    // of 3 puts the label at -150.
    m_shown->move(-kScrollStep * m_hScroll->value(), -kScrollStep * m_vScroll->value());
}

void frmDocPreview::setPageButtons()
{
    const ButtonStates buttons = PageButtons(currentPage(), m_count);
    m_prev->setEnabled(buttons.first);
    m_next->setEnabled(buttons.second);
}

void frmDocPreview::choosePage(int index)
{
    // The index is -1 when the box is emptied, and there is no page to draw then.
    if (index < 0)
        return;
    setPageButtons();
    BusyPointer busy;
    formPreviewPage(index + 1);
    // The view is updated only when all five copies were made.
    if (makeZoomedCopies())
        showLevel();
}

QImage frmDocPreview::shownPicture() const
{
    return m_zoomed[m_level - 1];
}

QPoint frmDocPreview::shownOffset() const
{
    return m_shown->pos();
}

} // namespace ink

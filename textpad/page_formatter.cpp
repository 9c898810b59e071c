/*
 * Lays plain text out once, on a private document at 96 layout dots per inch, and cuts it into
 * pages measured in twips. layoutFor sets the document's width only when it changes. fitFrom walks
 * the laid-out lines from a page's first character until the rectangle's height is used up.
 * formatPage draws just those lines, scaled to the painter's device. CountPages and PlanPages take
 * a step function and chain first characters from 0 to count pages or to pick the ones to print.
 */
#include "page_formatter.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>

namespace ink {
namespace {

constexpr double kLayoutDpi = 96.0;
// One layout dot is 15 twips, so a 6.5 inch text width of 9360 twips lays out 624 dots wide.
constexpr double kTwipsPerLayoutDot = kTwipsPerInch / kLayoutDpi; // 15

// A 96 dots-per-inch stand-in device: fonts resolve the same on every machine and screen.
QPaintDevice* layoutDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        return image;
    }();
    return &device;
}

} // namespace

QString DocumentText(const QTextDocument& document)
{
    // toRawText leaves U+2029, U+2028 and no-break spaces as they are, so SelectionText only has
    // the two break characters to turn into "\n".
    return SelectionText(document.toRawText());
}

QString SelectionText(const QString& selectedText)
{
    QString text = selectedText;
    // A paragraph break, and a line separator: the editor holds lines of a large file
    // together in one paragraph joined by those, and a pasted one breaks the line too.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
}

int TwipsToDots(double twips, int dotsPerInch)
{
    // Rounds to the nearest dot: 1440 twips at 300 dots per inch gives 300, and 10 twips at 96
    // gives lround(0.667) = 1.
    return static_cast<int>(std::lround(twips * dotsPerInch / kTwipsPerInch));
}

double DotsToTwips(double dots, int dotsPerInch)
{
    return dots * kTwipsPerInch / dotsPerInch;
}

TwipsRect TextRectTwips(const TwipsRect& page, const Margins& margins)
{
    // Margins are in inches; with 1 inch on every side, a letter page of 0, 0, 12240, 15840 leaves
    // 1440, 1440, 10800, 14400.
    const auto twips = [](double inches) {
        return static_cast<int>(std::lround(inches * kTwipsPerInch));
    };
    return {page.left + twips(margins.left), page.top + twips(margins.top),
            page.right - twips(margins.right), page.bottom - twips(margins.bottom)};
}

PageFormatter::PageFormatter(const QTextDocument& source)
    : PageFormatter(DocumentText(source), source.defaultFont())
{
}

PageFormatter::PageFormatter(const QString& text, const QFont& font)
    : m_doc(std::make_unique<QTextDocument>())
{
    m_doc->documentLayout()->setPaintDevice(layoutDevice());
    m_doc->setDocumentMargin(0);
    m_doc->setDefaultFont(font);
    QTextOption option = m_doc->defaultTextOption();
    // A word longer than the line is broken rather than running past the margin.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_doc->setDefaultTextOption(option);
    m_doc->setPlainText(text);
}

PageFormatter::~PageFormatter() = default;

int PageFormatter::length() const
{
    // characterCount also counts the closing paragraph separator the document holds, which is not
    // a character of the text.
    return m_doc->characterCount() - 1;
}

void PageFormatter::layoutFor(int widthTwips)
{
    // Laying out the whole document is the costly step, so an unchanged width keeps the layout
    // already made; m_width starts at -1 so that the first real width lays out.
    if (widthTwips == m_width)
        return;
    m_width = widthTwips;
    m_doc->setTextWidth(std::max(1.0, widthTwips / kTwipsPerLayoutDot));
    m_doc->documentLayout()->documentSize(); // lay out everything now, not line by line later
}

bool PageFormatter::takesALine(const TwipsRect& textTwips) const
{
    // A width under 15 twips is less than one layout dot.
    if (textTwips.width() < kTwipsPerLayoutDot || textTwips.height() <= 0)
        return false;
    auto* self = const_cast<PageFormatter*>(this);
    self->layoutFor(textTwips.width());
    const QTextLayout* layout = m_doc->begin().layout();
    if (!layout || layout->lineCount() == 0)
        return false;
    return layout->lineAt(0).height() <= textTwips.height() / kTwipsPerLayoutDot;
}

int PageFormatter::fitFrom(int firstChar, double height, double* top, double* bottom) const
{
    QTextBlock block = m_doc->findBlock(firstChar);
    const QTextLayout* layout = block.layout();
    const QTextLine first = layout->lineForTextPosition(firstChar - block.position());
    *top = layout->position().y() + first.y();
    *bottom = *top;
    int lineIndex = first.lineNumber();
    for (; block.isValid(); block = block.next(), lineIndex = 0) {
        layout = block.layout();
        const double blockTop = layout->position().y();
        for (int i = lineIndex; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const double lineBottom = blockTop + line.y() + line.height();
            if (lineBottom - *top > height + 0.01)
                return block.position() + line.textStart();
            *bottom = lineBottom;
        }
    }
    return length();
}

int PageFormatter::formatPage(QPainter* painter, const TwipsRect& textTwips, int firstChar)
{
    const int total = length();
    if (firstChar >= total)
        return total;
    firstChar = std::max(0, firstChar);
    layoutFor(textTwips.width());

    const QTextBlock block = m_doc->findBlock(firstChar);
    const QTextLine line = block.layout()->lineForTextPosition(firstChar - block.position());
    // firstChar need not fall where a line of the current width begins; the tail formatter's text
    // starts at 0, so its answer is shifted back by firstChar.
    if (!line.isValid() || line.textStart() != firstChar - block.position()) {
        // Not where a line of this layout begins: lay the rest out on its own.
        PageFormatter tail(DocumentText(*m_doc).mid(firstChar), m_doc->defaultFont());
        return firstChar + tail.formatPage(painter, textTwips, 0);
    }

    double top = 0;
    double bottom = 0;
    const int next = fitFrom(firstChar, textTwips.height() / kTwipsPerLayoutDot, &top, &bottom);
    // With no painter, or when not even one line fits (next equals firstChar), only the
    // measurement is returned.
    if (!painter || next <= firstChar)
        return next;

    const double dpiX = painter->device()->logicalDpiX();
    const double dpiY = painter->device()->logicalDpiY();
    painter->save();
    // Moves the origin to the text rectangle in device dots and scales 96-dot layout units to the
    // device (by 6.25 at 600 dots per inch). It then lifts the page so that its first line sits at
    // the rectangle's top.
    painter->translate(textTwips.left * dpiX / kTwipsPerInch, textTwips.top * dpiY / kTwipsPerInch);
    painter->scale(dpiX / kLayoutDpi, dpiY / kLayoutDpi);
    painter->translate(0, -top);
    painter->setPen(Qt::black);
    // Line by line, so nothing past the page's last line reaches the device (a PDF would
    // otherwise carry clipped-away text that still shows up when copied or searched).
    QTextBlock current = block;
    int lineIndex = line.lineNumber();
    for (; current.isValid() && current.position() < next;
         current = current.next(), lineIndex = 0) {
        const QTextLayout* layout = current.layout();
        for (int i = lineIndex; i < layout->lineCount(); ++i) {
            const QTextLine each = layout->lineAt(i);
            if (current.position() + each.textStart() >= next)
                break;
            each.draw(painter, layout->position());
        }
    }
    painter->restore();
    return next;
}

int CountPages(const PageStep& step, int length)
{
    int count = 1;
    int first = 0;
    for (;;) {
        const int next = step(first);
        // A step that does not move forward would repeat for ever, so it ends the count.
        if (next >= length || next <= first)
            break;
        first = next;
        ++count;
    }
    return count;
}

std::vector<PlannedPage> PlanPages(const PageStep& step, int length, int from, int to)
{
    std::vector<PlannedPage> pages;
    int page = 1;
    int first = 0;
    // Step over the pages before `from`; running out of text there leaves nothing to print.
    while (page != from) {
        const int next = step(first);
        if (next <= first)
            return pages;
        first = next;
        if (next >= length)
            return pages;
        ++page;
    }
    while (first < length) {
        pages.push_back({page, first});
        const int next = step(first);
        // Stops after page `to`, at the end of the text, or when a page takes nothing.
        if (next >= length || next <= first || page == to)
            break;
        first = next;
        ++page;
    }
    return pages;
}

} // namespace ink

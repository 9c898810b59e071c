#pragma once
// The page formatter: lays the document out for a text rectangle given in twips and draws
// one page of it at a time, starting at a character and reporting the first character that
// did not fit. Layout is done once at a fixed 96 dots per inch, so the page count, the
// preview and the printed pages break at the same characters whatever the device.

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QFont;
class QPainter;
class QTextDocument;

namespace ink {

inline constexpr int kTwipsPerInch = 1440;
inline constexpr double kMarginStep = 0.05;
inline constexpr double kMarginMax = 4.0;

struct Margins {
    double left = 1;
    double right = 1;
    double top = 1;
    double bottom = 1;
    bool operator==(const Margins&) const = default;
};

// A rectangle as the page formatting record holds it: edges in twips, right and bottom
// exclusive (a letter page is 0, 0, 12240, 15840).
struct TwipsRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const TwipsRect&) const = default;
};

// The document's text as the file holds it: paragraphs joined by "\n", no-break spaces kept
// (QTextDocument::toPlainText would turn them into plain spaces).
QString DocumentText(const QTextDocument& document);
// The same for a span the editor's cursor selected.
QString SelectionText(const QString& selectedText);

// Twips <-> a device's dots.
int TwipsToDots(double twips, int dotsPerInch);
double DotsToTwips(double dots, int dotsPerInch);

// left = MarginLeft x 1440, top = MarginTop x 1440, right = width - MarginRight x 1440,
// bottom = height - MarginBottom x 1440.
TwipsRect TextRectTwips(const TwipsRect& page, const Margins& margins);

class PageFormatter {
public:
    // Copies the text and default font of the document; later edits do not reach it.
    explicit PageFormatter(const QTextDocument& source);
    PageFormatter(const QString& text, const QFont& font);
    ~PageFormatter();

    int length() const; // L: the plain text length

    // Draws the page whose first character is firstChar into textTwips on the painter's
    // device (painter null: measure only) and returns the first character that did not fit,
    // or length() when the text ends on this page. Returns firstChar itself when not even one
    // line fits the rectangle.
    int formatPage(QPainter* painter, const TwipsRect& textTwips, int firstChar);

    // True when the rectangle takes at least one line of this document's font.
    bool takesALine(const TwipsRect& textTwips) const;

private:
    void layoutFor(int widthTwips);
    int fitFrom(int firstChar, double height, double* top, double* bottom) const;

    std::unique_ptr<QTextDocument> m_doc;
    int m_width = -1;
};

// Next page's first character, given a page's first character.
using PageStep = std::function<int(int firstChar)>;

// Pages of a text of the given length: at least 1; a page that takes no character ends the
// count instead of repeating for ever.
int CountPages(const PageStep& step, int length);

// The first character of each page from `from` to `to` (1-based; a `to` never reached prints
// to the end). A `from` beyond the last page gives nothing.
struct PlannedPage {
    int number;
    int firstChar;
};
std::vector<PlannedPage> PlanPages(const PageStep& step, int length, int from, int to);

} // namespace ink

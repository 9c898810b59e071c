#pragma once
// Printing the text pad's document: the printer's page in twips, the page range from the
// print dialog, and the skip-then-print loop onto the printer.

#include "textpad/page_formatter.h"

#include <QAbstractPrintDialog>

class QPrinter;
class QPlainTextEdit;
class QTextDocument;
class QWidget;

namespace ink {

struct TextpadState;

// DocWYSIWYG: the printer's whole page in twips, with the painter's origin at the paper's
// corner (not the printable area's), so margins are measured from the paper's edge.
TwipsRect DocWYSIWYG(QPrinter& printer);

// The letter page (8.5 x 11 in) used when no printer can say its page size.
inline constexpr TwipsRect kLetterPage{0, 0, 12240, 15840};

// The page the preview and the margins window lay out for: the print target's page.
TwipsRect TargetPageTwips();

// How the dialog's choice reads as first page F and last page T. All pages and a selection
// are 1 to 0 (a T never reached prints to the end).
struct PageRange {
    int from = 1;
    int to = 0;
};
PageRange RangeFromDialog(QAbstractPrintDialog::PrintRange range, int fromPage, int toPage);

struct PrintOutcome {
    bool started = false; // false: the printer could not be opened
    int pages = 0;
};
// Steps over the pages before F and prints F to T onto the printer (nothing when F lies
// beyond the last page).
PrintOutcome PrintPages(QPrinter& printer, PageFormatter& formatter, const Margins& margins,
                        const PageRange& range);

// DocPrintProc: the print dialog, then the pages. `window` is the text pad window; `text`
// the document as printed (the editor's, or its text with soft breaks joined back).
void DocPrintProc(QWidget* window, QPlainTextEdit* editor, const QTextDocument& text,
                  const TextpadState& state);

} // namespace ink

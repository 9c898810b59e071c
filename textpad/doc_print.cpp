/*
 * Turns a printer's page into a twips rectangle, reads the print dialog's page range, and drives a
 * PageFormatter onto the printer. DocPrintProc sets up the print target and counts pages with a
 * layout-only pass (a null painter), which bounds the dialog's page numbers. It then runs the
 * dialog and hands PrintPages either the whole document's formatter or one built from the editor's
 * selection. PrintPages plans every page before it opens the painter.
 */
#include "doc_print.h"

#include "suite/print_target.h"
#include "textpad/textpad_state.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QTextCursor>

namespace ink {

TwipsRect DocWYSIWYG(QPrinter& printer)
{
    // Full-page mode is set before the layout is read and the painter opened, so both the
    // rectangle and the painter's origin refer to the paper's corner.
    printer.setFullPage(true);
    const QRectF points = printer.pageLayout().fullRectPoints();
    if (points.width() <= 0 || points.height() <= 0)
        return kLetterPage;
    // 20 twips to the point.
    return {0, 0, static_cast<int>(std::lround(points.width() * 20)),
            static_cast<int>(std::lround(points.height() * 20))};
}

TwipsRect TargetPageTwips()
{
    QPrinter printer(QPrinter::HighResolution);
    ks::ConfigurePrintTarget(printer);
    return DocWYSIWYG(printer);
}

PageRange RangeFromDialog(QAbstractPrintDialog::PrintRange range, int fromPage, int toPage)
{
    // A from-page of 0 means the dialog gave no range. All pages, a selection, or no range all
    // become 1 to 0, which prints to the end.
    if (range == QAbstractPrintDialog::PageRange && fromPage > 0)
        return {fromPage, toPage};
    return {1, 0};
}

PrintOutcome PrintPages(QPrinter& printer, PageFormatter& formatter, const Margins& margins,
                        const PageRange& range)
{
    PrintOutcome outcome;
    const TwipsRect page = DocWYSIWYG(printer);
    const TwipsRect text = TextRectTwips(page, margins);
    // Layout-only steps with a null painter find each printed page's first character, so the pages
    // before F are skipped without drawing.
    const std::vector<PlannedPage> pages =
        PlanPages([&](int first) { return formatter.formatPage(nullptr, text, first); },
                  formatter.length(), range.from, range.to);
    // Nothing to print still counts as started, so the caller shows no printer error.
    if (pages.empty()) {
        outcome.started = true;
        return outcome;
    }
    QPainter painter;
    // If the painter cannot begin, started stays false and the caller reports the printer error.
    if (!painter.begin(&printer))
        return outcome;
    outcome.started = true;
    for (const PlannedPage& planned : pages) {
        // A new sheet comes before every page except the first, so no blank page leads the job.
        if (outcome.pages > 0)
            printer.newPage();
        formatter.formatPage(&painter, text, planned.firstChar);
        ++outcome.pages;
    }
    painter.end();
    return outcome;
}

void DocPrintProc(QWidget* window, QPlainTextEdit* editor, const QTextDocument& text,
                  const TextpadState& state)
{
    // Pending events run first, without taking user input, before the blocking printer setup and
    // dialog.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    QPrinter printer(QPrinter::HighResolution);
    if (!ks::ConfigurePrintTarget(printer)) {
        QMessageBox::information(window, QCoreApplication::applicationName(),
                                 ks::kPrinterErrorMessage);
        return;
    }
    const TwipsRect page = DocWYSIWYG(printer);
    PageFormatter whole(text);
    // The page count uses the same text rectangle that PrintPages will use, so the dialog's
    // maximum matches what prints.
    const int count = CountPages(
        [&](int first) {
            return whole.formatPage(nullptr, TextRectTwips(page, state.margins), first);
        },
        whole.length());

    QPrintDialog dialog(&printer, window);
    dialog.setWindowTitle(QStringLiteral("Print"));
    dialog.setMinMax(1, count);
    QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintPageRange;
    // The Selection choice is offered, and preselected, only while the editor has a selection.
    const bool hasSelection = editor->textCursor().hasSelection();
    if (hasSelection) {
        options |= QAbstractPrintDialog::PrintSelection;
        dialog.setPrintRange(QAbstractPrintDialog::Selection);
    }
    dialog.setOptions(options);
    if (dialog.exec() != QDialog::Accepted)
        return;
    ks::KeepPrintTarget(printer);
    const PageRange range =
        RangeFromDialog(dialog.printRange(), printer.fromPage(), printer.toPage());

    // The check comes after the dialog, so a window minimized meanwhile stops the job before
    // anything is printed.
    if (window->isMinimized()) {
        QMessageBox::information(window, QCoreApplication::applicationName(),
                                 QStringLiteral("Cannot proceed with minimized screen"));
        return;
    }
    window->move(0, 0);

    std::unique_ptr<PageFormatter> selection;
    // A selection is printed from its own formatter in the editor's default font, and the page
    // range still applies to it.
    if (dialog.printRange() == QAbstractPrintDialog::Selection && hasSelection) {
        selection = std::make_unique<PageFormatter>(
            SelectionText(editor->textCursor().selectedText()), editor->document()->defaultFont());
    }
    const PrintOutcome outcome =
        PrintPages(printer, selection ? *selection : whole, state.margins, range);
    if (!outcome.started)
        QMessageBox::information(window, QCoreApplication::applicationName(),
                                 ks::kPrinterErrorMessage);
}

} // namespace ink

/*
 * Sends the suite's prints to the PDF file named by the environment variable when it is set,
 * otherwise to the system's default printer; KeepPrintTarget restores the PDF choice after a print
 * dialog.
 */
#include "print_target.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace ks {

QString PrintPdfFile()
{
    return qEnvironmentVariable(kPrintPdfVariable);
}

bool ConfigurePrintTarget(QPrinter& printer)
{
    const QString pdf = PrintPdfFile();
    if (!pdf.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    }
    // Used only when no PDF file is named; a null info means no default printer, and the caller
    // shows the error.
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return false;
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(info.printerName());
    return true;
}

void KeepPrintTarget(QPrinter& printer)
{
    const QString pdf = PrintPdfFile();
    if (pdf.isEmpty())
        return;
    // Both format and file name are set again, since the dialog may have changed either.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
}

} // namespace ks

#pragma once
// Where the suite's prints go: the default printer, or, when the environment variable
// KELBRIN_PRINT_PDF names a file, that PDF file instead (tests, machines without a printer).

#include <QString>

class QPrinter;

namespace ks {

inline constexpr const char* kPrintPdfVariable = "KELBRIN_PRINT_PDF";

// Shown when there is no printer to print to (two spaces after the first full stop).
inline const QString kPrinterErrorMessage = QStringLiteral(
    "There was a printer error.  Please make sure that your printer is properly installed and "
    "connected.");

// Points the printer at the PDF file or the default printer. False when there is neither;
// the caller then shows kPrinterErrorMessage.
bool ConfigurePrintTarget(QPrinter& printer);

// Call again after a print dialog was accepted: the PDF file, when named, wins over
// whatever was chosen in the dialog.
void KeepPrintTarget(QPrinter& printer);

// The PDF file named by KELBRIN_PRINT_PDF, or empty.
QString PrintPdfFile();

} // namespace ks

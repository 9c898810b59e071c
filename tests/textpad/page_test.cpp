/*
 * Checks how text is cut into printed pages and how the print preview's rules behave.
 * PageFormatter::formatPage takes an optional painter, a text rectangle in twips and a first
 * character, and returns where the next page starts. CountPages and PlanPages drive such a step
 * function, whether a lambda or the formatter. PrintPages writes into a QPrinter set to PDF, and
 * the file is then checked by counting its page objects and, when poppler's tools are installed,
 * with pdfinfo and pdftotext. The helpers build documents of a known page count, so page numbers
 * in the checks stay fixed whatever the fixed-width system font measures.
 */
#include "suite/print_target.h"
#include "textpad/doc_print.h"
#include "textpad/page_formatter.h"
#include "textpad/preview_rules.h"

#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>

using ink::TwipsRect;

// Lets TwipsRect be a QTest data column and be compared by QTEST in textRectangle.
Q_DECLARE_METATYPE(ink::TwipsRect)

namespace {

QFont testFont()
{
    // A fixed-width font of a fixed size keeps the lines-per-page count the same from page to page
    // for one machine.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(10);
    return font;
}

QString numberedLines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("Line %1 of the test document").arg(i);
    return lines.join(QLatin1Char('\n'));
}

// Lines that give exactly `pages` pages on the page with the margins given.
QString documentOfPages(int pages, const TwipsRect& page, const ink::Margins& margins)
{
    // Lays out the first page of a long probe text with no painter and counts the breaks before
    // its end. For example, if 60 lines fit, five pages gives 4 * 60 + 30 = 270 lines, so the last
    // page is half full and no rounding can add or drop a page.
    ink::PageFormatter probe(numberedLines(2000), testFont());
    const int firstPageEnd = probe.formatPage(nullptr, ink::TextRectTwips(page, margins), 0);
    const int linesPerPage =
        probe.length() > 0 ? numberedLines(2000).left(firstPageEnd).count(QLatin1Char('\n')) : 0;
    return numberedLines(linesPerPage * (pages - 1) + linesPerPage / 2);
}

int pdfPages(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = file.readAll();
    // Latin-1 maps every byte to one character, so binary streams cannot break the regex. The
    // lookahead skips the "/Pages" tree node and other longer names, so only leaf page objects are
    // counted.
    const int parsed = int(QString::fromLatin1(bytes).count(
        QRegularExpression(QStringLiteral("/Type\\s*/Page(?![s\\w])"))));
    // Without pdfinfo installed, the parsed count is used alone; -1 means the file could not be
    // opened.
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    if (!pdfinfo.isEmpty()) {
        QProcess info;
        info.start(pdfinfo, {path});
        info.waitForFinished(30000);
        const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                                  .match(QString::fromUtf8(info.readAll()));
        if (match.hasMatch() && match.captured(1).toInt() != parsed)
            return -2; // the two counts disagree: the file is not what we think
    }
    return parsed;
}

QString pdfText(const QString& path)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        return {};
    QProcess run;
    // "-" sends the text to standard output, and "-layout" keeps each printed line on one output
    // line. An empty result means the tool is missing, and callers then skip their text checks.
    run.start(pdftotext, {QStringLiteral("-layout"), path, QStringLiteral("-")});
    run.waitForFinished(30000);
    return QString::fromUtf8(run.readAllStandardOutput());
}

} // namespace

class PageTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void textRectangle_data()
    {
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("right");
        QTest::addColumn<double>("top");
        QTest::addColumn<double>("bottom");
        QTest::addColumn<TwipsRect>("expected");
        // The rows read as 1440 twips per inch: 0.75 in is 1080 and 0.05 in is 72. With the page
        // bottom at 14400 + 1440 = 15840, a 4 in bottom margin leaves 15840 - 5760 = 10080.
        QTest::newRow("1 inch on letter")
            << 1.0 << 1.0 << 1.0 << 1.0 << TwipsRect{1440, 1440, 10800, 14400};
        QTest::newRow("none") << 0.0 << 0.0 << 0.0 << 0.0 << ink::kLetterPage;
        QTest::newRow("0.75 left, 4 bottom")
            << 0.75 << 1.0 << 0.05 << 4.0 << TwipsRect{1080, 72, 10800, 10080};
    }
    void textRectangle()
    {
        QFETCH(double, left);
        QFETCH(double, right);
        QFETCH(double, top);
        QFETCH(double, bottom);
        QTEST(ink::TextRectTwips(ink::kLetterPage, {left, right, top, bottom}), "expected");
    }

    void emptyDocumentIsOnePage()
    {
        ink::PageFormatter formatter(QString(), testFont());
        const TwipsRect text = ink::TextRectTwips(ink::kLetterPage, {});
        QCOMPARE(formatter.length(), 0);
        // An empty text still yields one page, so an empty document prints a blank sheet rather
        // than nothing.
        QCOMPARE(ink::CountPages([&](int f) { return formatter.formatPage(nullptr, text, f); }, 0),
                 1);
    }

    // The skip-then-print loops with pages of 100 characters in a 450-character text.
    void pagePlan_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QList<int>>("pages");
        QTest::newRow("2 to 3") << 2 << 3 << QList<int>{2, 3};
        QTest::newRow("all") << 1 << 0 << QList<int>{1, 2, 3, 4, 5};
        QTest::newRow("last only") << 5 << 5 << QList<int>{5};
        QTest::newRow("to beyond the end") << 4 << 10 << QList<int>{4, 5};
        QTest::newRow("to before from prints to the end") << 3 << 2 << QList<int>{3, 4, 5};
        QTest::newRow("from beyond the end") << 6 << 6 << QList<int>{};
        QTest::newRow("from far beyond") << 40 << 41 << QList<int>{};
        QTest::newRow("from 0") << 0 << 0 << QList<int>{};
    }
    void pagePlan()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        // Pages of 100 characters capped at 450 make five pages, starting at 0, 100, 200, 300 and
        // 400. A "to" of 0, or one before "from", runs to the end. A "from" of 0 or past the fifth
        // page gives no pages.
        const auto step = [](int first) { return std::min(first + 100, 450); };
        QList<int> printed;
        for (const ink::PlannedPage& page : ink::PlanPages(step, 450, from, to)) {
            // Skipped pages must still be stepped through, so each planned page starts where its
            // number says.
            QCOMPARE(page.firstChar, (page.number - 1) * 100);
            printed << page.number;
        }
        QTEST(printed, "pages");
        QCOMPARE(ink::CountPages(step, 450), 5);
    }

    // A page that takes no character ends the loops instead of repeating for ever.
    void pageWithoutProgressStops()
    {
        const auto stuck = [](int first) { return first; };
        // A step that returns its own start would loop for ever. The counting instead stops after
        // one page, and planning from page 3 finds nothing.
        QCOMPARE(ink::CountPages(stuck, 100), 1);
        QVERIFY(ink::PlanPages(stuck, 100, 3, 4).empty());
        QCOMPARE(ink::PlanPages(stuck, 100, 1, 0).size(), size_t(1));

        ink::PageFormatter formatter(numberedLines(50), testFont());
        const TwipsRect sliver{1440, 1440, 10800, 1450}; // 10 twips high: no line fits
        QVERIFY(!formatter.takesALine(sliver));
        QCOMPARE(formatter.formatPage(nullptr, sliver, 0), 0);
        QCOMPARE(ink::CountPages([&](int f) { return formatter.formatPage(nullptr, sliver, f); },
                                 formatter.length()),
                 1);
        // The same formatter fits a line on a full letter page, so the sliver's failure comes from
        // its height alone.
        QVERIFY(formatter.takesALine(ink::TextRectTwips(ink::kLetterPage, {})));
    }

    // Pages follow one another without gaps, each starts where a line starts, and drawing
    // stays inside the text rectangle.
    void pagesCoverTheText()
    {
        const QString text = numberedLines(400);
        ink::PageFormatter formatter(text, testFont());
        const TwipsRect rect = ink::TextRectTwips(ink::kLetterPage, {});
        const int count = ink::CountPages(
            [&](int f) { return formatter.formatPage(nullptr, rect, f); }, formatter.length());
        QVERIFY2(count > 3, qPrintable(QString::number(count)));
        int first = 0;
        for (int page = 1; page <= count; ++page) {
            // 3780 dots per metre is 96 dpi. That is what the 816 x 1056 size assumes, and it is
            // what the formatter scales twips against.
            QImage surface(816, 1056, QImage::Format_RGB32); // letter at 96 dpi
            surface.setDotsPerMeterX(3780);
            surface.setDotsPerMeterY(3780);
            surface.fill(Qt::white);
            QPainter painter(&surface);
            const int next = formatter.formatPage(&painter, rect, first);
            painter.end();
            QVERIFY(next > first);
            // Each page must end at the text's end or just after a newline, so no line is split
            // across pages.
            QVERIFY(next == formatter.length() || text.at(next - 1) == QLatin1Char('\n'));
            int inked = 0;
            for (int y = 0; y < surface.height(); ++y) {
                for (int x = 0; x < surface.width(); ++x) {
                    if (surface.pixel(x, y) != qRgb(255, 255, 255)) {
                        ++inked;
                        // x from 95 to 721 and y from 95 to 961 are 96 pixels, one inch, in from
                        // each edge of the 816 x 1056 surface, widened by one pixel.
                        QVERIFY2(x >= 95 && x <= 721 && y >= 95 && y <= 961,
                                 qPrintable(QStringLiteral("ink at %1,%2").arg(x).arg(y)));
                    }
                }
            }
            QVERIFY(inked > 0);
            first = next;
        }
        QCOMPARE(first, formatter.length());
    }

    // A first character inside a line lays the rest out afresh and still counts from it.
    void pageFromTheMiddleOfALine()
    {
        const QString text = numberedLines(10);
        ink::PageFormatter formatter(text, testFont());
        const TwipsRect rect = ink::TextRectTwips(ink::kLetterPage, {});
        QCOMPARE(formatter.formatPage(nullptr, rect, 3), text.size());
    }

    void printPagesTwoToThreeToPdf()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
        // With this variable set, ConfigurePrintTarget aims the printer at that PDF file instead
        // of a real printer.
        qputenv(ks::kPrintPdfVariable, pdf.toLocal8Bit());
        QPrinter printer(QPrinter::HighResolution);
        QVERIFY(ks::ConfigurePrintTarget(printer));
        QCOMPARE(printer.outputFormat(), QPrinter::PdfFormat);
        // The page comes from the printer itself, so documentOfPages sizes the text for the
        // printer's own page.
        const TwipsRect page = ink::DocWYSIWYG(printer);
        const ink::Margins margins;
        const QString text = documentOfPages(5, page, margins);
        ink::PageFormatter formatter(text, testFont());
        const TwipsRect rect = ink::TextRectTwips(page, margins);
        std::vector<int> starts;
        QCOMPARE(ink::CountPages(
                     [&](int f) {
                         // Records each page's first character, so starts[k] is where page k + 1
                         // begins.
                         starts.push_back(f);
                         return formatter.formatPage(nullptr, rect, f);
                     },
                     formatter.length()),
                 5);

        const ink::PrintOutcome outcome = ink::PrintPages(printer, formatter, margins, {2, 3});
        QVERIFY(outcome.started);
        QCOMPARE(outcome.pages, 2);
        QCOMPARE(pdfPages(pdf), 2);
        const QString printed = pdfText(pdf);
        if (!printed.isEmpty()) {
            const auto lineAt = [&](int position) {
                return text.mid(position, text.indexOf(QLatin1Char('\n'), position) - position);
            };
            QVERIFY(printed.contains(lineAt(starts[1]))); // first line of page 2
            QVERIFY(printed.contains(lineAt(starts[2]))); // first line of page 3
            QVERIFY(!printed.contains(lineAt(starts[3]) + QLatin1Char('\n'))); // page 4
            QVERIFY(!printed.contains(QStringLiteral("Line 1 of")));
        }
        // Clears the variable so that later tests print to whatever ConfigurePrintTarget finds on
        // its own.
        qunsetenv(ks::kPrintPdfVariable);
    }

    void printAllAndBeyondTheEnd()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("all.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        const TwipsRect page = ink::DocWYSIWYG(printer);
        ink::PageFormatter formatter(documentOfPages(5, page, {}), testFont());
        QCOMPARE(ink::PrintPages(printer, formatter, {},
                                 ink::RangeFromDialog(QAbstractPrintDialog::AllPages, 0, 0))
                     .pages,
                 5);
        QCOMPARE(pdfPages(pdf), 5);

        const QString beyond = dir.filePath(QStringLiteral("beyond.pdf"));
        printer.setOutputFileName(beyond);
        // A range that begins past the last of five pages prints nothing, and the check that
        // follows shows no output file was created.
        const ink::PrintOutcome none = ink::PrintPages(printer, formatter, {}, {7, 8});
        QCOMPARE(none.pages, 0);
        QVERIFY(!QFile::exists(beyond));
    }

    void dialogRange_data()
    {
        QTest::addColumn<int>("range");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("expectedFrom");
        QTest::addColumn<int>("expectedTo");
        QTest::newRow("all pages") << int(QAbstractPrintDialog::AllPages) << 0 << 0 << 1 << 0;
        QTest::newRow("range") << int(QAbstractPrintDialog::PageRange) << 2 << 3 << 2 << 3;
        // A selection is treated like all pages, since the range covers whole pages only.
        QTest::newRow("selection") << int(QAbstractPrintDialog::Selection) << 0 << 0 << 1 << 0;
    }
    void dialogRange()
    {
        QFETCH(int, range);
        QFETCH(int, from);
        QFETCH(int, to);
        const ink::PageRange result =
            ink::RangeFromDialog(QAbstractPrintDialog::PrintRange(range), from, to);
        QTEST(result.from, "expectedFrom");
        QTEST(result.to, "expectedTo");
    }

    void noPrinterWithoutPdf()
    {
        // Removes any PDF target left by an earlier test, so only a real default printer can make
        // the configuration succeed.
        qunsetenv(ks::kPrintPdfVariable);
        QPrinter printer;
        // A test machine has no printer set up; where one exists it is the target.
        const bool configured = ks::ConfigurePrintTarget(printer);
        QCOMPARE(configured, !QPrinterInfo::defaultPrinter().isNull());
    }

    void marginEntries()
    {
        const QStringList entries = ink::MarginEntries();
        // Steps of 0.05 inch from 0.00 to 4.00 make 80 steps and 81 entries, so index 20 is 1.00
        // and index 15 is 0.75.
        QCOMPARE(entries.size(), 81);
        QCOMPARE(entries.first(), QStringLiteral("0.00"));
        QCOMPARE(entries.at(1), QStringLiteral("0.05"));
        QCOMPARE(entries.at(20), QStringLiteral("1.00"));
        QCOMPARE(entries.last(), QStringLiteral("4.00"));
        QCOMPARE(ink::MarginIndex(1.0), 20);
        QCOMPARE(ink::MarginIndex(0.75), 15);
        QCOMPARE(ink::MarginAt(15), 0.75);
        // Every entry must survive the round trip from index to margin and back, so floating-point
        // steps cannot land between two entries.
        for (int i = 0; i < entries.size(); ++i)
            QCOMPARE(ink::MarginIndex(ink::MarginAt(i)), i);
    }

    void zoomArithmetic()
    {
        // Letter at 96 dpi: 816 x 1056 pixels at 100%.
        QCOMPARE(ink::ZoomPictureSize(ink::kLetterPage, 2, 96), QSize(816, 1056));
        QCOMPARE(ink::ZoomPictureSize(ink::kLetterPage, 1, 96), QSize(999, 1293));
        // Level 5 is the last zoom item, 25%, which is a quarter of 816 x 1056.
        QCOMPARE(ink::ZoomPictureSize(ink::kLetterPage, 5, 96), QSize(204, 264));
        QCOMPARE(ink::ScrollMaximum(999, ink::kViewportWidth), 11); // (999 - 471) / 50
        // A picture as wide as the viewport, 471 pixels per the comment above, or narrower needs
        // no scroll bar and gives -1.
        QCOMPARE(ink::ScrollMaximum(204, ink::kViewportWidth), -1);
        QCOMPARE(ink::ScrollMaximum(471, ink::kViewportWidth), -1);
        QCOMPARE(ink::TotalPagesText(3), QStringLiteral("Total 3 pages"));
        QCOMPARE(ink::ZoomItems(), QStringList({"150%", "100%", "75%", "50%", "25%"}));
    }

    void buttonRules_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("prev");
        QTest::addColumn<bool>("next");
        QTest::addColumn<int>("prevPage");
        QTest::addColumn<int>("nextPage");
        QTest::newRow("one page") << 1 << 1 << false << false << 0 << 0;
        QTest::newRow("first of 5") << 1 << 5 << false << true << 0 << 2;
        QTest::newRow("middle") << 3 << 5 << true << true << 2 << 4;
        // PrevPage and NextPage return 0 where there is no such page, matching the disabled
        // button.
        QTest::newRow("last") << 5 << 5 << true << false << 4 << 0;
    }
    void buttonRules()
    {
        QFETCH(int, page);
        QFETCH(int, count);
        const ink::ButtonStates buttons = ink::PageButtons(page, count);
        QTEST(buttons.first, "prev");
        QTEST(buttons.second, "next");
        QTEST(ink::PrevPage(page, count), "prevPage");
        QTEST(ink::NextPage(page, count), "nextPage");
    }

    void zoomRules()
    {
        QCOMPARE(ink::ZoomButtons(1), (ink::ButtonStates{false, true}));
        QCOMPARE(ink::ZoomButtons(3), (ink::ButtonStates{true, true}));
        QCOMPARE(ink::ZoomButtons(5), (ink::ButtonStates{true, false}));
        // Zoom levels are ordered from 150% at level 1 down to 25% at level 5. Zooming in from 1
        // or out from 5 stays where it is.
        QCOMPARE(ink::ZoomInLevel(1), 1);
        QCOMPARE(ink::ZoomInLevel(4), 3);
        QCOMPARE(ink::ZoomOutLevel(5), 5);
        QCOMPARE(ink::ZoomOutLevel(2), 3);
    }
};

QTEST_MAIN(PageTest)
#include "page_test.moc"

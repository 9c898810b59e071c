// The file viewer's rules and renaming, without a window: columns and formats, which files
// a folder shows, the type filter and caption, sort directions, and renames on real files.
#include "studio/browsing/file_list_rules.h"
#include "studio/browsing/rename_rules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace pixmoor;

namespace {

// Tests the file viewer's rules without a window: the column layout, size and date texts, which
// files a folder shows and in what order, the type filter with its caption, sort-direction steps,
// and renames checked against real files. Most slots call free functions with fixed inputs and
// compare exact strings. The folder and rename slots build real files in a QTemporaryDir, and
// touch writes each one as a run of 'x' bytes of the given length. Each data-driven pair has a
// _data slot that declares typed columns and adds rows, and a slot that reads them back by column
// name, so the types and names on both sides must match.
void touch(const QString& path, int bytes = 0)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(bytes, 'x'));
}

// Reduces entries to their names in the same order, so one comparison checks both which files were
// kept and how they were sorted.
QStringList namesOf(const std::vector<FileEntry>& entries)
{
    QStringList names;
    for (const FileEntry& entry : entries)
        names << entry.name;
    return names;
}

} // namespace

class BrowsingRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void imageListColumns()
    {
        const std::vector<FileListColumn>& columns = ImageListColumns();
        QStringList keys;
        QStringList headers;
        for (const FileListColumn& column : columns) {
            keys << QString::fromLatin1(column.key);
            headers << QString::fromLatin1(column.header);
        }
        // Order matters as well as content: later code reaches columns by position, for example 1
        // for Size, 7 for Full Directory Path and 8 for Type, both here and in the rows built by
        // ImageListRows.
        QCOMPARE(keys, (QStringList{"files", "Size", "Mdate", "Adate", "Cdate", "attrib",
                                    "directory", "path", "Type", "Taken"}));
        QCOMPARE(headers, (QStringList{"Filename", "Size (KB)", "Modified", "Last Used", "Created",
                                       "Attributes", "Directory", "Full Directory Path", "Type",
                                       "Date Taken"}));
        // Size is drawn in red and Modified in dark red, while Filename has no colour of its own,
        // so ColourOf returns an invalid QColor for it.
        QCOMPARE(ColourOf(columns[1].textColour), QColor(255, 0, 0));
        QCOMPARE(ColourOf(columns[2].textColour), QColor(128, 0, 0));
        QVERIFY(!ColourOf(columns[0].textColour).isValid());
        // Pins the widths that ColumnWidth gives for the sizes 900 and 880: Filename gets 300,
        // Size gets 180 and Full Directory Path gets 872.
        QCOMPARE(ColumnWidth(columns[0].width, 900, 880), 300);
        QCOMPARE(ColumnWidth(columns[1].width, 900, 880), 180);
        QCOMPARE(ColumnWidth(columns[7].width, 900, 880), 872);
        // The studio's 23 in menu order, then the newer formats the decoders read.
        QVERIFY(ImagePatterns().size() >= 23);
        // The first pattern is *.jpg, which theFilterAndTheCaption relies on when it switches on
        // only flag 0; index 22 is the 23rd pattern.
        QCOMPARE(ImagePatterns().first(), QStringLiteral("*.jpg"));
        QCOMPARE(ImagePatterns().at(22), QStringLiteral("*.ico"));
    }

    // Sizes are whole KB, rounded to nearest: 1024 bytes is 1 KB; 9*1024+600 = 9816 bytes is about
    // 9.59 KB, so 10; 1234567890 / 1024 is about 1205632.7, so 1,205,633 with thousands
    // separators. Under half a KB the number is left out, but the leading space stays.
    void formats_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("size");
        QTest::newRow("under half a KB") << qint64(300) << " KB";
        QTest::newRow("one KB") << qint64(1024) << "1 KB";
        QTest::newRow("rounded") << qint64(9 * 1024 + 600) << "10 KB";
        QTest::newRow("thousands") << qint64(1234567890) << "1,205,633 KB";
    }
    void formats()
    {
        QFETCH(qint64, bytes);
        QTEST(FormatSize(bytes), "size");
    }

    // The calendar worked out by hand agrees with QDate and QTime, on either side of the
    // epoch, across leap days and centuries, at midnight and noon, in any offset.
    void datesAgreeWithTheCalendar_data()
    {
        // The last argument is seconds east of UTC: 3600 is +1:00, -18000 is -5:00, 19800 is +5:30
        // and 50400 is +14:00.
        QTest::addColumn<QDateTime>("at");
        const auto at = [](int y, int m, int d, int h, int min, int s, int offset) {
            return QDateTime(QDate(y, m, d), QTime(h, min, s), Qt::OffsetFromUTC, offset);
        };
        QTest::newRow("leap day") << at(2024, 2, 29, 23, 59, 59, 0);
        QTest::newRow("century leap year") << at(2000, 3, 1, 0, 0, 0, 3600);
        QTest::newRow("not a leap century") << at(1900, 3, 1, 12, 0, 0, -18000);
        QTest::newRow("before the epoch") << at(1969, 12, 31, 23, 59, 59, 0);
        QTest::newRow("noon") << at(2026, 12, 13, 12, 30, 1, 19800);
        QTest::newRow("new year's eve, far east") << at(2025, 12, 31, 23, 0, 0, 50400);
        QTest::newRow("in UTC") << QDateTime(QDate(2026, 7, 4), QTime(1, 2, 3), Qt::UTC);
        QTest::newRow("local time") << QDateTime(QDate(2026, 1, 15), QTime(8, 9, 10));
    }
    void datesAgreeWithTheCalendar()
    {
        QFETCH(QDateTime, at);
        // Only a time in UTC is expected to be shown as local time; times with a fixed offset, and
        // those already local, are formatted in their own offset.
        const QDateTime local = at.timeSpec() == Qt::UTC ? at.toLocalTime() : at;
        const QDate date = local.date();
        const QTime time = local.time();
        // The C locale keeps day and month names in English whatever the system language is,
        // giving the form "Tuesday, Mar 03 2026".
        const QString day = QStringLiteral("%1, %2 %3 %4")
                                .arg(QLocale::c().dayName(date.dayOfWeek()),
                                     QLocale::c().monthName(date.month(), QLocale::ShortFormat))
                                .arg(date.day(), 2, 10, QLatin1Char('0'))
                                .arg(date.year(), 4, 10, QLatin1Char('0'));
        // Twelve-hour clock: hour 0 becomes 12 AM, 12 becomes 12 PM and 13 becomes 1 PM. The hour
        // has no padding, while minutes and seconds are padded to two digits.
        const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
        const QString clock =
            QStringLiteral(" %1:%2:%3 %4")
                .arg(hour)
                .arg(time.minute(), 2, 10, QLatin1Char('0'))
                .arg(time.second(), 2, 10, QLatin1Char('0'))
                .arg(time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
        QCOMPARE(FormatDate(at), day);
        QCOMPARE(FormatDateTime(at), day + clock);
    }

    void datesAndTypes()
    {
        const QDateTime afternoon(QDate(2026, 3, 3), QTime(13, 5, 9));
        // 13:05:09 on a Tuesday becomes "1:05:09 PM" after the date part.
        QCOMPARE(FormatDateTime(afternoon), QStringLiteral("Tuesday, Mar 03 2026 1:05:09 PM"));
        QCOMPARE(FormatDate(afternoon), QStringLiteral("Tuesday, Mar 03 2026"));
        // A date-time that is not valid gives an empty string rather than a formatted default.
        QCOMPARE(FormatDateTime(QDateTime()), QString());
        // The extension is upper-cased to make the type, and a name with no extension has no type.
        QCOMPARE(TypeText(QStringLiteral("photo.jpeg")), QStringLiteral("JPEG"));
        QCOMPARE(TypeText(QStringLiteral("noext")), QString());
    }

    void aFolderShowsItsImagesInNameOrder()
    {
        // The folder mixes matching images, names that differ only in case, numbered names, a
        // non-image file and a near miss (x.jpgx). The directory named sub.jpg also matches a
        // pattern by name.
        QTemporaryDir folder;
        for (const char* name :
             {"b.PNG", "a.jpg", "C.gif", "notes.txt", "x.jpgx", "A.jpg", "b10.png", "B9.png"})
            touch(folder.filePath(QString::fromLatin1(name)), 10);
        QDir(folder.path()).mkdir(QStringLiteral("sub.jpg"));
        // Each file is 10 bytes, so the size read back on the first entry can be checked exactly.
        const std::vector<FileEntry> entries = ReadFolder(folder.path(), ImagePatterns(), true);
        // Letter case counts only between names otherwise alike; numbers go by their value.
        QCOMPARE(namesOf(entries),
                 (QStringList{"A.jpg", "a.jpg", "b.PNG", "B9.png", "b10.png", "C.gif"}));
        // The folder is stored with a trailing slash, so joining folder and name needs no
        // separator.
        QCOMPARE(entries[0].folder, folder.path() + QStringLiteral("/"));
        QVERIFY(entries[0].infoRead);
        QCOMPARE(entries[0].size, qint64(10));
        QVERIFY(entries[0].written.isValid());
        // A missing folder gives an empty list, not an error.
        QVERIFY(ReadFolder(folder.filePath(QStringLiteral("gone")), ImagePatterns(), true).empty());
    }

    // Runs of files with the same second, day, size or type share their texts; every cell
    // still reads as its own file's would alone.
    void rowsReadAsTheirOwnFiles()
    {
        // Every time here is the same instant or a near neighbour. sameSecond adds 800 ms to
        // 13:05:09.100, so it is still the same second. otherOffset and utc are the same instant
        // shown at -2:00 and in UTC, so their texts differ while their instants agree.
        const QDateTime second(QDate(2026, 3, 3), QTime(13, 5, 9, 100), Qt::OffsetFromUTC, 3600);
        const QDateTime sameSecond = second.addMSecs(800);
        const QDateTime otherOffset =
            QDateTime::fromMSecsSinceEpoch(second.toMSecsSinceEpoch(), Qt::OffsetFromUTC, -7200);
        const QDateTime utc = second.toUTC();
        struct Row {
            const char* name;
            qint64 size;
            QDateTime written;
            QDateTime created;
        };
        // Neighbours agree in one respect and differ in another: b and c share a size but not an
        // offset, e is a day later, and b and e have no created time. Any text carried over from
        // the row above would show up as a wrong cell.
        const Row table[] = {
            {"a.jpg", 1000, second, second},        {"b.jpg", 1100, sameSecond, QDateTime()},
            {"c.png", 1100, otherOffset, second},   {"d.PNG", 5000, utc, utc},
            {"e.jpg", 1000, second.addDays(1), {}}, {"f.jpg", 1000, second, otherOffset},
        };
        std::vector<FileEntry> entries;
        for (const Row& row : table) {
            FileEntry entry;
            entry.name = QString::fromLatin1(row.name);
            entry.folder = QStringLiteral("/photos/");
            entry.size = row.size;
            entry.written = row.written;
            // Last Used mirrors the written time, so its date-only column sees the same runs as
            // Modified.
            entry.accessed = row.written;
            entry.created = row.created;
            entry.infoRead = true;
            entries.push_back(entry);
        }
        // One row per entry, in order, with cells indexed by the column positions of
        // ImageListColumns.
        const auto rows = ImageListRows(entries, true);
        for (size_t i = 0; i < entries.size(); ++i) {
            const FileEntry& entry = entries[i];
            const auto& row = rows[i];
            QCOMPARE(row[1].text, FormatSize(entry.size));
            // Sort values are raw numbers (bytes, and milliseconds since the epoch), so rows with
            // the same instant sort together whatever offset their text shows.
            QCOMPARE(row[1].sortValue, entry.size);
            QCOMPARE(row[2].text, FormatDateTime(entry.written));
            QCOMPARE(row[2].sortValue, entry.written.toMSecsSinceEpoch());
            QCOMPARE(row[3].text, FormatDate(entry.accessed));
            QCOMPARE(row[4].text, FormatDateTime(entry.created));
            QCOMPARE(row[8].text, TypeText(entry.name));
        }
    }

    void theFilterAndTheCaption()
    {
        // Only names are set, because the filter looks at nothing but the extension.
        std::vector<FileEntry> entries(3);
        entries[0].name = QStringLiteral("a.jpg");
        entries[1].name = QStringLiteral("b.png");
        entries[2].name = QStringLiteral("c.JPG");
        const QStringList patterns = ImagePatterns();
        // One flag per pattern, in the order of ImagePatterns.
        QList<bool> all(patterns.size(), true);
        FilterResult shown = FilterByType(entries, patterns, all);
        QCOMPARE(int(shown.kept.size()), 3);
        // When nothing is filtered out, the caption leaves out the filtered count.
        QCOMPARE(FileViewCaption(3, shown.filteredOut), QStringLiteral("File View (3 Images)"));

        QList<bool> none(patterns.size(), false);
        shown = FilterByType(entries, patterns, none);
        QCOMPARE(int(shown.kept.size()), 0);
        QCOMPARE(FileViewCaption(0, shown.filteredOut),
                 QStringLiteral("File View (0 Images, 3 Filtered Out)"));

        QList<bool> onlyJpg = none;
        onlyJpg[0] = true;
        // Flag 0 is *.jpg, and matching ignores case, so c.JPG stays; only b.png is counted as
        // filtered out.
        shown = FilterByType(entries, patterns, onlyJpg);
        QCOMPARE(namesOf(shown.kept), (QStringList{"a.jpg", "c.JPG"}));
        QCOMPARE(shown.filteredOut, 1);
    }

    void sortSteps()
    {
        // The direction is stored as a tag string: from an empty tag the sort goes ascending and
        // stores "DESC", and from "DESC" it goes descending and clears the tag, so repeated clicks
        // alternate.
        const SortStep first = NextSortStep(QString());
        QVERIFY(first.ascending);
        QCOMPARE(first.newTag, QStringLiteral("DESC"));
        const SortStep second = NextSortStep(first.newTag);
        QVERIFY(!second.ascending);
        QVERIFY(second.newTag.isEmpty());
        QCOMPARE(SortKindForKey(QStringLiteral("Mdate")), SortKind::Date);
        QCOMPARE(SortKindForKey(QStringLiteral("Adate")), SortKind::Date);
        QCOMPARE(SortKindForKey(QStringLiteral("Size")), SortKind::Number);
        QCOMPARE(SortKindForKey(QStringLiteral("files")), SortKind::Text);
        // The argument is a filesystem type name; nfs4 is polled and ext4 is not.
        QVERIFY(NeedsPolling(QStringLiteral("nfs4")));
        QVERIFY(!NeedsPolling(QStringLiteral("ext4")));
    }

    void renames_data()
    {
        // file is created on disk and typed is the new name entered. answer is the button index
        // that ask returns, using the order Change 0, Convert 1, Restore 2, Cancel 3, with -1 for
        // a closed box. told records whether tell was called.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("answer"); // -2: no question expected
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("onDisk"); // the folder's files afterwards
        QTest::addColumn<bool>("told");
        QTest::newRow("plain rename") << "photo.jpg"
                                      << "holiday.jpg" << -2 << int(RenameResult::Renamed)
                                      << "holiday.jpg,taken.jpg" << false;
        // Retyping the same name counts as an existing name and is reported; it is not treated as
        // a silent no-op.
        QTest::newRow("unchanged name")
            << "photo.jpg"
            << "photo.jpg" << -2 << int(RenameResult::NameExists) << "photo.jpg,taken.jpg" << true;
        QTest::newRow("existing target is never replaced")
            << "photo.jpg"
            << "taken.jpg" << -2 << int(RenameResult::NameExists) << "photo.jpg,taken.jpg" << true;
        // A change of case alone in the extension still asks before renaming.
        QTest::newRow("case-only extension change asks")
            << "photo.JPG"
            << "photo.jpg" << 0 << int(RenameResult::Renamed) << "photo.jpg,taken.jpg" << false;
        QTest::newRow("restore puts the old extension back")
            << "photo.jpg"
            << "holiday.png" << 2 << int(RenameResult::Renamed) << "holiday.jpg,taken.jpg" << false;
        // Restore appends the old extension when the typed name has none.
        QTest::newRow("restore on a name without extension")
            << "photo.jpg"
            << "holiday" << 2 << int(RenameResult::Renamed) << "holiday.jpg,taken.jpg" << false;
        QTest::newRow("change keeps the new extension")
            << "photo.jpg"
            << "holiday.png" << 0 << int(RenameResult::Renamed) << "holiday.png,taken.jpg" << false;
        // Choosing Convert ends in Refused with a message, and the file keeps its name.
        QTest::newRow("convert is declined")
            << "photo.jpg"
            << "holiday.png" << 1 << int(RenameResult::Refused) << "photo.jpg,taken.jpg" << true;
        // Cancel and a closed box both refuse without a message.
        QTest::newRow("cancel") << "photo.jpg"
                                << "holiday.png" << 3 << int(RenameResult::Refused)
                                << "photo.jpg,taken.jpg" << false;
        QTest::newRow("box closed")
            << "photo.jpg"
            << "holiday.png" << -1 << int(RenameResult::Refused) << "photo.jpg,taken.jpg" << false;
        // Names with a path separator, a NUL character or no text are refused with a message,
        // before any question is asked.
        QTest::newRow("slash in the name")
            << "photo.jpg"
            << "../up.jpg" << -2 << int(RenameResult::Refused) << "photo.jpg,taken.jpg" << true;
        QTest::newRow("NUL in the name")
            << "photo.jpg" << QStringLiteral("a%1b.jpg").arg(QChar(0)) << -2
            << int(RenameResult::Refused) << "photo.jpg,taken.jpg" << true;
        QTest::newRow("empty name")
            << "photo.jpg"
            << "" << -2 << int(RenameResult::Refused) << "photo.jpg,taken.jpg" << true;
    }
    void renames()
    {
        QFETCH(QString, file);
        QFETCH(QString, typed);
        QFETCH(int, answer);
        QTemporaryDir folder;
        // Sizes of 5 and 7 bytes tell the two files apart, and taken.jpg is the name used to test
        // a collision.
        touch(folder.filePath(file), 5);
        touch(folder.filePath(QStringLiteral("taken.jpg")), 7);
        int asked = 0;
        bool told = false;
        RenameUi ui;
        ui.ask = [&](const QString& text, const QString& buttons) {
            ++asked;
            // QCOMPARE and QVERIFY return from the function they are in when they fail. Wrapping
            // them in a void lambda lets them do that while ask still returns an int, and QTest
            // still records the failure.
            [&] {
                QCOMPARE(buttons, QStringLiteral("Change, Convert, Restore, Cancel"));
                QVERIFY(text.startsWith(QStringLiteral("You are changing the file extension")));
            }();
            return answer;
        };
        ui.tell = [&](const QString&) { told = true; };
        const RenameOutcome outcome =
            RenameWithExtensionCheck(folder.filePath(file), QFileInfo(file).suffix(), typed, ui);
        // ask runs exactly once whenever an answer is given, and never in rows marked -2.
        QCOMPARE(asked, answer == -2 ? 0 : 1);
        QTEST(int(outcome.result), "result");
        QTEST(told, "told");
        // The folder listing is sorted by name and joined with commas to match the onDisk column.
        QTEST(QDir(folder.path()).entryList(QDir::Files, QDir::Name).join(QLatin1Char(',')),
              "onDisk");
        // The other file is never touched.
        QCOMPARE(QFileInfo(folder.filePath(QStringLiteral("taken.jpg"))).size(), qint64(7));
    }

    void aFailedRenameSaysWhyAndChangesNothing()
    {
        QTemporaryDir folder;
        QString told;
        RenameUi ui;
        ui.tell = [&](const QString& text) { told = text; };
        // The source file was never created, so the rename fails and the message says the file is
        // gone.
        const RenameOutcome gone =
            RenameWithExtensionCheck(folder.filePath(QStringLiteral("gone.jpg")),
                                     QStringLiteral("jpg"), QStringLiteral("other.jpg"), ui);
        QCOMPARE(gone.result, RenameResult::Failed);
        QVERIFY(told.contains(QStringLiteral("no longer there")));
        // A row that went away leaves no path: nothing is renamed, least of all at "/".
        const RenameOutcome noRow =
            RenameWithExtensionCheck(QString(), QString(), QStringLiteral("other.jpg"), ui);
        QCOMPARE(noRow.result, RenameResult::Failed);
        QVERIFY(noRow.newPath.isEmpty());
        // Neither call created any file in the folder.
        QVERIFY(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    }

    void extensionPromptText()
    {
        // The prompt uses CRLF line breaks, with a blank line between the question and the three
        // explanations.
        QCOMPARE(ExtensionChangePrompt(QStringLiteral("jpg"), QStringLiteral("png")),
                 QStringLiteral("You are changing the file extension from \"jpg\" to \"png\". "
                                "What would you like to do?\r\n\r\n"
                                "Change: Will change extension without changing the file\r\n"
                                "Convert: Will try and convert the file to the new extension\r\n"
                                "Restore: Will keep your new file name, only change old "
                                "extension"));
        // Restore swaps the typed extension for the old one and keeps the new base name.
        QCOMPARE(RestoreExtension(QStringLiteral("holiday.png"), QStringLiteral("jpg")),
                 QStringLiteral("holiday.jpg"));
    }
};

// Runs every slot in declaration order under a QCoreApplication, so none of these rules may need
// widgets.
QTEST_GUILESS_MAIN(BrowsingRulesTest)
#include "browsing_rules_test.moc"

// The batch work's rules without a window: name patterns and their counter, free names for
// clashes, the effect words it takes, the settings it refuses, the plan of outputs over a
// pretend disk, and the summary.
#include "studio/browsing/batch_rules.h"

#include <QSet>
#include <QTest>

using namespace pixmoor;
using ks::platform::ImageOp;

// Lets BatchResize serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(BatchResize)

class BatchRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void patternNames_data();
    void patternNames();
    void patternsThatCannotNameFiles();
    void clashesTakeTheNextFreeName_data();
    void clashesTakeTheNextFreeName();
    void effectWordsThatRunAlone();
    void settingsRefused_data();
    void settingsRefused();
    void planOfOutputs_data();
    void planOfOutputs();
    void summaryCountsAndNamesEachFailure();
};

// Each row: pattern, original base name, counter, expected name without extension. A run of #
// becomes the counter padded with zeros to the run's length, * becomes the base name, everything
// else stays; "##_*_####" with a and 7 gives 07, a and 0007.
void BatchRulesTest::patternNames_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("base");
    QTest::addColumn<int>("counter");
    QTest::addColumn<QString>("name");

    QTest::newRow("padded counter") << "holiday-###"
                                    << "DSC1" << 1 << "holiday-001";
    // Padding never cuts: 1234 in a three-hash run stays four digits.
    QTest::newRow("counter wider than its run") << "holiday-###"
                                                << "DSC1" << 1234 << "holiday-1234";
    QTest::newRow("one hash, no padding") << "pic#"
                                          << "x" << 42 << "pic42";
    QTest::newRow("original name") << "*-small"
                                   << "beach" << 3 << "beach-small";
    QTest::newRow("two runs and the name") << "##_*_####"
                                           << "a" << 7 << "07_a_0007";
    QTest::newRow("counter from zero") << "n#"
                                       << "x" << 0 << "n0";
    // A pattern without # gives every file the same name; clashes are left to FreeName.
    QTest::newRow("no counter: same name") << "trip"
                                           << "x" << 9 << "trip";
    QTest::newRow("spaces and dots kept") << "Day 1.#"
                                          << "x" << 2 << "Day 1.2";
}

void BatchRulesTest::patternNames()
{
    QFETCH(QString, pattern);
    QFETCH(QString, base);
    QFETCH(int, counter);
    QFETCH(QString, name);
    QCOMPARE(PatternName(pattern, base, counter), name);
}

// An empty refusal means the pattern is accepted.
void BatchRulesTest::patternsThatCannotNameFiles()
{
    QVERIFY(PatternRefusal(QString()).isEmpty()); // keeps the names
    QVERIFY(PatternRefusal(QStringLiteral("holiday-###")).isEmpty());
    // A slash, only blanks, or ".." cannot name a file in the folder, so each must get refusal
    // text.
    QVERIFY(!PatternRefusal(QStringLiteral("a/b-###")).isEmpty());
    QVERIFY(!PatternRefusal(QStringLiteral("   ")).isEmpty());
    QVERIFY(!PatternRefusal(QStringLiteral("..")).isEmpty());
}

// Each row: asked name, names already in the folder, expected free name.
void BatchRulesTest::clashesTakeTheNextFreeName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("taken");
    QTest::addColumn<QString>("free");

    QTest::newRow("free as asked") << "a.jpg" << QStringList{"b.jpg"} << "a.jpg";
    // " (n)" goes before the extension, starting at 2 and taking the lowest free number, which is
    // why the gap row gets (2) although (3) exists.
    QTest::newRow("taken") << "a.jpg" << QStringList{"a.jpg"} << "a (2).jpg";
    QTest::newRow("copies taken too")
        << "a.jpg" << QStringList{"a.jpg", "a (2).jpg", "a (3).jpg"} << "a (4).jpg";
    QTest::newRow("a gap is used") << "a.jpg" << QStringList{"a.jpg", "a (3).jpg"} << "a (2).jpg";
    // Only the last dot starts the extension, so (2) lands between .tar and .png.
    QTest::newRow("last extension only")
        << "x.tar.png" << QStringList{"x.tar.png"} << "x.tar (2).png";
    QTest::newRow("no extension") << "README" << QStringList{"README"} << "README (2)";
    // A name whose only dot leads it has no extension, so the number goes at the end.
    QTest::newRow("hidden name is all name")
        << ".hidden" << QStringList{".hidden"} << ".hidden (2)";
    // isTaken compares exactly, so FreeName itself must not fold case.
    QTest::newRow("letter case differs: another file")
        << "a.JPG" << QStringList{"a.jpg"} << "a.JPG";
}

void BatchRulesTest::clashesTakeTheNextFreeName()
{
    QFETCH(QString, name);
    QFETCH(QStringList, taken);
    QFETCH(QString, free);
    const QString folder = QStringLiteral("/pics");
    // The folder /pics holds exactly the listed names; any path outside it counts as free.
    const auto isTaken = [&](const QString& path) {
        return path.startsWith(folder + QLatin1Char('/')) &&
               taken.contains(path.mid(folder.size() + 1));
    };
    // FreeName returns the whole path, not only the name.
    QCOMPARE(FreeName(folder, name, isTaken), folder + QLatin1Char('/') + free);
}

void BatchRulesTest::effectWordsThatRunAlone()
{
    // Blanks and letter case around the word are ignored; twist runs with the arguments 4 and 3.
    const auto twist = BatchEffectForWord(QStringLiteral(" TWIST "));
    QVERIFY(twist);
    QCOMPARE(twist->op, ImageOp::Twist);
    QCOMPARE(twist->args, (QList<double>{4, 3}));
    // A fresh picture: the first level.
    QCOMPARE(BatchEffectForWord(QStringLiteral("sharpen"))->args, QList<double>{1});
    // Words needing a window, a selection or a typed value are not offered.
    const QStringList words = BatchEffectWords();
    // Each must be missing both from the lookup and from the offered list, including a word that
    // exists nowhere.
    for (const char* word : {"crop", "merge", "tile", "rotateany", "nosuchword"}) {
        QVERIFY2(!BatchEffectForWord(QString::fromLatin1(word)), word);
        QVERIFY2(!words.contains(QString::fromLatin1(word)), word);
    }
    for (const char* word : {"flip", "rotate90", "negative", "twist", "convert8bit"})
        QVERIFY2(words.contains(QString::fromLatin1(word)), word);
}

void BatchRulesTest::settingsRefused_data()
{
    // Each row changes one setting from the empty one (no format, Keep, no effect, no pattern);
    // the percent matters only with Percent.
    QTest::addColumn<QString>("format");
    QTest::addColumn<BatchResize>("resize");
    QTest::addColumn<double>("percent");
    QTest::addColumn<QString>("effect");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("words"); // in the refusal; empty when accepted

    // Any single action is enough to be accepted.
    QTest::newRow("resize") << "" << BatchResize::Percent << 50.0 << ""
                            << ""
                            << "";
    QTest::newRow("convert") << "png" << BatchResize::Keep << 50.0 << ""
                             << ""
                             << "";
    QTest::newRow("effect") << "" << BatchResize::Keep << 50.0 << "twist"
                            << ""
                            << "";
    QTest::newRow("rename") << "" << BatchResize::Keep << 50.0 << ""
                            << "a-#"
                            << "";
    // With every action off, the settings are refused.
    QTest::newRow("nothing to do") << "" << BatchResize::Keep << 50.0 << ""
                                   << ""
                                   << "Nothing to do";
    // An unknown format is named in upper case in its refusal.
    QTest::newRow("unknown format") << "xyz" << BatchResize::Keep << 50.0 << ""
                                    << ""
                                    << "XYZ";
    QTest::newRow("protected format") << "ief" << BatchResize::Keep << 50.0 << ""
                                      << ""
                                      << "password";
    // Zero percent with Percent chosen is refused, and the refusal mentions percent.
    QTest::newRow("zero percent") << "" << BatchResize::Percent << 0.0 << ""
                                  << ""
                                  << "percent";
    QTest::newRow("effect needing a window") << "" << BatchResize::Keep << 50.0 << "crop"
                                             << ""
                                             << "\"crop\"";
    QTest::newRow("pattern with a slash") << "" << BatchResize::Keep << 50.0 << ""
                                          << "a/#"
                                          << "pattern";
}

// Only the tested fields are set, the rest keep BatchSettings' defaults; a refusal is matched by
// the key words it contains, not its whole text.
void BatchRulesTest::settingsRefused()
{
    QFETCH(QString, format);
    QFETCH(BatchResize, resize);
    QFETCH(double, percent);
    QFETCH(QString, effect);
    QFETCH(QString, pattern);
    QFETCH(QString, words);
    BatchSettings settings;
    settings.format = format;
    settings.resize = resize;
    settings.percent = percent;
    settings.effect = effect;
    settings.pattern = pattern;
    const QString refusal = SettingsRefusal(settings);
    if (words.isEmpty())
        QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
    else
        QVERIFY2(refusal.contains(words), qPrintable(refusal));
}

// Each row plans outputs over a pretend disk given as a list of existing paths; folder is empty
// for "beside the source".
void BatchRulesTest::planOfOutputs_data()
{
    QTest::addColumn<QStringList>("disk"); // files there before the batch
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("replace");
    QTest::addColumn<bool>("resize");
    // Per source: the target, "=" after it when it replaces its source, or "skip:" and words
    // of the reason.
    QTest::addColumn<QStringList>("plan");

    // Both originals exist, so each resized output takes (2); with replace on, the next row goes
    // over its sources instead.
    const QStringList ab{"/p/a.jpg", "/p/b.jpg"};
    QTest::newRow("resized beside: originals kept")
        << ab << ab << ""
        << ""
        << "" << false << true << QStringList{"/p/a (2).jpg", "/p/b (2).jpg"};
    QTest::newRow("resized over the originals when asked")
        << ab << ab << ""
        << ""
        << "" << true << true << QStringList{"/p/a.jpg=", "/p/b.jpg="};
    QTest::newRow("converted: new extension, no clash")
        << ab << ab << "png"
        << ""
        << "" << false << false << QStringList{"/p/a.png", "/p/b.png"};
    // a.png is on the disk but is no source, so even with replace it is kept and the output takes
    // a (2).png; b.png is free.
    QTest::newRow("converted: existing file kept")
        << QStringList{"/p/a.jpg", "/p/b.jpg", "/p/a.png"} << ab << "png"
        << ""
        << "" << true << false << QStringList{"/p/a (2).png", "/p/b.png"};
    // The counter follows the order of sources, padded to three.
    QTest::newRow("counter names")
        << QStringList{"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"}
        << QStringList{"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"} << ""
        << "holiday-###"
        << "" << false << false
        << QStringList{"/p/holiday-001.jpg", "/p/holiday-002.jpg", "/p/holiday-003.jpg"};
    // holiday-2.jpg is taken, so the second output becomes holiday-2 (2).jpg; the counter itself
    // does not move on.
    QTest::newRow("counter name taken on the disk")
        << QStringList{"/p/a.jpg", "/p/b.jpg", "/p/holiday-2.jpg"} << ab << ""
        << "holiday-#"
        << "" << false << false << QStringList{"/p/holiday-1.jpg", "/p/holiday-2 (2).jpg"};
    // Names already given in the same plan count as taken, so the second trip gets (2); the /out
    // row relies on the same, since /out holds nothing on the disk.
    QTest::newRow("one name for all: numbered copies")
        << ab << ab << ""
        << "trip"
        << "" << false << false << QStringList{"/p/trip.jpg", "/p/trip (2).jpg"};
    // Replace lets an output go over its own source only; x.jpg is another file, so both outputs
    // take copies.
    QTest::newRow("replace never reaches another file")
        << QStringList{"/p/a.jpg", "/p/b.jpg", "/p/x.jpg"} << ab << ""
        << "x"
        << "" << true << true << QStringList{"/p/x (2).jpg", "/p/x (3).jpg"};
    QTest::newRow("same name from two folders into one")
        << QStringList{"/p/a.jpg", "/q/a.jpg"} << QStringList{"/p/a.jpg", "/q/a.jpg"} << ""
        << ""
        << "/out" << false << true << QStringList{"/out/a.jpg", "/out/a (2).jpg"};
    // "*" keeps each name and nothing else is set, so both are skipped with that reason.
    QTest::newRow("renamed to its own name: nothing to do")
        << ab << ab << ""
        << "*"
        << "" << false << false
        << QStringList{"skip:already has that name", "skip:already has that name"};
    // b.jpg is gone from the disk and is skipped; a is still planned beside its original.
    QTest::newRow("gone since chosen")
        << QStringList{"/p/a.jpg"} << ab << ""
        << ""
        << "" << false << true << QStringList{"/p/a (2).jpg", "skip:no longer there"};
    // Kept as WMF it is skipped with WMF in the reason; converted to png it is planned normally.
    QTest::newRow("a format with no writer, kept")
        << QStringList{"/p/a.wmf"} << QStringList{"/p/a.wmf"} << ""
        << ""
        << "" << false << true << QStringList{"skip:WMF"};
    QTest::newRow("a format with no writer, converted")
        << QStringList{"/p/a.wmf"} << QStringList{"/p/a.wmf"} << "png"
        << ""
        << "" << false << false << QStringList{"/p/a.png"};
}

void BatchRulesTest::planOfOutputs()
{
    QFETCH(QStringList, disk);
    QFETCH(QStringList, sources);
    QFETCH(QString, format);
    QFETCH(QString, pattern);
    QFETCH(QString, folder);
    QFETCH(bool, replace);
    QFETCH(bool, resize);
    QFETCH(QStringList, plan);
    BatchSettings settings;
    settings.format = format;
    settings.pattern = pattern;
    settings.outputFolder = folder;
    settings.replaceOriginals = replace;
    // The percent keeps its default; only the choice matters to the plan.
    settings.resize = resize ? BatchResize::Percent : BatchResize::Keep;
    // The existence test PlanBatch receives, so the disk is exactly the row's list.
    const QSet<QString> files(disk.begin(), disk.end());
    const std::vector<BatchItem> items =
        PlanBatch(sources, settings, [&](const QString& path) { return files.contains(path); });
    // One item per source, in source order.
    QCOMPARE(int(items.size()), sources.size());
    QStringList got;
    for (size_t i = 0; i < items.size(); ++i) {
        const BatchItem& item = items[i];
        QCOMPARE(item.source, sources[int(i)]);
        if (!item.skipReason.isEmpty()) {
            QVERIFY(item.target.isEmpty());
            // The expected entry without its five-character "skip:" prefix must be part of the
            // reason; on a match the expected text is pushed so the final compare passes,
            // otherwise the whole actual reason shows in the mismatch.
            const QString words = plan.value(int(i)).mid(5);
            got << (item.skipReason.contains(words) ? plan.value(int(i))
                                                    : QStringLiteral("skip:") + item.skipReason);
            continue;
        }
        // "=" marks an output that goes over its own source.
        got << item.target + (item.replacesSource ? QStringLiteral("=") : QString());
        // Only a source itself may be planned over; nothing else on the disk ever is.
        if (!item.replacesSource)
            QVERIFY2(!files.contains(item.target), qPrintable(item.target));
    }
    QCOMPARE(got, plan);
}

// Counts come as done, failed, skipped, cancelled; only failures and skips are then listed, by
// file name without folder and with their reason, while cancelled items are only counted. With one
// done file the noun is singular and counts of zero are left out.
void BatchRulesTest::summaryCountsAndNamesEachFailure()
{
    const std::vector<BatchItemResult> results{
        {"/p/a.jpg", "/p/a.png", BatchOutcome::Done, {}},
        {"/p/b.jpg", "/p/b.png", BatchOutcome::Failed, "The file is empty."},
        {"/p/c.jpg", {}, BatchOutcome::Skipped, "The file is no longer there."},
        {"/p/d.jpg", "/p/d.png", BatchOutcome::Cancelled, "Cancelled."},
        {"/p/e.jpg", "/p/e.png", BatchOutcome::Done, {}},
    };
    QCOMPARE(BatchSummary(results),
             QStringLiteral("2 files done, 1 failed, 1 skipped, 1 cancelled.\n"
                            "b.jpg: The file is empty.\n"
                            "c.jpg: The file is no longer there."));
    QCOMPARE(BatchSummary({{"/p/a.jpg", "/p/a.png", BatchOutcome::Done, {}}}),
             QStringLiteral("1 file done."));
}

// No window is needed, so no GUI application is built.
QTEST_GUILESS_MAIN(BatchRulesTest)
#include "batch_rules_test.moc"

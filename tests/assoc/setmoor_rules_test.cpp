// Setmoor's rules without a window: the listed rows, the icon choice, which rows reach which
// program, and the text edits of the freedesktop files (mimeapps.list, desktop entries, the
// MIME package).

#include "assoc/association_plan.h"
#include "assoc/file_types.h"
#include "platform/desktop/xdg_desktop_entry.h"
#include "platform/desktop/xdg_mime_package.h"
#include "platform/desktop/xdg_mimeapps.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace setmoor;
using ks::platform::MimeDefault;

// Checks the rules alone, with no window or desktop session. Each slot feeds fixed inputs to a
// function and checks the answer, and a slot ending in _data supplies the rows that QTest runs
// through the slot of the same name.
class SetmoorRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rowsInListOrder();
    void rowIconsAndPreselection_data();
    void rowIconsAndPreselection();
    void iconChoice_data();
    void iconChoice();
    void onlySelectedRowsOfAProgramAreBound();
    void closingMessageNamesFailures();
    void mimeAppsKeepsEveryOtherLine_data();
    void mimeAppsKeepsEveryOtherLine();
    void execArgumentQuoting_data();
    void execArgumentQuoting();
    void desktopEntryKeepsItsTypes();
    void mimePackageMergesWithWhatItHeld();
};

void SetmoorRulesTest::rowsInListOrder()
{
    const QList<FileTypeRow> rows = FileTypeRows();
    // Thirty-four rows in all. Indexes 0 to 22 are the 23 image types, jpg first and ico last, and
    // indexes 23 to 33 are the eleven other types in the order shown.
    QCOMPARE(rows.size(), 34);
    QStringList extensions;
    for (const FileTypeRow& row : rows)
        extensions << row.extension;
    QCOMPARE(extensions.mid(23), (QStringList{"txt", "mp3", "dot", "scp", "edb", "ecf", "elf",
                                              "lst", "pcf", "icf", "mcf"}));
    QCOMPARE(extensions.first(), QStringLiteral("jpg"));
    QCOMPARE(extensions.at(22), QStringLiteral("ico"));
    QCOMPARE(std::count_if(rows.begin(), rows.end(),
                           [](const FileTypeRow& r) { return r.typeText == kImageFile; }),
             23);
    // Preselected is used directly as the predicate: 26 of the 34 rows start chosen.
    QCOMPARE(std::count_if(rows.begin(), rows.end(), Preselected), 26);
    // "a;b;;" holds four fields but three separators, so the expected 3 fixes how CountAB treats
    // the empty fields at the end.
    QCOMPARE(CountAB(QStringLiteral("a;b;;")), 3);
}

void SetmoorRulesTest::rowIconsAndPreselection_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("icon");
    QTest::addColumn<bool>("chosen");
    QTest::newRow("jpg") << "jpg" << kImageFile << 1 << true;
    QTest::newRow("jpeg") << "jpeg" << kImageFile << 1 << true;
    QTest::newRow("bmp") << "bmp" << kImageFile << 2 << true;
    QTest::newRow("pic") << "pic" << kImageFile << 3 << true;
    QTest::newRow("gif") << "gif" << kImageFile << 4 << true;
    QTest::newRow("ief") << "ief" << kImageFile << 6 << true;
    QTest::newRow("pcx") << "pcx" << kImageFile << 9 << true;
    QTest::newRow("tif") << "tif" << kImageFile << 10 << true;
    QTest::newRow("png") << "png" << kImageFile << 0 << true;
    // Every non-image type gets icon -1. For those rows, being chosen at start depends on the
    // extension: txt, mp3, dot and lst are not chosen, while edb and ecf are, even though ecf and
    // lst share a type.
    QTest::newRow("txt") << "txt" << kTextFile << -1 << false;
    QTest::newRow("mp3") << "mp3" << kAudioFile << -1 << false;
    QTest::newRow("dot") << "dot" << kPixmoorFile << -1 << false;
    QTest::newRow("edb") << "edb" << kImageDatabaseFile << -1 << true;
    QTest::newRow("ecf") << "ecf" << kImageListFile << -1 << true;
    QTest::newRow("lst") << "lst" << kImageListFile << -1 << false;
    // Upper-case "IEF" gets 0, not the 6 that ief gets, so the icon lookup matches the extension
    // case by case and falls back to 0, as png does.
    QTest::newRow("ief as typed") << "IEF" << kImageFile << 0 << true;
}

void SetmoorRulesTest::rowIconsAndPreselection()
{
    QFETCH(QString, extension);
    QFETCH(QString, type);
    QFETCH(int, icon);
    QFETCH(bool, chosen);
    QCOMPARE(RowIcon(extension, type), icon);
    // Preselected reads a whole row, here rebuilt from the extension, the type and the icon
    // checked just above.
    QCOMPARE(Preselected({extension, type, icon}), chosen);
}

void SetmoorRulesTest::iconChoice_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("program"); // index into SuitePrograms
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("file"); // in the icons folder
    // The rows cover each outcome: a type's own icon, the img.ico fallback for an image without
    // one, the program icon for a Pixmoor list type, no icon for Inkmoor, and Tunmoor's own
    // mp3.ico.
    QTest::newRow("own icon") << "jpg" << kImageFile << 0 << int(IconKind::File) << "jpg.ico";
    QTest::newRow("image without one")
        << "png" << kImageFile << 0 << int(IconKind::File) << "img.ico";
    QTest::newRow("pixmoor list type")
        << "edb" << kImageDatabaseFile << 0 << int(IconKind::ProgramIcon) << "";
    QTest::newRow("inkmoor without one") << "txt" << kTextFile << 1 << int(IconKind::None) << "";
    QTest::newRow("tunmoor with one")
        << "mp3" << kAudioFile << 2 << int(IconKind::File) << "mp3.ico";
}

void SetmoorRulesTest::iconChoice()
{
    QFETCH(QString, extension);
    QFETCH(QString, type);
    QFETCH(int, program);
    QFETCH(int, kind);
    QFETCH(QString, file);
    QTemporaryDir folder;
    const QString icons = IconsFolder(folder.path());
    QVERIFY(QDir().mkpath(icons));
    // Empty files are enough. Only jpg.ico and mp3.ico exist, so png has to fall back and txt
    // finds nothing.
    for (const char* present : {"jpg.ico", "mp3.ico"}) {
        QFile ico(icons + QLatin1String(present));
        QVERIFY(ico.open(QIODevice::WriteOnly));
    }
    const IconChoice choice =
        IconForRow(folder.path(), extension, type, SuitePrograms().at(program));
    QCOMPARE(int(choice.kind), kind);
    // An empty expected name stands for a null file, not for the folder path alone.
    QCOMPARE(choice.file, file.isEmpty() ? QString() : icons + file);
}

void SetmoorRulesTest::onlySelectedRowsOfAProgramAreBound()
{
    const QList<ListedRow> rows{
        {"jpg", kImageFile, true},   {"png", kImageFile, false},
        {"dot", kPixmoorFile, true}, {"scp", kPixmoorFile, true},
        {"txt", kTextFile, true},    {"ecf", kImageListFile, true},
        {"mp3", kAudioFile, false},  {"edb", kImageDatabaseFile, false},
    };
    // Of the six chosen rows, jpg and ecf reach Pixmoor and txt reaches Inkmoor. The chosen dot
    // and scp rows give no extension, and the unchosen png, mp3 and edb rows add nothing, so only
    // two programs are bound, with Pixmoor first.
    const auto bindings = PlanBindings(rows, QStringLiteral("/opt/kelbrin"));
    QCOMPARE(bindings.size(), 2);
    QCOMPARE(bindings[0].program.id, QStringLiteral("kelbrin-pixmoor"));
    // The executable is the given folder joined by a slash to the program's file name.
    QCOMPARE(bindings[0].program.executable, QStringLiteral("/opt/kelbrin/pixmoor"));
    QCOMPARE(bindings[0].extensions.size(), 2);
    // The display name is the row's type text followed by the extension in brackets.
    QCOMPARE(bindings[0].extensions[0].displayName, QStringLiteral("Image File (jpg)"));
    QVERIFY(bindings[0].extensions[0].image);
    QCOMPARE(bindings[0].extensions[1].displayName, QStringLiteral("Image List File (ecf)"));
    // No ecf.ico: a Pixmoor row that is no image takes the program's own icon.
    QVERIFY(!bindings[0].extensions[1].icon.isNull());
    QCOMPARE(bindings[1].program.id, QStringLiteral("kelbrin-inkmoor"));
    QCOMPARE(bindings[1].extensions.size(), 1);
    // txt has no icon of its own, which matches IconKind::None for Inkmoor in iconChoice.
    QVERIFY(bindings[1].extensions[0].icon.isNull());

    // Chosen kPixmoorFile rows on their own never produce a binding.
    QVERIFY(
        PlanBindings({{"dot", kPixmoorFile, true}, {"jpg", kImageFile, false}}, "/x").isEmpty());
}

void SetmoorRulesTest::closingMessageNamesFailures()
{
    // An empty BindResult counts as success.
    QCOMPARE(ClosingMessage({}), QStringLiteral("Associations Complete"));
    ks::platform::BindResult failed;
    failed.errors << QStringLiteral("update-mime-database is not installed");
    const QString text = ClosingMessage(failed);
    QVERIFY(!text.contains(QLatin1String("Complete")));
    // With any error, the message drops "Complete" and quotes the error text as given.
    QVERIFY(text.contains(failed.errors.first()));
}

void SetmoorRulesTest::mimeAppsKeepsEveryOtherLine_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    const QString d = QStringLiteral("kelbrin-pixmoor.desktop");
    // Without a file, both groups are written, each holding the new default, with a blank line
    // before the second group.
    QTest::newRow("no file") << QString()
                             << "[Default Applications]\nimage/png=" + d +
                                    ";\n\n[Added Associations]\nimage/png=" + d + ";\n";
    // Comments, other types and the Removed Associations group pass through untouched. The default
    // for image/png is replaced outright, while in Added Associations ours goes first and the
    // earlier handlers stay after it.
    QTest::newRow("others kept, ours replaced and put first")
        << "# mine\n[Default Applications]\ntext/html=firefox.desktop\nimage/png=gimp.desktop\n\n"
           "[Added Associations]\nimage/png=gimp.desktop;eog.desktop;\n\n[Removed Associations]\n"
           "image/gif=x.desktop;\n"
        << "# mine\n[Default Applications]\ntext/html=firefox.desktop\nimage/png=" + d +
               ";\n\n[Added Associations]\nimage/png=" + d +
               ";gimp.desktop;eog.desktop;\n\n[Removed Associations]\nimage/gif=x.desktop;\n";
    // A default missing from its group is added at the group's end, before the blank line. An
    // Added line that already starts with ours is left alone.
    QTest::newRow("missing line added before the blank line")
        << "[Default Applications]\ntext/html=firefox.desktop\n\n[Added Associations]\n"
           "image/png=" +
               d + ";eog.desktop;\n"
        << "[Default Applications]\ntext/html=firefox.desktop\nimage/png=" + d +
               ";\n\n[Added Associations]\nimage/png=" + d + ";eog.desktop;\n";
}

void SetmoorRulesTest::mimeAppsKeepsEveryOtherLine()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    const QByteArray merged = ks::platform::MergeMimeApps(
        before.toUtf8(), {MimeDefault{"image/png", "kelbrin-pixmoor.desktop"}});
    QCOMPARE(QString::fromUtf8(merged), after);
    // The reader returns the handler without the semicolon that the writer adds.
    QCOMPARE(ks::platform::DefaultInMimeApps(merged, "image/png"),
             QStringLiteral("kelbrin-pixmoor.desktop"));
    // Writing the same again changes nothing.
    QCOMPARE(
        ks::platform::MergeMimeApps(merged, {MimeDefault{"image/png", "kelbrin-pixmoor.desktop"}}),
        merged);
}

void SetmoorRulesTest::execArgumentQuoting_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("written");
    QTest::newRow("plain") << "/opt/kelbrin/pixmoor"
                           << "/opt/kelbrin/pixmoor";
    // A space is enough to wrap the whole path in double quotes.
    QTest::newRow("space") << "/opt/my apps/pixmoor"
                           << "\"/opt/my apps/pixmoor\"";
    // Inside the quotes, $ and the double quote each take a backslash. That backslash is doubled
    // again by the string escaping of desktop files, so the expected text holds two backslashes
    // before each.
    QTest::newRow("dollar and quote") << "/opt/a$b\"c/pixmoor"
                                      << "\"/opt/a\\\\$b\\\\\"c/pixmoor\"";
    // A percent sign is doubled so it is not read as a field code, and it needs no quotes.
    QTest::newRow("percent") << "/opt/100%/pixmoor"
                             << "/opt/100%%/pixmoor";
}

void SetmoorRulesTest::execArgumentQuoting()
{
    QFETCH(QString, path);
    QFETCH(QString, written);
    QCOMPARE(ks::platform::ExecArgument(path), written);
}

void SetmoorRulesTest::desktopEntryKeepsItsTypes()
{
    const ks::platform::DesktopProgram program{
        "kelbrin-inkmoor", "Inkmoor Studio", "Text", "Utility;", "/opt/inkmoor", "kelbrin-inkmoor"};
    const QString text = ks::platform::DesktopEntryText(program, {"text/plain", "text/x-log"});
    // The Exec line ends in %f, which passes a single file name per start.
    QVERIFY(text.contains(QLatin1String("\nExec=/opt/inkmoor %f\n")));
    QCOMPARE(ks::platform::MimeTypesOfEntry(text), (QStringList{"text/plain", "text/x-log"}));
    // A MimeType key under any other group, here [Other], is not read.
    QVERIFY(ks::platform::MimeTypesOfEntry("[Other]\nMimeType=a/b;\n").isEmpty());
}

void SetmoorRulesTest::mimePackageMergesWithWhatItHeld()
{
    using ks::platform::MimePackageType;
    // Each type is written from its name, comment, globs and icon, and reading the bytes back
    // gives the same fields.
    const QByteArray first = ks::platform::WriteMimePackage(
        {{"image/x-kelbrin-pic", "Image File (pic)", {"*.pic"}, "kelbrin-image-x-kelbrin-pic"}});
    const QList<MimePackageType> held = ks::platform::ReadMimePackage(first);
    QCOMPARE(held.size(), 1);
    QCOMPARE(held[0].comment, QStringLiteral("Image File (pic)"));
    QCOMPARE(held[0].globs, QStringList{"*.pic"});
    // The update names pic again with no comment or icon. The merged list holds each type once,
    // with pic first and keeping its held icon, so empty fields in an update do not clear what was
    // held.
    const auto merged = ks::platform::MergeMimePackage(
        held, {{"application/x-kelbrin-edb", "Image Database File (edb)", {"*.edb"}, {}},
               {"image/x-kelbrin-pic", {}, {"*.pic"}, {}}});
    QCOMPARE(merged.size(), 2);
    QCOMPARE(merged[0].icon, QStringLiteral("kelbrin-image-x-kelbrin-pic"));
    QCOMPARE(merged[0].globs, QStringList{"*.pic"});
    QCOMPARE(ks::platform::ReadMimePackage(ks::platform::WriteMimePackage(merged)).size(), 2);
    // Text that is not XML reads as no types at all.
    QVERIFY(ks::platform::ReadMimePackage("<not xml").isEmpty());
}

QTEST_MAIN(SetmoorRulesTest)
#include "setmoor_rules_test.moc"

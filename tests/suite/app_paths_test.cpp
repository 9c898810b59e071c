// Where the programs look for their read-only data: beside the executables (the build tree)
// before ../share/kelbrin-studio (an install, wherever it was moved).

#include "suite/app_paths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class AppPathsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void dataIsFoundBesideFirstThenInShare_data()
    {
        QTest::addColumn<bool>("beside");
        QTest::addColumn<bool>("shared");
        QTest::addColumn<QString>("expected"); // relative to the temporary root
        QTest::newRow("build tree") << true << false << "bin/Documents/Readme.txt";
        QTest::newRow("installed") << false << true << "share/kelbrin-studio/Documents/Readme.txt";
        QTest::newRow("both") << true << true << "bin/Documents/Readme.txt";
        QTest::newRow("neither") << false << false << "bin/Documents/Readme.txt";
    }
    void dataIsFoundBesideFirstThenInShare()
    {
        QFETCH(bool, beside);
        QFETCH(bool, shared);
        QFETCH(QString, expected);
        QTemporaryDir root;
        const QString bin = root.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        const auto make = [&](const QString& folder) {
            QDir().mkpath(folder + QStringLiteral("/Documents"));
            QFile file(folder + QStringLiteral("/Documents/Readme.txt"));
            return file.open(QIODevice::WriteOnly);
        };
        if (beside)
            QVERIFY(make(bin));
        if (shared)
            QVERIFY(make(root.filePath(QStringLiteral("share/kelbrin-studio"))));
        QCOMPARE(ks::DataFile(bin + QLatin1Char('/'), QStringLiteral("Documents/Readme.txt")),
                 root.filePath(expected));
        // Folders too, and a program folder given without its separator.
        QCOMPARE(ks::DataFile(bin, QStringLiteral("Documents")),
                 root.filePath(expected).chopped(int(qstrlen("/Readme.txt"))));
    }

    void buildTreeKeepsTempBesideThePrograms()
    {
        // The test runs from build/bin, where the data was copied.
        QVERIFY(!ks::RunningInstalled());
        QCOMPARE(ks::TempFolder(), ks::ProgramFolder() + QStringLiteral("temp/"));
        QCOMPARE(ks::ProgramFile(QStringLiteral("Skins/waiting.gif")),
                 ks::ProgramFolder() + QStringLiteral("Skins/waiting.gif"));
    }
};

QTEST_GUILESS_MAIN(AppPathsTest)
#include "app_paths_test.moc"

// Every input a fuzzer found a fault with, fed again to the harness that found it. A harness
// aborts on a broken rule, and a crash ends the program: either fails this test.
#include "fuzz/harnesses.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

using Harness = void (*)(QByteArrayView);

const QList<QPair<QString, Harness>>& harnesses()
{
    static const QList<QPair<QString, Harness>> list{
        {QStringLiteral("decode"), &ks::fuzz::DecodeOne},
        {QStringLiteral("pic"), &ks::fuzz::PicOne},
        {QStringLiteral("relay"), &ks::fuzz::RelayOne},
        {QStringLiteral("settings"), &ks::fuzz::SettingsOne},
    };
    return list;
}

} // namespace

class FuzzRegressionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void foldersNameHarnesses();
    void replay_data();
    void replay();
};

// A folder no harness reads would hold findings that are never replayed.
void FuzzRegressionTest::foldersNameHarnesses()
{
    const QDir root(QStringLiteral(KELBRIN_FUZZ_REGRESSIONS));
    QVERIFY(root.exists());
    for (const QString& folder : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool known = false;
        for (const auto& [name, harness] : harnesses())
            known = known || name == folder;
        QVERIFY2(known, qPrintable(folder));
    }
}

void FuzzRegressionTest::replay_data()
{
    QTest::addColumn<int>("harness");
    QTest::addColumn<QString>("path");
    const QDir root(QStringLiteral(KELBRIN_FUZZ_REGRESSIONS));
    for (int i = 0; i < harnesses().size(); ++i) {
        const QString name = harnesses().at(i).first;
        const QDir folder(root.filePath(name));
        for (const QString& file : folder.entryList(QDir::Files | QDir::Hidden, QDir::Name))
            QTest::newRow(qPrintable(name + QLatin1Char('/') + file)) << i << folder.filePath(file);
    }
}

void FuzzRegressionTest::replay()
{
    QFETCH(int, harness);
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    const QByteArray input = file.readAll();
    harnesses().at(harness).second(input);
}

QTEST_GUILESS_MAIN(FuzzRegressionTest)
#include "fuzz_regression_test.moc"

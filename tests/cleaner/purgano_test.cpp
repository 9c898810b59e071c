/*
 * Checks that ClearSettings erases the stored settings of each program whose box is checked, and
 * that the frmRegClear window has its fixed layout and clears only what is checked. Each test
 * writes a marker value under the names in kAll through the settings store, runs the clearer, then
 * reads back which names still hold the marker. The store is shared between tests, so the
 * data-driven test deletes every name's settings at the end of each row, so the next row starts
 * from nothing.
 */
#include "cleaner/frm_reg_clear.h"
#include "cleaner/settings_cleaner.h"
#include "suite/settings_store.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace purgano;

namespace {

// Setmoor has no box of its own; the rows show it is cleared only through the Hubmoor box.
const QStringList kAll = {QStringLiteral("Pixmoor"), QStringLiteral("Tunmoor"),
                          QStringLiteral("Inkmoor"), QStringLiteral("Setmoor"),
                          QStringLiteral("Hubmoor")};

// Stores the number 3, but remaining() compares with the text "3": the store hands values back as
// strings.
void storeEverything()
{
    for (const QString& app : kAll)
        QVERIFY(ks::SettingsSave(app, QStringLiteral("SettingsColor"), QStringLiteral("SkinDesign"),
                                 3));
}

// Keeps kAll's order, so comparing with an expected list also checks order.
QStringList remaining()
{
    QStringList left;
    for (const QString& app : kAll) {
        if (ks::SettingsGet(app, QStringLiteral("SettingsColor"), QStringLiteral("SkinDesign")) ==
            QLatin1String("3"))
            left << app;
    }
    return left;
}

} // namespace

class PurganoTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void clearsTheCheckedBranches_data()
    {
        QTest::addColumn<QList<CleanerBox>>("checked");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("none") << QList<CleanerBox>{} << kAll;
        QTest::newRow("pixmoor and inkmoor")
            << QList<CleanerBox>{CleanerBox::Pixmoor, CleanerBox::Inkmoor}
            << QStringList{QStringLiteral("Tunmoor"), QStringLiteral("Setmoor"),
                           QStringLiteral("Hubmoor")};
        // The Hubmoor box clears two names, Setmoor's and Hubmoor's.
        QTest::newRow("association manager, both names")
            << QList<CleanerBox>{CleanerBox::Hubmoor}
            << QStringList{QStringLiteral("Pixmoor"), QStringLiteral("Tunmoor"),
                           QStringLiteral("Inkmoor")};
        QTest::newRow("all") << QList<CleanerBox>{CleanerBox::Pixmoor, CleanerBox::Tunmoor,
                                                  CleanerBox::Inkmoor, CleanerBox::Hubmoor}
                             << QStringList{};
    }
    void clearsTheCheckedBranches()
    {
        QFETCH(QList<CleanerBox>, checked);
        QFETCH(QStringList, left);
        storeEverything();
        ClearSettings(checked);
        QCOMPARE(remaining(), left);
        for (const QString& app : kAll)
            ks::SettingsDeleteApplication(app);
    }

    void aProgramWithoutSettingsIsPassedOver()
    {
        // Tunmoor never ran: its box must not stop Inkmoor's from clearing.
        QVERIFY(ks::SettingsSave(QStringLiteral("Inkmoor"), QStringLiteral("S"),
                                 QStringLiteral("k"), 1));
        // ClearSettings returns only the names it actually erased; Tunmoor had nothing stored, so
        // it is left out.
        const QStringList erased = ClearSettings({CleanerBox::Tunmoor, CleanerBox::Inkmoor});
        QCOMPARE(erased, QStringList{QStringLiteral("Inkmoor")});
        // The default 0 comes back only when the key is gone, which shows Inkmoor's value was
        // erased.
        QCOMPARE(
            ks::SettingsGet(QStringLiteral("Inkmoor"), QStringLiteral("S"), QStringLiteral("k"), 0),
            QStringLiteral("0"));
        // With nothing left, a second clear erases nothing and returns an empty list.
        QCOMPARE(ClearSettings({CleanerBox::Inkmoor}), QStringList());
    }

    void windowClearsWhatIsCheckedAndStaysAsItWas()
    {
        frmRegClear window;
        QCOMPARE(window.windowTitle(), QStringLiteral("Settings Manager"));
        // The window's size and its widgets' places are pinned exactly.
        QCOMPARE(window.size(), QSize(357, 112));
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("Label1"))->text(),
                 QStringLiteral("Check Mark the Items you wish to delete settings for:"));
        QCOMPARE(window.chkPX->pos(), QPoint(8, 56));
        QCOMPARE(window.chkTM->pos(), QPoint(8, 80));
        QCOMPARE(window.chkIM->pos(), QPoint(184, 32));
        QCOMPARE(window.chkHM->pos(), QPoint(184, 56));
        QCOMPARE(window.chkHM->text(), QStringLiteral("Hubmoor Studio Settings"));
        QCOMPARE(window.Command1->geometry(), QRect(264, 88, 81, 17));
        QCOMPARE(window.Command1->text(), QStringLiteral("Clear Settings"));
        for (QCheckBox* box : {window.chkPX, window.chkTM, window.chkIM, window.chkHM})
            QVERIFY(!box->isChecked());

        storeEverything();
        window.show();
        window.chkTM->setChecked(true);
        QTest::mouseClick(window.Command1, Qt::LeftButton);
        QCOMPARE(remaining(), (QStringList{QStringLiteral("Pixmoor"), QStringLiteral("Inkmoor"),
                                           QStringLiteral("Setmoor"), QStringLiteral("Hubmoor")}));
        // Clearing leaves the checked box checked and the window open.
        QVERIFY(window.chkTM->isChecked());
        QVERIFY(window.isVisible());
        // A second click finds nothing left to erase and is harmless.
        QTest::mouseClick(window.Command1, Qt::LeftButton);
        QCOMPARE(remaining().size(), 4);
    }
};

QTEST_MAIN(PurganoTest)
#include "purgano_test.moc"

// The real setmoor under a real X server and window manager: a second start ends silently,
// Accept binds the rows chosen at start and closes with its message, Exit saves the place.

#include "suite/settings_store.h"
#include "x_window_tools.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {

const QString kCaption = QStringLiteral("^Setmoor Studio - Associate Manager");

QString MimeApps()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/mimeapps.list");
}

QString Read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// A click at a point of the window's client area.
void ClickAt(const QString& window, const QPoint& at)
{
    xtools::RunText(QStringLiteral("xdotool"),
                    {QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                     QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                     QStringLiteral("1")});
}

} // namespace

class SetmoorProgramTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void secondStartEndsSilently();
    void acceptClosesWithItsMessage();

private:
    QString setmoor() const { return qEnvironmentVariable("KELBRIN_BIN_DIR") + "/setmoor"; }
    bool start()
    {
        m_first.setProcessChannelMode(QProcess::ForwardedChannels);
        m_first.start(setmoor(), {});
        return m_first.waitForStarted() && !xtools::WaitForWindowNamed(kCaption, 30000).isEmpty();
    }

    xtools::WindowManager m_manager;
    QProcess m_first;
};

void SetmoorProgramTest::initTestCase()
{
    QVERIFY(m_manager.start());
    // No skin: the window manager's frame, so the client area starts at the window's corner.
    QVERIFY(ks::SettingsSave("Setmoor", "SettingsColor", "SkinDesign", QStringLiteral("0")));
}

void SetmoorProgramTest::cleanup()
{
    if (m_first.state() != QProcess::NotRunning) {
        m_first.terminate();
        m_first.waitForFinished(30000);
    }
}

void SetmoorProgramTest::secondStartEndsSilently()
{
    QVERIFY(start());
    QProcess second;
    second.start(setmoor(), {QStringLiteral("anything")});
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(second.readAllStandardOutput() + second.readAllStandardError(), QByteArray());
    QCOMPARE(xtools::WindowsNamed(kCaption).size(), 1);
    QCOMPARE(m_first.state(), QProcess::Running);
}

void SetmoorProgramTest::acceptClosesWithItsMessage()
{
    QVERIFY(start());
    const QString window = xtools::WaitForWindowNamed(kCaption);
    const QRect place = xtools::WindowPlace(window);
    QVERIFY(place.width() > 105);
    // Accept sits 16 pixels down at the left of the 105-pixel panel on the right.
    // A click that comes before the window takes input is lost: clicked again until the
    // message shows (a second Accept would write the same again).
    QString message;
    for (int attempt = 0; attempt < 10 && message.isEmpty(); ++attempt) {
        ClickAt(window, QPoint(place.width() - 105 + 48, 16 + 8));
        message = xtools::WaitForWindowNamed(QStringLiteral("^Setmoor$"), 6000);
    }
    QVERIFY(!message.isEmpty());
    const QString list = Read(MimeApps());
    QVERIFY2(list.contains(QLatin1String("image/jpeg=kelbrin-pixmoor.desktop;")), qPrintable(list));
    QVERIFY(!list.contains(QLatin1String("text/plain")));
    xtools::RunText(QStringLiteral("xdotool"),
                    {QStringLiteral("windowactivate"), QStringLiteral("--sync"), message,
                     QStringLiteral("key"), QStringLiteral("Return")});
    QTRY_VERIFY_WITH_TIMEOUT(xtools::WindowsNamed(QStringLiteral("^Setmoor$")).isEmpty(), 30000);

    // Exit stays 10 pixels above the panel's bottom.
    ClickAt(window, QPoint(place.width() - 105 + 48, place.height() - 10 - 8));
    QVERIFY(m_first.waitForFinished(30000));
    QCOMPARE(m_first.exitCode(), 0);
    QVERIFY(ks::SettingsGetInt("Setmoor", "SettingsWindows", "sMainWidth", 0) > 0);
}

QTEST_MAIN(SetmoorProgramTest)
#include "setmoor_program_test.moc"

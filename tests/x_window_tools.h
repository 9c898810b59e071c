#pragma once
// Looking at windows from outside, as the X server and window manager see them, for the tests
// that run under Xvfb (xdotool, xwininfo, xprop).

#include <QElapsedTimer>
#include <QProcess>
#include <QRect>
#include <QStringList>
#include <QTest>

namespace xtools {

// A window manager (openbox) for the length of a test program, so that requests travel to the
// windows as they do on a desktop.
class WindowManager {
public:
    bool start()
    {
        m_process.start(QStringLiteral("openbox"), {});
        if (!m_process.waitForStarted())
            return false;
        QTest::qWait(500);
        return true;
    }
    ~WindowManager()
    {
        m_process.terminate();
        m_process.waitForFinished();
    }

private:
    QProcess m_process;
};

// What a program prints, trimmed; empty when it fails or takes over ten seconds.
inline QString RunText(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// The visible windows whose title matches the pattern (a regular expression).
inline QStringList WindowsNamed(const QString& pattern)
{
    return RunText(QStringLiteral("xdotool"),
                   {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                    QStringLiteral("--name"), pattern})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The first visible window matching the pattern, waiting for it to appear; empty on time-out.
inline QString WaitForWindowNamed(const QString& pattern, int timeoutMs = 30000)
{
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const QStringList ids = WindowsNamed(pattern);
        if (!ids.isEmpty())
            return ids.first();
        if (clock.elapsed() > timeoutMs)
            return {};
        QTest::qWait(50);
    }
}

// The window's rectangle on the screen, as xwininfo reports it.
inline QRect WindowPlace(const QString& id)
{
    const QString info = RunText(QStringLiteral("xwininfo"), {QStringLiteral("-id"), id});
    auto number = [&info](const char* label) {
        const int at = info.indexOf(QLatin1String(label));
        if (at < 0)
            return -1;
        const int start = at + int(qstrlen(label));
        return info.mid(start, info.indexOf(QLatin1Char('\n'), start) - start).trimmed().toInt();
    };
    return QRect(number("Absolute upper-left X:"), number("Absolute upper-left Y:"),
                 number("Width:"), number("Height:"));
}

} // namespace xtools

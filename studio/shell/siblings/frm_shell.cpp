/*
 * A modal, frameless black dialog that runs the program at ShellOutPath and waits for it to end.
 * Showing the dialog starts a single-shot 100 ms timer. runTick then launches the program once and
 * blocks in a nested event loop until the program ends or Override is pressed, and finally accepts
 * the dialog if it is still up. Override emits overridden, which ends that loop, and rejects the
 * dialog; the program keeps running because its QProcess has no parent.
 */
#include "frm_shell.h"

#include "suite/flat_button.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTimer>

namespace pixmoor {

namespace {

constexpr int kWidth = 415;
constexpr int kHeight = 104;
constexpr int kRunDelayMs = 100;

} // namespace

frmShell::frmShell(ShowMessageFn showMessage, QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint | Qt::Tool),
      m_showMessage(std::move(showMessage))
{
    setWindowTitle(QStringLiteral("Shell Out"));
    setModal(true);
    setFixedSize(kWidth, kHeight);
    setAutoFillBackground(true);
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, Qt::white);
    setPalette(black);

    auto* title = new QLabel(QStringLiteral("Running Shell Script"), this);
    QFont big = title->font();
    big.setPointSize(12);
    title->setFont(big);
    title->setAlignment(Qt::AlignCenter);
    title->setGeometry(0, 8, kWidth, 24);
    auto* note = new QLabel(QStringLiteral("\"You must exit the shelled program such as Setmoor or "
                                           "Inkmoor before this program can resume active "
                                           "status.\""),
                            this);
    note->setAlignment(Qt::AlignCenter);
    note->setWordWrap(true);
    note->setGeometry(10, 34, kWidth - 20, 36);
    m_override = new ks::uButton(QStringLiteral("Override"), this);
    m_override->setGeometry((kWidth - 80) / 2, 76, 80, 20);
    connect(m_override, &ks::uButton::Click, this, [this] {
        Q_EMIT overridden();
        reject();
    });

    tRun = new QTimer(this);
    tRun->setSingleShot(true);
    tRun->setInterval(kRunDelayMs);
    connect(tRun, &QTimer::timeout, this, &frmShell::runTick);
}

frmShell::~frmShell() = default;

QString frmShell::UnableToOpenText(const QString& file)
{
    return QStringLiteral("Unable to open this file: \n ") + file;
}

void frmShell::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The dialog is re-centred on the screen it appears on each time it shows.
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    // m_ran stops a second showing from launching the program again.
    if (!m_ran)
        tRun->start();
}

void frmShell::runTick()
{
    // With an empty path nothing runs, and the dialog stays open until Override is pressed.
    if (m_ran || ShellOutPath.isEmpty())
        return;
    m_ran = true;
    // This guard is checked after the nested loop. If the dialog was deleted in the meantime, or
    // Override has already hidden it, accept is skipped.
    const QPointer<frmShell> self(this);
    ShellExecAndWait(ShellOutPath, true);
    if (self && isVisible())
        accept();
}

bool frmShell::ShellExecAndWait(const QString& file, bool wait)
{
    const QFileInfo info(file);
    // Only an existing executable file is started; anything else shows the message and returns
    // false without creating a process.
    if (!info.isFile() || !info.isExecutable()) {
        m_showMessage(UnableToOpenText(file));
        return false;
    }
    // Not parented: when Override leaves the program running, nothing may kill it later; the
    // object goes away when the program ends.
    auto* process = new QProcess;
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    process->setWorkingDirectory(QDir::currentPath());
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->start(info.absoluteFilePath(), {});
    // This blocks for up to Qt's default 30 seconds. On failure the unused process object is
    // released and the user is told.
    if (!process->waitForStarted()) {
        process->deleteLater();
        m_showMessage(UnableToOpenText(file));
        return false;
    }
    if (!wait)
        return true;
    // The nested loop keeps window events running, so the Override button can still be clicked
    // while the program runs.
    QEventLoop loop;
    connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
    connect(this, &frmShell::overridden, &loop, &QEventLoop::quit);
    loop.exec();
    return true;
}

} // namespace pixmoor

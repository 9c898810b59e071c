#include "audio_launch_queue.h"

#include <QProcess>

namespace pixmoor {

AudioLaunchQueue::AudioLaunchQueue(QObject* parent) : QObject(parent)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, [this] { advance(m_current); });
}

void AudioLaunchQueue::push(const QString& program, const QStringList& arguments)
{
    m_pending.append({program, arguments});
    if (!m_current)
        startNext();
}

void AudioLaunchQueue::startNext()
{
    if (m_current || m_pending.isEmpty())
        return;
    const Launch launch = m_pending.takeFirst();
    // No parent: a start that becomes the running player must outlive Pixmoor, so its
    // QProcess is never destroyed while it runs (that would kill it); it goes when it ends.
    auto* process = new QProcess;
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    connect(process, &QProcess::errorOccurred, process, [process](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            process->deleteLater();
    });
    // The queue may be gone before a start that became the player ends.
    connect(process, &QProcess::finished, this, [this, process] { advance(process); });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart)
            advance(process);
    });
    m_current = process;
    m_settle.start();
    process->start(launch.program, launch.arguments);
}

void AudioLaunchQueue::advance(QProcess* finished)
{
    if (finished != m_current)
        return;
    m_settle.stop();
    m_current = nullptr;
    if (m_pending.isEmpty())
        Q_EMIT idle();
    else
        startNext();
}

} // namespace pixmoor

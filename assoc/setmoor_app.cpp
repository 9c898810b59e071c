/*
 * Reads the start settings into a SetmoorState, then brings Setmoor up in a fixed order: keep the
 * instance lock, listen for commands on the lock's socket path, record the start arguments, show
 * the window. Closing the window reaches ShutdownSetmoor, which tears these down in reverse order
 * before quitting the event loop.
 */
#include "setmoor_app.h"

#include "setmoor_keys.h"
#include "suite/app_identity.h"
#include "suite/app_paths.h"
#include "suite/relay_server.h"
#include "suite/settings_store.h"
#include "suite/single_instance.h"

#include <QCoreApplication>

namespace setmoor {

SetmoorState ReadStartState(const QString& programFolder)
{
    SetmoorState state;
    state.skinNumber = ks::SettingsRead(keys::kApplication, keys::kSkinDesign);
    state.mainLeft = ks::SettingsRead(keys::kApplication, keys::kMainLeft);
    state.mainTop = ks::SettingsRead(keys::kApplication, keys::kMainTop);
    state.mainWidth = ks::SettingsRead(keys::kApplication, keys::kMainWidth);
    state.mainHeight = ks::SettingsRead(keys::kApplication, keys::kMainHeight);
    state.programFolder = programFolder;
    state.version = QStringLiteral(KELBRIN_VERSION);
    return state;
}

SetmoorApp::SetmoorApp(QObject* parent) : QObject(parent)
{
}

SetmoorApp::~SetmoorApp() = default;

void SetmoorApp::start(std::unique_ptr<ks::InstanceLock> lock, const QStringList& arguments)
{
    m_lock = std::move(lock);
    m_state = ReadStartState(ks::ProgramFolder());
    // The command receiver: later starts end on the lock, so it only ever hears strays.
    m_relay = std::make_unique<ks::RelayServer>();
    m_relay->listen(m_lock->socketPath());
    connect(m_relay.get(), &ks::RelayServer::commandReceived, this, &SetmoorApp::ParseCommand);
    ParseCommand(arguments.join(QLatin1Char(' ')));

    // The window keeps a reference to m_state, which is declared before m_window and so outlives
    // it.
    m_window = std::make_unique<frmAssociate>(m_state);
    // Queued, so ShutdownSetmoor destroys the window only after its closeEvent has returned.
    connect(m_window.get(), &frmAssociate::closed, this, &SetmoorApp::ShutdownSetmoor,
            Qt::QueuedConnection);
    m_window->show();
}

void SetmoorApp::ParseCommand(const QString& text)
{
    m_lastCommand = text;
}

void SetmoorApp::ShutdownSetmoor()
{
    if (m_window)
        m_window->hide();
    m_window.reset();
    if (m_relay)
        m_relay->close();
    if (m_lock)
        m_lock->release();
    QCoreApplication::processEvents();
    QCoreApplication::quit();
}

} // namespace setmoor

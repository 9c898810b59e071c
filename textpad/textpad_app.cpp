#include "textpad_app.h"

#include "suite/app_identity.h"
#include "suite/file_helpers.h"
#include "suite/settings_store.h"
#include "suite/single_instance.h"
#include "textpad/frm_textpad.h"
#include "textpad/textpad_keys.h"

#include <QCoreApplication>
#include <QtConcurrent/QtConcurrentRun>

namespace ink {

QString MakeVersionSuffix(const QString& version)
{
    return QStringLiteral(" - v") + version;
}

QString CommandLineText(const QStringList& arguments)
{
    return arguments.join(QLatin1Char(' '));
}

TextpadApp::TextpadApp() = default;

TextpadApp::~TextpadApp() = default;

void TextpadApp::start(const QStringList& arguments)
{
    // Taken like every program's lock, but a later start neither relays nor ends.
    m_lock = std::make_unique<ks::InstanceLock>(ks::app::kInkmoorId);
    m_lock->tryAcquire();

    m_state.versionSuffix = MakeVersionSuffix(QStringLiteral(KELBRIN_VERSION));
    m_state.skinNumber = ks::SettingsRead(keys::Application(), keys::kSkinDesign);
    m_state.margins = Margins();
    m_state.printAfterClose = false;

    const QString commandLine = CommandLineText(arguments);
    ParseCommand(commandLine);
    if (commandLine.isEmpty())
        textpadWindow()->show();
}

void TextpadApp::ParseCommand(const QString& text)
{
    if (text.isEmpty())
        return;
    m_state.startFile = text;
    // A large file takes about as long to read as the window to be made: both at once.
    QFuture<ReadResult> reading = QtConcurrent::run([text] { return ReadTextFile(text); });
    frmTextpad* window = textpadWindow();
    window->show();
    if (window->OpenRead(text, reading.takeResult())) {
        window->setWindowTitle(QStringLiteral("Inkmoor Studio") + m_state.versionSuffix +
                               QStringLiteral(" (") + ks::FileNamePart(text) + QStringLiteral(")"));
    } else {
        // A missing or unreadable file: the message was shown; an empty new document.
        window->mnuNew();
    }
}

frmTextpad* TextpadApp::textpadWindow()
{
    if (!m_window) {
        m_window = std::make_unique<frmTextpad>(m_state);
        connect(m_window.get(), &frmTextpad::closed, this, &TextpadApp::ShutdownTextpad,
                Qt::QueuedConnection);
    }
    return m_window.get();
}

void TextpadApp::ShutdownTextpad()
{
    if (m_window)
        m_window->hide();
    m_window.reset();
    if (m_lock)
        m_lock->release();
    QCoreApplication::processEvents();
    QCoreApplication::quit();
}

} // namespace ink

// Tunmoor's entry point. A later start hands its command line to the running instance and
// ends without touching the display; the first instance listens for relayed texts and shows
// the player when a file arrives (at once when started without arguments).

#include "player_keys.h"
#include "player_program.h"
#include "player_rules.h"
#include "suite/app_identity.h"
#include "suite/app_paths.h"
#include "suite/command_line_info.h"
#include "suite/relay_server.h"
#include "suite/settings_store.h"
#include "suite/single_instance.h"

#include <QApplication>
#include <QMessageBox>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>

namespace {

tunmoor::PlayerState ReadStartState()
{
    namespace keys = tunmoor::keys;
    tunmoor::PlayerState state;
    state.VersionSuffix = tunmoor::VersionSuffix(QStringLiteral(KELBRIN_VERSION));
    state.SkinNumber = ks::SettingsRead(keys::kApplication, keys::kSkinDesign);
    const auto text = [](const ks::keys::Setting<int>& key) {
        return ks::SettingsGet(keys::kApplication, key.sectionName(), key.keyName(),
                               key.defaultValue);
    };
    state.MainLeft = text(keys::kMainLeft);
    state.MainTop = text(keys::kMainTop);
    state.MainWidth = text(keys::kMainWidth);
    state.MainHeight = ks::SettingsRead(keys::kApplication, keys::kMainHeight);
    state.ProgramFolder = ks::ProgramFolder();
    return state;
}

// The menu bar takes its overflow arrow from the style as it is made, and the style reads it
// from an image file: finding the reader for any image file loads every image-format plugin,
// with the libraries behind them. Tunmoor shows no other picture, so it draws the arrow.
class PlayerStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override
    {
        if (which != SP_ToolBarHorizontalExtensionButton)
            return QProxyStyle::standardIcon(which, option, widget);
        QPixmap arrow(10, 10);
        arrow.fill(Qt::transparent);
        QPainter painter(&arrow);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(
            QPen(widget ? widget->palette().color(QPalette::ButtonText) : Qt::black, 1.5));
        for (const double x : {1.0, 5.0}) {
            painter.drawLine(QPointF(x, 1), QPointF(x + 3.5, 5));
            painter.drawLine(QPointF(x + 3.5, 5), QPointF(x, 9));
        }
        return QIcon(arrow);
    }
};

constexpr ks::ProgramUsage kUsage{
    "tunmoor", "[AUDIO-FILE | '%cmd%WORD%cmd%']",
    "Tunmoor, the audio player of Kelbrin Studio: plays one file at a time. A later start\n"
    "hands its command line to the running Tunmoor.",
    "  audioplay audiopause audioresume audiostop exit\n"
    "  songcount:N currentsong:N (the place in Pixmoor's audio list)"};

} // namespace

int main(int argc, char** argv)
{
    if (const std::optional<int> exitCode = ks::AnswerHelpOrVersion(argc, argv, kUsage))
        return *exitCode;
    ks::InstanceLock lock(ks::app::kTunmoorId);
    if (const std::optional<int> exitCode = ks::RelayOrBecomeFirst(lock, argc, argv, "tunmoor"))
        return *exitCode;

    // The meters repaint a few hundred pixels twenty times a second: sent over the X socket
    // that costs less than a shared-memory image, which the server must be waited on before
    // it is used again. Only this process: the programs it starts paint large pictures.
    const bool ownShm = !qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM");
    if (ownShm)
        qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication app(argc, argv);
    if (ownShm)
        qunsetenv("QT_XCB_NO_MITSHM");
    QApplication::setApplicationName(QStringLiteral("tunmoor"));
    // The same style as before, by name, with the arrow above drawn rather than read.
    QApplication::setStyle(new PlayerStyle(QStyleFactory::create(QApplication::style()->name())));
    // Started with a word and no file, Tunmoor waits with no window open.
    QApplication::setQuitOnLastWindowClosed(false);
    // Not modal: a failed save of the place on the way out must not hold up the exit.
    ks::SetSettingsSaveReporter([](const QString& text) {
        auto* box = new QMessageBox(QMessageBox::Information, ks::app::kTunmoor, text);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->show();
    });

    tunmoor::PlayerState state = ReadStartState();
    tunmoor::PlayerProgram program(state);
    ks::RelayServer relay;
    relay.setPaused(true);
    relay.listen(lock.socketPath());
    QObject::connect(&relay, &ks::RelayServer::commandReceived, &program,
                     &tunmoor::PlayerProgram::ParseCommand);
    QObject::connect(&program, &tunmoor::PlayerProgram::finished, &app, [&] {
        // A new start may become the first instance from here on.
        relay.close();
        lock.release();
        QCoreApplication::exit(0);
    });

    QStringList arguments = QCoreApplication::arguments().mid(1);
    const QString ownLine = arguments.join(QLatin1Char(' '));
    program.ParseCommand(ownLine);
    if (program.hasFinished())
        return 0;
    if (ownLine.isEmpty())
        program.ShowPlayer();
    relay.setPaused(false);
    return app.exec();
}

// A process to be killed while it saves. It writes one of two contents ("a" or "b") to a
// target through the same functions the programs use, once, or in turns for ever ("loop",
// after saying "writing <pid>" on standard output).
//
//   save_victim KIND TARGET a|b|loop|serve
//
// "serve" starts the libraries once and then, for each line "a", "b" or "loop" read from
// standard input, forks a writer that does it and says "gone <exit code or -signal>" when the
// writer has ended: a writer killed mid-save costs no program start.
//
// KIND is an image extension (png, jpg, ief, ...), "text" (Inkmoor), "settings" (the store,
// TARGET being the file XDG_CONFIG_HOME gives it), "desktop-entry" or "mimeapps" (Setmoor's
// binding, the folders taken from XDG_DATA_HOME and XDG_CONFIG_HOME).

#include "platform/desktop/file_associations.h"
#include "platform/image/saving.h"
#include "platform/image/vips_bridge.h"
#include "suite/settings_store.h"
#include "textpad/text_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr char kSettingsApplication[] = "faultvictim";
constexpr char kPassword[] = "kill-test";

// Noise compresses badly, so every format writes a file of some size; of 64 colours, so a
// GIF needs no slow quantising.
QImage Picture(quint32 seed)
{
    QRandomGenerator random(seed);
    QRgb palette[64];
    for (QRgb& colour : palette)
        colour = 0xFF000000u | random.bounded(0x1000000u);
    QImage image(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, palette[random.bounded(64)]);
    return image;
}

// Long enough that a write takes a while.
QString Text(char variant)
{
    QString text;
    for (int line = 0; line < 6000; ++line)
        text +=
            QStringLiteral("%1 line %2 of the text the pad saves\n").arg(QChar(variant)).arg(line);
    return text;
}

using Save = std::function<QString(char variant)>; // empty when written, else why not

Save ImageSave(const QString& target)
{
    return [target, a = Picture(1), b = Picture(2)](char variant) {
        ks::platform::SaveOptions options;
        options.password = QString::fromLatin1(kPassword);
        QString error;
        if (!ks::platform::SaveImageFile(variant == 'a' ? a : b, target, options, &error))
            return error.isEmpty() ? QStringLiteral("not saved") : error;
        return QString();
    };
}

Save TextSave(const QString& target)
{
    return [target, a = Text('a'), b = Text('b')](char variant) {
        const ink::WriteResult result =
            ink::WriteTextFile(target, variant == 'a' ? a : b, ink::TextFormat{});
        return result.ok ? QString() : result.error;
    };
}

Save SettingsSaveOf(const QString& target)
{
    if (ks::SettingsFilePath(QString::fromLatin1(kSettingsApplication)) != target)
        return {};
    return
        [a = QString(3000, QLatin1Char('a')), b = QString(3000, QLatin1Char('b'))](char variant) {
            const QString app = QString::fromLatin1(kSettingsApplication);
            return ks::SettingsSave(app, QStringLiteral("Victim"), QStringLiteral("Value"),
                                    variant == 'a' ? a : b)
                       ? QString()
                       : QStringLiteral("the settings were not saved");
        };
}

// The desktop entry changes its name; mimeapps.list changes the type's default program.
Save BindingSave(const QString& kind, const QString& target)
{
    const ks::platform::XdgFolders folders = ks::platform::XdgFolders::Current();
    const bool entry = kind == QLatin1String("desktop-entry");
    const QString expected = entry ? folders.dataHome + "/applications/kelbrin-victim.desktop"
                                   : folders.configHome + "/mimeapps.list";
    if (expected != target)
        return {};
    return [entry](char variant) {
        ks::platform::DesktopProgram program;
        program.id = entry ? QStringLiteral("kelbrin-victim")
                           : QStringLiteral("kelbrin-victim-") + QChar(variant);
        program.name = QStringLiteral("Victim ") + QChar(variant);
        program.comment = QStringLiteral("Killed while it binds");
        program.categories = QStringLiteral("Graphics;");
        program.executable = QCoreApplication::applicationFilePath();
        ks::platform::ProgramBinding binding;
        binding.program = program;
        binding.extensions = {
            {QStringLiteral("jpg"), QStringLiteral("Image File (jpg)"), true, {}}};
        const ks::platform::BindResult result = ks::platform::BindExtensions({binding});
        // The desktop tools are left out of its PATH: only the files are wanted.
        for (const QString& error : result.errors) {
            if (!error.contains(QLatin1String("is not installed")))
                return error;
        }
        return QString();
    };
}

// Says "writing <pid>", then writes the contents in turns until killed.
void SaveInTurns(const std::function<bool(char)>& saveOrSay)
{
    std::printf("writing %d\n", int(::getpid()));
    std::fflush(stdout);
    for (int turn = 0;; ++turn) {
        if (!saveOrSay(turn % 2 ? 'b' : 'a'))
            ::_exit(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: save_victim KIND TARGET a|b|loop|serve\n");
        return 2;
    }
    const QString kind = args.at(1);
    const QString target = args.at(2);
    const QString mode = args.at(3);
    Save save;
    if (kind == QLatin1String("text"))
        save = TextSave(target);
    else if (kind == QLatin1String("settings"))
        save = SettingsSaveOf(target);
    else if (kind == QLatin1String("desktop-entry") || kind == QLatin1String("mimeapps"))
        save = BindingSave(kind, target);
    else if (ks::platform::IsWritableExtension(kind) && QFileInfo(target).suffix() == kind)
        save = ImageSave(target);
    if (!save) {
        std::fprintf(stderr, "save_victim: %s cannot be saved as %s\n", qPrintable(target),
                     qPrintable(kind));
        return 2;
    }
    // A copy of what each save wrote, for a test that would otherwise have to open a
    // protected file (a slow key derivation) after every kill.
    const QString journal = qEnvironmentVariable("KELBRIN_VICTIM_JOURNAL");
    auto saveOrSay = [&](char variant) {
        const QString error = save(variant);
        if (!error.isEmpty())
            std::fprintf(stderr, "save_victim: %s\n", qPrintable(error));
        if (error.isEmpty() && !journal.isEmpty()) {
            QFile written(target);
            QFile copy(journal);
            if (written.open(QIODevice::ReadOnly) && copy.open(QIODevice::WriteOnly))
                copy.write(written.readAll());
        }
        return error.isEmpty();
    };
    if (mode == QLatin1String("a") || mode == QLatin1String("b"))
        return saveOrSay(mode.at(0).toLatin1()) ? 0 : 1;
    if (mode == QLatin1String("loop")) {
        SaveInTurns(saveOrSay);
        return 1;
    }
    if (mode != QLatin1String("serve"))
        return 2;
    // Ends with the test, and its writer with it, however the test ends.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The libraries are started once here; each writer is a fork that starts with them ready.
    // It must be the only thread then, or the fork would lack the others.
    if (ks::platform::IsWritableExtension(kind) && !ks::platform::vipsbridge::Ready())
        return 2;
    if (QDir(QStringLiteral("/proc/self/task"))
            .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
            .size() != 1) {
        std::fprintf(stderr, "save_victim: threads were started, no forks can be made\n");
        return 2;
    }
    char command[16];
    while (std::fgets(command, sizeof command, stdin)) {
        const QByteArray what = QByteArray(command).trimmed();
        if (what != "a" && what != "b" && what != "loop")
            return 2;
        std::fflush(stdout);
        const pid_t writer = ::fork();
        if (writer < 0)
            return 1;
        if (writer == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL); // never outlives the test's own process
            if (what == "loop")
                SaveInTurns(saveOrSay);
            else
                ::_exit(saveOrSay(what.at(0)) ? 0 : 1);
            ::_exit(1);
        }
        int status = 0;
        while (::waitpid(writer, &status, 0) < 0 && errno == EINTR) {
        }
        std::printf("gone %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status));
        std::fflush(stdout);
    }
    return 0;
}

#pragma once
// Real image windows with the real saving unit behind them: the studio's side records its
// messages instead of showing them, and the dialogs are answered by the test.

#include "imaging_fixtures.h"
#include "studio/common/open_windows.h"
#include "studio/imaging/frm_image.h"
#include "studio/imaging/image_open.h"
#include "studio/imaging/image_saving.h"
#include "studio/imaging/image_window_host.h"
#include "studio/imaging/image_window_set.h"
#include "studio/studio_state.h"

#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <optional>

namespace savingfixture {

using namespace pixmoor;

class SavingHost : public ImageWindowHost {
public:
    QStringList messages;
    int answer = 0; // the button a message "presses"
    int viewerRereads = 0;

    int showMessage(const QString& text, const QString&) override
    {
        messages << text;
        return answer;
    }
    void rereadFileViewerFolder() override { ++viewerRereads; }
};

// Image windows over a SavingHost, made anew for each test function.
struct SavingWindows {
    QTemporaryDir dir;
    StudioState state;
    std::unique_ptr<SavingHost> host;
    std::unique_ptr<OpenWindows> openWindows;
    std::unique_ptr<ImageWindowSet> windows;
    // What the dialogs were asked and answer.
    QStringList filters;
    QString proposed;
    QString chosen;
    QStringList prompts;
    std::optional<QString> password;
    QList<std::optional<QString>> passwords; // answered in turn before password

    void start()
    {
        state = StudioState();
        state.StudioLoaded = true;
        host = std::make_unique<SavingHost>();
        openWindows = std::make_unique<OpenWindows>();
        windows = std::make_unique<ImageWindowSet>(state, *host, *openWindows);
        filters.clear();
        proposed.clear();
        chosen.clear();
        prompts.clear();
        passwords.clear();
        password = QStringLiteral("secret");
        windows->saving().setFileDialog([this](const QStringList& offered, const QString& name) {
            filters = offered;
            proposed = name;
            return chosen;
        });
        windows->saving().setPasswordPrompt([this](const QString& title, const QString& prompt,
                                                   const QString& preset, bool hidden) {
            prompts << title << prompt << preset << (hidden ? "hidden" : "shown");
            return passwords.isEmpty() ? password : passwords.takeFirst();
        });
    }
    void stop()
    {
        state.SkipSavePrompts = true; // no questions while the test tidies up
        for (frmImage* window : windows->loaded())
            delete window;
        windows.reset();
        openWindows.reset();
        host.reset();
    }
    QString makeImage(const QString& name, QSize size = QSize(64, 40))
    {
        const QString path = dir.filePath(name);
        fixtures::TwoTone(size.width(), size.height()).save(path);
        return path;
    }
    frmImage* open(const QString& path)
    {
        bool newWindow = true;
        OpenImage(*windows, path, newWindow, 0, 0);
        return windows->loaded().value(windows->loaded().size() - 1);
    }
};

inline QString Run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

} // namespace savingfixture

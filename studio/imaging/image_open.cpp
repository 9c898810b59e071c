#include "image_open.h"

#include "frm_image.h"
#include "image_window_host.h"
#include "image_window_rules.h"
#include "image_window_set.h"
#include "platform/image/prefetch.h"
#include "platform/ui/imaging.h"
#include "suite/file_helpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace pixmoor {

OpenRouteDecision DecideOpenRoute(const OpenRouteInput& in)
{
    OpenRouteDecision out;
    out.openInNewWindow = in.openInNewWindow;
    if (!in.defaultFound)
        out.openInNewWindow = true;
    if (in.mergePicking) {
        out.route = OpenRoute::MergeBox;
        return out;
    }
    if (in.shuttingDown) {
        out.route = OpenRoute::Nothing;
        return out;
    }
    // A window busy as a merge target is not disturbed; nor is a target that is not there.
    if (in.targetMerging || !in.defaultFound)
        out.openInNewWindow = true;
    if (in.pathEmpty) {
        out.route = OpenRoute::NewUntitled;
        return out;
    }
    if (in.newWindow || out.openInNewWindow) {
        out.openInNewWindow = false;
        out.route = OpenRoute::NewWindow;
        return out;
    }
    out.route = OpenRoute::DefaultWindow;
    return out;
}

void OpenImage(ImageWindowSet& windows, const QString& path, bool& newWindow, int position,
               int count)
{
    StudioState& state = windows.state();
    ImageWindowHost& host = windows.host();
    const int index = windows.FindDefaultWindow();
    frmImage* target = windows.at(index);

    OpenRouteInput input;
    input.defaultFound = target != nullptr;
    input.targetMerging = target && target->mergeTimer().isActive();
    input.mergePicking = state.MergePicking;
    input.shuttingDown = state.ShuttingDown;
    input.pathEmpty = path.isEmpty();
    input.newWindow = newWindow;
    input.openInNewWindow = state.OpenInNewWindow;
    const OpenRouteDecision decision = DecideOpenRoute(input);
    state.OpenInNewWindow = decision.openInNewWindow;

    switch (decision.route) {
    case OpenRoute::MergeBox:
        host.mergeTakeFile(path);
        return;
    case OpenRoute::Nothing:
        return;
    case OpenRoute::NewUntitled: {
        frmImage* window = windows.create();
        if (!window)
            return;
        state.NewestImageWindow = window;
        window->show();
        window->setTag(UntitledCaption(window->windowNumber()));
        window->setCaption(window->tag());
        state.DefaultImageCaption = window->caption();
        host.refreshTaskBar();
        windows.RefreshWindowList(0);
        return;
    }
    case OpenRoute::NewWindow: {
        QPointer<frmImage> window = windows.create();
        if (!window)
            return;
        state.NewestImageWindow = window.data();
        window->show();
        QCoreApplication::processEvents();
        if (!window)
            return;
        state.DefaultImageCaption = window->caption();
        // The new window is the target, even should another still carry the first caption.
        target = window;
        break;
    }
    case OpenRoute::DefaultWindow:
        break;
    }
    if (!target)
        return;
    QPointer<frmImage> guard(target);
    if (!target->isVisible())
        target->show();
    target->OpenFile(path, PositionSuffix(position, count));
    // OpenFile lets events run: the window may have closed, or another open reached it.
    if (!guard || target->tag() != path)
        return;
    host.refreshTaskBar();
    if (host.fileViewerOpen() && !host.slideShowRunning()) {
        target->raise();
        target->activateWindow();
    }
}

void OpenImageFiles(ImageWindowSet& windows, const QStringList& paths)
{
    bool first = true;
    for (const QString& path : paths) {
        const frmImage* target = windows.at(windows.FindDefaultWindow());
        // Only a picture the user would be asked about is kept from being replaced; an empty
        // untitled window has nothing to lose.
        const bool keep = target && target->hasUnsavedChanges() && target->ImagX()->hasImage();
        bool newWindow = !first || keep;
        first = false;
        OpenImage(windows, path, newWindow, 0, 0);
    }
}

namespace {

// The box the window the next open reaches decodes for; empty when that is a new window,
// a busy one, or one that shows the whole image.
QSize aheadBox(ImageWindowSet& windows)
{
    frmImage* target = windows.at(windows.FindDefaultWindow());
    const StudioState& state = windows.state();
    if (!target || state.OpenInNewWindow || state.MergePicking || state.ShuttingDown ||
        target->mergeTimer().isActive())
        return {};
    return target->ImagX()->decodeBox();
}

} // namespace

void PrefetchImages(ImageWindowSet& windows, const QString& folder, const QStringList& paths)
{
    auto& prefetch = ks::platform::ImagePrefetch::shared();
    prefetch.setFolder(folder);
    prefetch.ahead(paths, aheadBox(windows));
}

bool DecodedAhead(ImageWindowSet& windows, const QString& path)
{
    const QSize box = aheadBox(windows);
    return !box.isEmpty() && ks::platform::ImagePrefetch::shared().holds(path, box);
}

} // namespace pixmoor

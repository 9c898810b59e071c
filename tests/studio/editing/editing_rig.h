/*
 * Builds the studio's editing objects around a real ImageWindowSet, so that tests can open image
 * windows and drive their effect, size and adjust menus. Host serves both host interfaces. It
 * passes menu building and effect requests on to the ImageEffects, ImageGeometry and ImageAdjust
 * objects that Rig plugs into its pointers, and it only counts busy notes. Rig::setUp must run
 * before open, because Host's pointers stay null until setUp fills them. tearDown deletes the
 * windows before the objects they use.
 */
#pragma once
// The editing parts of a studio around real image windows, for the tests that drive the
// effect, size and adjust menus: a host that builds those menus and counts busy notes.

#include "studio/common/open_windows.h"
#include "studio/editing/editing_host.h"
#include "studio/editing/image_adjust.h"
#include "studio/editing/image_effects.h"
#include "studio/editing/image_geometry.h"
#include "studio/editing/image_merge.h"
#include "studio/imaging/frm_image.h"
#include "studio/imaging/image_open.h"
#include "studio/imaging/image_window_host.h"
#include "studio/imaging/image_window_set.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <memory>

namespace editing_rig {

using namespace pixmoor;

class Host : public ImageWindowHost, public EditingHost {
public:
    // These are filled by Rig::setUp after Host is made. The build and apply methods use them
    // without a null check, so they must be set before any window builds a menu.
    ImageEffects* effects = nullptr;
    ImageGeometry* geometry = nullptr;
    ImageAdjust* adjust = nullptr;
    ImageWindowSet* windows = nullptr;
    // Only counted, so a test can compare how many busy starts and stops happened.
    int busyStarts = 0;
    int busyStops = 0;
    bool adjustMenu = true; // the "Ad&just" submenu after the size items

    void runBusy(const QString&) override { ++busyStarts; }
    void stopBusy() override { ++busyStops; }
    void openImage(const QString& path, bool newWindow) override
    {
        // Requests that come before setUp sets windows are dropped.
        if (windows)
            OpenImage(*windows, path, newWindow, 0, 0);
    }
    void buildEffectsMenu(frmImage& window, QMenu* menu) override
    {
        effects->buildEffectsMenu(window, menu);
    }
    void buildSizeMenu(frmImage& window, QMenu* menu) override
    {
        geometry->buildMenu(window, menu);
    }
    void buildAdjustMenu(frmImage& window, QMenu* menu) override
    {
        // With adjustMenu false, the submenu is left unbuilt.
        if (adjustMenu)
            adjust->buildMenu(window, menu);
    }
    void applyEffect(frmImage& window, const QString& word) override
    {
        effects->ApplyEffect(window, word);
    }
};

// Made afresh for each test function (setUp in init, tearDown in cleanup).
struct Rig {
    StudioState state;
    std::unique_ptr<Host> host;
    std::unique_ptr<ImageMerge> merge;
    std::unique_ptr<ImageEffects> effects;
    std::unique_ptr<ImageGeometry> geometry;
    std::unique_ptr<ImageAdjust> adjust;
    std::unique_ptr<OpenWindows> openWindows;
    std::unique_ptr<ImageWindowSet> windows;

    // The objects are made in the order they depend on each other: merge needs state and host,
    // effects needs merge, and geometry and adjust need effects. Host is made first, so its
    // pointers are filled afterwards.
    void setUp(bool adjustMenu = true)
    {
        // Drops whatever state the previous test function left.
        state = StudioState();
        state.StudioLoaded = true;
        host = std::make_unique<Host>();
        host->adjustMenu = adjustMenu;
        merge = std::make_unique<ImageMerge>(state, *host);
        effects = std::make_unique<ImageEffects>(*host, *merge);
        geometry = std::make_unique<ImageGeometry>(state, *effects);
        adjust = std::make_unique<ImageAdjust>(state, *effects);
        host->effects = effects.get();
        host->geometry = geometry.get();
        host->adjust = adjust.get();
        openWindows = std::make_unique<OpenWindows>();
        windows = std::make_unique<ImageWindowSet>(state, *host, *openWindows);
        host->windows = windows.get();
    }

    void tearDown()
    {
        // Set before deleting windows, which may hold changed images.
        state.SkipSavePrompts = true;
        for (frmImage* window : windows->loaded())
            delete window;
        // Waits up to a minute for effects still running on the deleted windows, so that none
        // outlives the objects below.
        QTRY_VERIFY_WITH_TIMEOUT(!effects->anyRunning(), 60000);
        // Reset in the reverse order of setUp, so each object goes before the ones it holds
        // references to.
        windows.reset();
        openWindows.reset();
        adjust.reset();
        geometry.reset();
        effects.reset();
        merge.reset();
        host.reset();
    }

    // The picture saved under the name (once) and opened in a new, shown window.
    frmImage* open(const QDir& dir, const QString& name, const QImage& picture)
    {
        const QString path = dir.filePath(name);
        // Written only on the first call for a name; a later call with the same name opens the old
        // file, even if the picture differs.
        if (!QFile::exists(path))
            picture.save(path);
        bool newWindow = true;
        OpenImage(*windows, path, newWindow, 0, 0);
        // The window just opened is the last one loaded.
        frmImage* window = windows->loaded().last();
        window->resize(600, 500);
        window->show();
        window->activateWindow();
        // The size is fixed and laid out at once, so the viewport has its size before any test
        // measures it.
        window->layoutNow();
        return window;
    }
};

} // namespace editing_rig

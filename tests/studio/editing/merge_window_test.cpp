// The merge window with real image windows: opening it from a target, picking the second image
// from another window or a path, the dirty mark and the target's re-blend from its unchanged
// first image, an effect on the target, "Done", closing the target, and the stored settings.

#include "imaging_fixtures.h"
#include "studio/common/open_windows.h"
#include "studio/editing/editing_host.h"
#include "studio/editing/frm_merge.h"
#include "studio/editing/image_effects.h"
#include "studio/editing/image_merge.h"
#include "studio/editing/range_tool.h"
#include "studio/imaging/frm_image.h"
#include "studio/imaging/image_open.h"
#include "studio/imaging/image_window_host.h"
#include "studio/imaging/image_window_set.h"
#include "suite/app_identity.h"
#include "suite/flat_button.h"
#include "suite/settings_store.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace pixmoor;

namespace {

// Forwards each image window request to the effects, merge and window-set objects that init wires
// in, so windows reach the real merge code; the three pointers must be set before any window calls
// the host, and none of them is owned here.
class MergeHost : public ImageWindowHost {
public:
    ImageEffects* effects = nullptr;
    ImageMerge* merge = nullptr;
    ImageWindowSet* windows = nullptr;

    // Reopens through the same OpenImage call the cases use, with newWindow passed on as given.
    void openImage(const QString& path, bool newWindow) override
    {
        OpenImage(*windows, path, newWindow, 0, 0);
    }
    void buildEffectsMenu(frmImage& window, QMenu* menu) override
    {
        effects->buildEffectsMenu(window, menu);
    }
    void applyEffect(frmImage& window, const QString& word) override
    {
        effects->ApplyEffect(window, word);
    }
    // Opening the merge goes through the "merge" effect word, so it starts the same way as any
    // other effect applied to the window.
    void openMerge(frmImage& window) override
    {
        effects->applyWord(window, QStringLiteral("merge"));
    }
    bool mergeOpen() override { return merge->isOpen(); }
    void unloadMerge() override { merge->unload(); }
    void mergeTakeFile(const QString& path) override { merge->takeFile(path); }
    void mergeTakePicture(const QImage& picture) override { merge->takePicture(picture); }
    // Only counts the requests, so closingTheZoomWindowDoesNotEndAQuickViewer can check how many
    // closes asked to end the quick viewer.
    void endQuickView() override { ++quickViewEnds; }
    int quickViewEnds = 0;
};

// The editing's side: the merge window belongs to a stand-in main window, and the zoom window
// is a real image window.
class MergeEditingHost : public EditingHost {
public:
    QWidget* owner = nullptr;
    ImageWindowSet* windows = nullptr;

    QWidget* mainWindow() override { return owner; }
    // Without a window set this returns null; otherwise the merge's zoom window comes from the
    // same set, which is why aHeldButtonShowsTheZoomWindow sees one more loaded window.
    frmImage* newImageWindow() override { return windows ? windows->create() : nullptr; }
};

// Samples only the middle pixel of the displayed picture; every image the cases write is one flat
// colour, so that pixel stands for the whole blend.
QColor Centre(frmImage* window)
{
    const QImage picture = window->ImagX()->picture();
    return picture.pixelColor(picture.width() / 2, picture.height() / 2);
}

// Allows two levels per channel and ignores alpha, so rounding in a blend passes: half of 255 may
// come out as 127 or 128.
bool Near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 &&
           std::abs(a.blue() - b.blue()) <= 2;
}

} // namespace

// Each case gets freshly built objects from init and loses them in cleanup; only the temporary
// folder lives for the whole run.
class MergeWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The folder holds every PNG that open and the path case write; a failed folder stops the run
    // before any case.
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void init();
    void cleanup();

    void openingMarksTheTargetAndStartsPicking();
    void opensWholeUnderEverySkin_data();
    void opensWholeUnderEverySkin();
    void anotherWindowBecomesTheSecondImageAndTheTargetBlends();
    void aNewTypeBlendsAgainFromTheUnchangedFirstImage();
    void aPathChosenWhilePickingGoesToTheMergeWindow();
    void anEffectOnTheTargetStartsFromItsNewPicture();
    void doneLeavesTheLastBlendAndKeepsTheSettings();
    void closingTheTargetClosesTheMergeWindowFirst();
    void aHeldButtonShowsTheZoomWindow_data();
    void aHeldButtonShowsTheZoomWindow();
    void aLeftClickOnAThumbnailChoosesItsType();
    void closingTheZoomWindowDoesNotEndAQuickViewer();

private:
    // Writes a flat 60 by 40 image with the given name and opens it in a new window.
    frmImage* open(const QString& name, QColor colour);
    // Triggers the target's "&Merge Images" item and hands the same target back so a call can wrap
    // open.
    frmImage* openMergeOn(frmImage* target);
    frmMerge* merge() const { return m_merge->window(); }

    // Created once, so file names repeat safely across cases: each save overwrites the earlier
    // file.
    QTemporaryDir m_dir;
    StudioState m_state;
    QWidget m_owner; // the main window the merge window belongs to
    MergeEditingHost m_editingHost;
    // Held by pointer so init can build them in dependency order and cleanup can destroy them in
    // the reverse order.
    std::unique_ptr<MergeHost> m_host;
    std::unique_ptr<ImageMerge> m_merge;
    std::unique_ptr<ImageEffects> m_effects;
    std::unique_ptr<OpenWindows> m_openWindows;
    std::unique_ptr<ImageWindowSet> m_windows;
};

// Built in dependency order: the merge needs the state and editing host, the effects need the
// merge, and the window set needs the host whose pointers must already lead to both.
void MergeWindowTest::init()
{
    // Each case starts without stored merge settings.
    QFile::remove(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                  QStringLiteral("/kelbrin-studio/pixmoor.ini"));
    // A fresh state drops MergeOpen and MergePicking from the previous case; StudioLoaded true
    // keeps the windows in studio mode, which only the quick viewer case turns off.
    m_state = StudioState();
    m_state.StudioLoaded = true;
    m_host = std::make_unique<MergeHost>();
    m_editingHost.owner = &m_owner;
    m_merge = std::make_unique<ImageMerge>(m_state, m_editingHost);
    m_effects = std::make_unique<ImageEffects>(m_editingHost, *m_merge);
    m_host->effects = m_effects.get();
    m_host->merge = m_merge.get();
    m_openWindows = std::make_unique<OpenWindows>();
    m_windows = std::make_unique<ImageWindowSet>(m_state, *m_host, *m_openWindows);
    m_host->windows = m_windows.get();
    m_editingHost.windows = m_windows.get();
}

// The merge is unloaded before the image windows it works on are deleted.
void MergeWindowTest::cleanup()
{
    m_merge->unload();
    // Skipping save prompts lets a marked target, whose caption starts with "S_", be deleted
    // without a prompt.
    m_state.SkipSavePrompts = true;
    for (frmImage* window : m_windows->loaded())
        delete window;
    // Waits up to 60 seconds for any effect still running, so no effect is left without the
    // objects reset below.
    QTRY_VERIFY_WITH_TIMEOUT(!m_effects->anyRunning(), 60000);
    // Reset in the reverse of the order init built them.
    m_windows.reset();
    m_openWindows.reset();
    m_effects.reset();
    m_merge.reset();
    m_host.reset();
}

frmImage* MergeWindowTest::open(const QString& name, QColor colour)
{
    const QString path = m_dir.filePath(name);
    QImage image(60, 40, QImage::Format_RGB32);
    image.fill(colour);
    image.save(path);
    bool newWindow = true;
    // Opens in a new window, so the returned last loaded window is the one just opened.
    OpenImage(*m_windows, path, newWindow, 0, 0);
    return m_windows->loaded().last();
}

frmImage* MergeWindowTest::openMergeOn(frmImage* target)
{
    // The editor menus first: a hidden menu takes its shortcuts and items with it.
    if (QAction* editor = target->actionFor(QStringLiteral("&Editor Mode")); editor->isVisible())
        editor->trigger();
    // A second trigger on an open merge only focuses the existing window, as the first case
    // checks.
    target->actionFor(QStringLiteral("&Merge Images"))->trigger();
    return target;
}

void MergeWindowTest::openingMarksTheTargetAndStartsPicking()
{
    frmImage* target = openMergeOn(open(QStringLiteral("first.png"), Qt::red));
    QVERIFY(merge() && merge()->isVisible());
    QCOMPARE(merge()->windowTitle(), QStringLiteral("Image Merge"));
    QVERIFY(m_state.MergeOpen);
    QVERIFY(m_state.MergePicking);
    QCOMPARE(merge()->Command1()->Caption(), QStringLiteral("Accept"));
    QVERIFY(merge()->lblInfo()->isVisible());
    // The "S_" prefix on the caption marks the target as changed as soon as the merge opens.
    QVERIFY(target->caption().startsWith(QLatin1String("S_")));
    // The merge timer drives the target's re-blend and runs until "Done".
    QVERIFY(target->mergeTimer().isActive());
    // ImagXHome shows the target's picture as the first image: red from open.
    QCOMPARE(merge()->ImagXHome()->picture().pixelColor(5, 5), QColor(Qt::red));
    // With nothing stored the list starts at "Superimpose", both percentages at 50.
    QCOMPARE(merge()->Combo1()->currentText(), QStringLiteral("Superimpose"));
    // Fourteen blend types in the list.
    QCOMPARE(merge()->Combo1()->count(), 14);
    QCOMPARE(merge()->Slider1()->value(), 50);
    // With both thumbs at 50 the range fill bar is at its 2 pixel minimum, as range_tool_test also
    // checks.
    QCOMPARE(merge()->RangeTool1()->fillRect().width(), 2);

    // Asked again, the open window only gets the focus.
    frmMerge* first = merge();
    openMergeOn(target);
    QCOMPARE(merge(), first);

    // "Accept" ends the picking.
    Q_EMIT merge()->Command1()->Click();
    // Once picking ends the button caption changes from "Accept" to "...".
    QVERIFY(!m_state.MergePicking);
    QCOMPARE(merge()->Command1()->Caption(), QStringLiteral("..."));
}

void MergeWindowTest::opensWholeUnderEverySkin_data()
{
    // Skin numbers: 0 a native frame, 6 the default painted caption, 11 the last painted one.
    QTest::addColumn<int>("skin");
    QTest::newRow("native frame") << 0;
    QTest::newRow("painted, the default") << 6;
    QTest::newRow("painted, the last") << 11;
}

void MergeWindowTest::opensWholeUnderEverySkin()
{
    // A painted caption once pinned the window at its minimum, cutting off its controls.
    QFETCH(int, skin);
    m_state.SkinNumber = skin;
    openMergeOn(open(QStringLiteral("first.png"), Qt::red));
    QVERIFY(merge() && merge()->isVisible());
    // The layout's total minimum size is what every control needs to show; the window must open at
    // least that large.
    const QSize whole = merge()->layout()->totalMinimumSize();
    QVERIFY2(merge()->width() >= whole.width() && merge()->height() >= whole.height(),
             qPrintable(QStringLiteral("%1x%2 opened, %3x%4 needed")
                            .arg(merge()->width())
                            .arg(merge()->height())
                            .arg(whole.width())
                            .arg(whole.height())));
    // Both the button and the type list must lie wholly inside the window, not only partly.
    for (const QWidget* control :
         {static_cast<QWidget*>(merge()->Command1()), static_cast<QWidget*>(merge()->Combo1())})
        QVERIFY(merge()->rect().contains(
            QRect(control->mapTo(merge(), QPoint(0, 0)), control->size())));
}

void MergeWindowTest::anotherWindowBecomesTheSecondImageAndTheTargetBlends()
{
    frmImage* target = openMergeOn(open(QStringLiteral("first.png"), Qt::red));
    frmImage* other = open(QStringLiteral("second.png"), Qt::blue);
    // Activating another window while picking makes its picture the second image.
    other->Activate();
    QCOMPARE(merge()->ImagX2()->picture().pixelColor(5, 5), QColor(Qt::blue));
    // Superimpose at 50 and 50: half of each.
    QTRY_VERIFY_WITH_TIMEOUT(Near(Centre(target), QColor(128, 0, 128)), 10000);
    // Only the expected caption is checked here: the "S_" mark with "Untitled", not the file name.
    QCOMPARE(target->caption(), QStringLiteral("S_Untitled"));
    // The merge window's tag reads "Working..." while the target keeps blending.
    QCOMPARE(merge()->tag(), QStringLiteral("Working..."));
}

void MergeWindowTest::aNewTypeBlendsAgainFromTheUnchangedFirstImage()
{
    frmImage* target = openMergeOn(open(QStringLiteral("first.png"), Qt::red));
    open(QStringLiteral("second.png"), Qt::blue)->Activate();
    QTRY_VERIFY_WITH_TIMEOUT(Near(Centre(target), QColor(128, 0, 128)), 10000);

    // "If Lighter" at 100: from the red first image it is magenta; from the last blend it
    // would be (128, 0, 255).
    merge()->Combo1()->setCurrentIndex(2);
    // Slider1 drives the upper percentage, shown at once in lblPctMax.
    merge()->Slider1()->setValue(100);
    QCOMPARE(merge()->lblPctMax()->text(), QStringLiteral("100"));
    QTRY_VERIFY_WITH_TIMEOUT(Near(Centre(target), QColor(255, 0, 255)), 10000);
    // The type index is stored as text as soon as it changes, before any "Done".
    QCOMPARE(ks::SettingsGet(ks::app::kPixmoor, QStringLiteral("SettingsMerge"),
                             QStringLiteral("TypeIndex")),
             QStringLiteral("2"));

    // Releasing a thumb of the range slider sets both percentages.
    RangeTool* range = merge()->RangeTool1();
    // Setting the thumb values alone does not reach the sliders; only a thumb release passes both
    // on.
    range->setLowerValue(10);
    range->setUpperValue(90);
    // Pressing and releasing at the same point moves nothing but still counts as a release.
    QTest::mousePress(range->lowerThumb(), Qt::LeftButton, {}, QPoint(7, 7));
    QTest::mouseRelease(range->lowerThumb(), Qt::LeftButton, {}, QPoint(7, 7));
    // The lower thumb goes to Slider2 and the upper to Slider1.
    QCOMPARE(merge()->Slider2()->value(), 10);
    QCOMPARE(merge()->Slider1()->value(), 90);
    QCOMPARE(merge()->lblPctMin()->text(), QStringLiteral("10"));
}

void MergeWindowTest::aPathChosenWhilePickingGoesToTheMergeWindow()
{
    frmImage* target = openMergeOn(open(QStringLiteral("first.png"), Qt::red));
    const QString path = m_dir.filePath(QStringLiteral("green.png"));
    // A 30 by 30 image, smaller than the 60 by 40 target, shows that the second image is
    // stretched.
    QImage green(30, 30, QImage::Format_RGB32);
    green.fill(Qt::green);
    green.save(path);
    // The count before opening shows that a path chosen while picking opens no window.
    const int windows = int(m_windows->loaded().size());
    bool newWindow = false;
    OpenImage(*m_windows, path, newWindow, 0, 0);
    QCOMPARE(int(m_windows->loaded().size()), windows);
    QCOMPARE(merge()->secondTag(), path);
    // The second image is stretched over the first one.
    QTRY_VERIFY_WITH_TIMEOUT(Near(Centre(target), QColor(128, 128, 0)), 10000);
    // Red (255, 0, 0) with green (0, 255, 0) at half each gives (128, 128, 0), and the target
    // keeps its own 60 by 40 size.
    QCOMPARE(target->ImagX()->imageSize(), QSize(60, 40));
}

void MergeWindowTest::anEffectOnTheTargetStartsFromItsNewPicture()
{
    frmImage* target = openMergeOn(open(QStringLiteral("first.png"), Qt::red));
    open(QStringLiteral("second.png"), Qt::blue)->Activate();
    QTRY_VERIFY_WITH_TIMEOUT(Near(Centre(target), QColor(128, 0, 128)), 10000);
    // The negative of the blend becomes the first image: (127, 255, 127), then half blue.
    QVERIFY(m_effects->applyWord(*target, QStringLiteral("negative")));
    // The effect must finish before the next blend is checked.
    QTRY_VERIFY_WITH_TIMEOUT(!m_effects->running(*target), 60000);
    // Half of (127, 255, 127) and half of blue (0, 0, 255) is (63.5, 127.5, 191), within Near of
    // (64, 128, 191).
    QTRY_VERIFY_WITH_TIMEOUT(Near(Centre(target), QColor(64, 128, 191)), 10000);
}

void MergeWindowTest::doneLeavesTheLastBlendAndKeepsTheSettings()
{
    frmImage* target = openMergeOn(open(QStringLiteral("first.png"), Qt::red));
    // cmdB1 shows the preview frame fP and swaps its caption.
    Q_EMIT merge()->cmdB1()->Click();
    QVERIFY(merge()->fP()->isVisible());
    QCOMPARE(merge()->cmdB1()->Caption(), QStringLiteral("<< Preview Window"));
    // cmdB2 is clicked before the thumbnails ImagXP are read, here and in the zoom and thumbnail
    // cases.
    Q_EMIT merge()->cmdB2()->Click();
    open(QStringLiteral("second.png"), Qt::blue)->Activate();
    QTRY_VERIFY_WITH_TIMEOUT(Near(Centre(target), QColor(128, 0, 128)), 10000);
    // The preview shows the blend, the thumbnails their own styles (2: If Lighter).
    QTRY_VERIFY(Near(merge()->ImagX3()->picture().pixelColor(5, 5), QColor(128, 0, 128)));
    QVERIFY(Near(merge()->ImagXP(0)->picture().pixelColor(5, 5), QColor(255, 0, 128)));

    // After "Done" the merge window goes away, so merge() turns null.
    Q_EMIT merge()->cmdDone()->Click();
    QTRY_VERIFY(!merge());
    QVERIFY(!m_state.MergeOpen);
    QVERIFY(!m_state.MergePicking);
    // The target's merge timer stops within five seconds, leaving the last blend in place.
    QTRY_VERIFY_WITH_TIMEOUT(!target->mergeTimer().isActive(), 5000);
    QVERIFY(Near(Centre(target), QColor(128, 0, 128)));
    // The preview being shown is stored as "True" under vFP, and the next opening reads it back.
    QCOMPARE(
        ks::SettingsGet(ks::app::kPixmoor, QStringLiteral("SettingsMerge"), QStringLiteral("vFP")),
        QStringLiteral("True"));

    // Opened again, the preview shows at once.
    openMergeOn(target);
    QVERIFY(merge()->fP()->isVisible());
    QVERIFY(merge()->lbl2()->isVisible());
}

void MergeWindowTest::closingTheTargetClosesTheMergeWindowFirst()
{
    frmImage* target = openMergeOn(open(QStringLiteral("first.png"), Qt::red));
    // A guarded pointer turns null once the merge window is deleted.
    QPointer<frmMerge> window = merge();
    // The target is marked changed, so its close would otherwise ask to save.
    m_state.SkipSavePrompts = true;
    target->close();
    QTRY_VERIFY(!window);
    QVERIFY(!m_state.MergeOpen);
}

void MergeWindowTest::aHeldButtonShowsTheZoomWindow_data()
{
    // Columns name which box is pressed and which mouse button holds it.
    QTest::addColumn<int>("box"); // 0 first image, 1 second image, 2 thumbnail 0
    QTest::addColumn<int>("button");
    QTest::newRow("first image, left") << 0 << int(Qt::LeftButton);
    QTest::newRow("second image, right") << 1 << int(Qt::RightButton);
    QTest::newRow("thumbnail, right") << 2 << int(Qt::RightButton);
}

void MergeWindowTest::aHeldButtonShowsTheZoomWindow()
{
    QFETCH(int, box);
    QFETCH(int, button);
    openMergeOn(open(QStringLiteral("first.png"), Qt::red));
    Q_EMIT merge()->cmdB2()->Click();
    // An empty second image still opens a zoom window; only its colour check is skipped.
    merge()->ImagX2()->setPicture(QImage()); // nothing yet
    ks::platform::ImagingControl* pressed = box == 0   ? merge()->ImagXHome()
                                            : box == 1 ? merge()->ImagX2()
                                                       : merge()->ImagXP(0);
    // Thumbnail 0 gets the first image's picture so its zoom window shows red.
    if (box == 2)
        pressed->setPicture(merge()->ImagXHome()->picture());
    const int windows = int(m_windows->loaded().size());
    // While the button is held a zoom window shows and picking pauses.
    QTest::mousePress(pressed->viewport(), Qt::MouseButton(button), {}, QPoint(5, 5));
    frmImage* zoom = m_merge->zoomWindow();
    QVERIFY(zoom && zoom->isVisible());
    QVERIFY(!m_state.MergePicking);
    QCOMPARE(int(m_windows->loaded().size()), windows + 1);
    if (box != 1)
        QCOMPARE(zoom->ImagX()->picture().pixelColor(2, 2), QColor(Qt::red));
    QPointer<frmImage> shown = zoom;
    // The release closes the zoom window and picking resumes.
    QTest::mouseRelease(pressed->viewport(), Qt::MouseButton(button), {}, QPoint(5, 5));
    QTRY_VERIFY(!shown);
    QVERIFY(m_state.MergePicking);
    // A held button leaves the type where it started with nothing stored.
    QCOMPARE(merge()->Combo1()->currentIndex(), 5); // no type chosen
}

void MergeWindowTest::aLeftClickOnAThumbnailChoosesItsType()
{
    openMergeOn(open(QStringLiteral("first.png"), Qt::red));
    Q_EMIT merge()->cmdB2()->Click();
    // Each of the first four thumbnails, clicked with the left button, selects its entry of
    // kThumbnailStyles and opens no zoom window.
    for (int i = 0; i < 4; ++i) {
        QTest::mouseClick(merge()->ImagXP(i)->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(merge()->Combo1()->currentIndex(), kThumbnailStyles[size_t(i)]);
        QVERIFY(!m_merge->zoomWindow());
    }
}

void MergeWindowTest::closingTheZoomWindowDoesNotEndAQuickViewer()
{
    // With StudioLoaded false the windows act as a quick viewer.
    m_state.StudioLoaded = false; // a quick viewer
    frmImage* viewer = m_windows->create();
    frmImage* zoom = m_windows->create();
    zoom->setZoomView(true);
    zoom->show();
    // Closing the zoom view must not count as ending the viewer.
    zoom->close();
    QCOMPARE(m_host->quickViewEnds, 0);
    viewer->show();
    // Closing the plain viewer ends it exactly once.
    viewer->close();
    QCOMPARE(m_host->quickViewEnds, 1);
}

QTEST_MAIN(MergeWindowTest)
#include "merge_window_test.moc"

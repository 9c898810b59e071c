// Image windows driven as the studio drives them: open routing over real windows, the close
// prompt answered through the real message box, clone, paste, copy path, the full-screen
// view, quick view, the key throttle, the mouse band, the view modes, and zoom and pan.

#include "file_dialog_answer.h"
#include "imaging_fixtures.h"
#include "metadata_fixtures.h"
#include "platform/image/display_colour.h"
#include "studio/common/open_windows.h"
#include "studio/common/saving_keys.h"
#include "studio/imaging/frm_full.h"
#include "studio/imaging/frm_image.h"
#include "studio/imaging/frm_image_info.h"
#include "studio/imaging/image_open.h"
#include "studio/imaging/image_saving.h"
#include "studio/imaging/image_window_host.h"
#include "studio/imaging/image_window_rules.h"
#include "studio/imaging/image_window_set.h"
#include "suite/app_identity.h"
#include "suite/flat_button.h"
#include "suite/message_box.h"
#include "suite/settings_keys.h"
#include "suite/settings_store.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorSpace>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <functional>
#include <memory>

using namespace pixmoor;
using ks::platform::ImagingControl;

namespace {

// The studio's side, recorded; the message box is the real one.
class RecordingHost : public ImageWindowHost {
public:
    // Reported through closingAllImages; while true the close question offers a fifth button, No
    // All, as noAllClosesTheRestWithoutAsking counts.
    bool closingAll = false;
    QStringList mergeFiles;
    QList<int> keys;
    int quickViewEnds = 0;
    int studioStarts = 0;
    int slideShowStops = 0;
    // Set by init once the set exists; openImage and openImageFiles route back through it, so
    // opens the window asks of the studio, such as drops and Ctrl+O, take the same OpenImage
    // routing. While null those requests are dropped.
    ImageWindowSet* windows = nullptr; // the routing's windows

    void openImage(const QString& path, bool newWindow) override
    {
        if (windows)
            OpenImage(*windows, path, newWindow, 0, 0);
    }
    void openImageFiles(const QStringList& paths) override
    {
        if (windows)
            OpenImageFiles(*windows, paths);
    }
    // Counters only: each slot reads how many times the window asked the studio to stop the show,
    // end quick view or start.
    void stopSlideShow() override { ++slideShowStops; }
    bool closingAllImages() override { return closingAll; }
    void mergeTakeFile(const QString& path) override { mergeFiles << path; }
    void keyCommand(int qtKey, Qt::KeyboardModifiers) override { keys << qtKey; }
    void endQuickView() override { ++quickViewEnds; }
    void startStudio() override { ++studioStarts; }
};

// Presses button `index` of the next message box and records its text.
struct MessageAnswerer {
    QStringList texts;
    // Buttons on each box answered: 4 for a single close, 5 while the studio is closing all.
    QList<int> buttonCounts;
    // Queue of button indexes, one per box still to come.
    QList<int> answers;

    // Call before the action that raises the first box; further indexes answer the boxes that
    // follow, in order.
    void answer(QList<int> indexes)
    {
        answers = std::move(indexes);
        poll();
    }
    void poll()
    {
        QTimer::singleShot(20, [this] {
            ks::frmMsgBox* box = ks::CurrentMessageBox();
            // No visible box yet: poll again only while answers remain, so an empty queue ends the
            // polling.
            if (!box || !box->isVisible()) {
                if (!answers.isEmpty())
                    poll();
                return;
            }
            texts << box->lblMsg()->text();
            buttonCounts << box->cmd().size();
            // Taken from the queue before the click, so a box the click raises is answered with
            // the next index.
            const int index = answers.takeFirst();
            Q_EMIT box->cmd().at(index)->Click();
            if (!answers.isEmpty())
                poll();
        });
    }
};

// A drop as a file manager makes it: the drag enters, then drops. False when the window
// refused the drag.
bool dropUrls(QWidget* target, const QList<QUrl>& urls)
{
    // Both events are sent synchronously, so data on the stack outlives them.
    QMimeData data;
    data.setUrls(urls);
    const QPoint at = target->rect().center();
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A refused enter gets no drop, as a real drag over a refusing window ends.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// Local file URLs, the form a file manager's drop carries.
QList<QUrl> fileUrls(const QStringList& paths)
{
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    return urls;
}

} // namespace

// Each slot begins from init's fresh state and ends in cleanup; real windows, the real message box
// and the real clipboard take part, while the studio side and the save dialog are replaced.
class ImageWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void firstFileOpensAWindowThenTheSecondReplacesIt();
    void eachOpenTellsTheWindowListOnce_data();
    void eachOpenTellsTheWindowListOnce();
    void anOpenArrivingMeanwhileLeavesOneSuffix_data();
    void anOpenArrivingMeanwhileLeavesOneSuffix();
    void changedReceivingWindowIsLeftAlone();
    void uncheckingUseAsDefaultSendsTheNextFileElsewhere();
    void newWindowFlagAndMergeTargetMakeNewWindows();
    void mergePickingSendsThePathToTheMergeWindow();
    void nothingOpensDuringShutdown();
    void emptyPathMakesNumberedUntitledWindows();
    void unchangedWindowClosesWithoutAQuestion();
    void closePromptAnswers_data();
    void closePromptAnswers();
    void noAllClosesTheRestWithoutAsking();
    void cloneCopiesThePictureIntoAnUntitledWindow();
    void pasteMarksTheWindowChanged();
    void copyPathOfAPastedImageSaysItIsNotAPath();
    void fullScreenEnterAndLeave();
    void quickViewWindowEndsTheProcessAndLoadsTheStudio();
    void keyThrottleTakesOneKeyPerTick();
    void f2LoadsTheStudioOnlyFromAQuickViewer();
    void mouseBandStartsDragsAndIsRemovedByTheRightButton();
    void sizeToImageWrapsASmallImage();
    void trueColoursSwitchIsShownAndKept();
    void windowClosedWhileLayingOutMaximised();
    void windowsMenuListsTheOtherWindows();
    void unreadableFileStillGetsItsCaption();
    void zoomKeysStepAndTheTitleShowsThePercent();
    void iKeyShowsTheCameraInformation();
    void viewModeMenuLeavesTheZoom_data();
    void viewModeMenuLeavesTheZoom();
    void dragWhileZoomedPansAndShiftDrawsTheBand();
    void fullScreenShowsTheZoomBriefly();
    void ctrlOOpensTheChosenFilesFromTheLastFolder();
    void droppedImagesOpenAndAChangedPictureStays();
    void dropOnAQuickViewerShowsTheFile();
    void escEndsAFullScreenSlideShowOnly();
    void quickViewerPlaysAnAnimationUntilItSteps();

private:
    QString makeImage(const QString& name, QSize size = QSize(64, 40));
    frmImage* open(const QString& path, int position = 0, int count = 0);

    QTemporaryDir m_dir;
    StudioState m_state;
    std::unique_ptr<RecordingHost> m_host;
    std::unique_ptr<OpenWindows> m_openWindows;
    std::unique_ptr<ImageWindowSet> m_windows;
    // Empty stands for a cancelled save dialog.
    QString m_chosen; // the save dialog's answer
    // How many times the save dialog was asked for in this slot.
    int m_dialogs = 0;
};

// Runs once before all slots.
void ImageWindowTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The message box sits above nothing in particular here.
    ks::SetDialogOwner(nullptr);
}

// Rebuilds the state, host, window list and window set for each slot, then links the host to the
// set for routing.
void ImageWindowTest::init()
{
    m_state = StudioState();
    m_state.StudioLoaded = true;
    m_host = std::make_unique<RecordingHost>();
    m_openWindows = std::make_unique<OpenWindows>();
    m_windows = std::make_unique<ImageWindowSet>(m_state, *m_host, *m_openWindows);
    m_host->windows = m_windows.get();
    m_chosen.clear();
    m_dialogs = 0;
    // Replaces the save dialog for the whole slot: each call is counted and answered with
    // m_chosen, so no real dialog appears during a save.
    m_windows->saving().setFileDialog([this](const QStringList&, const QString&) {
        ++m_dialogs;
        return m_chosen;
    });
}

void ImageWindowTest::cleanup()
{
    m_state.SkipSavePrompts = true; // no questions while the test tidies up
    for (frmImage* window : m_windows->loaded())
        delete window;
    m_windows.reset();
    m_openWindows.reset();
    m_host.reset();
}

// An existing file is returned untouched, so a second call with the same name only gives back the
// path for comparisons; the size counts on the first call alone.
QString ImageWindowTest::makeImage(const QString& name, QSize size)
{
    const QString path = m_dir.filePath(name);
    if (!QFile::exists(path))
        fixtures::TwoTone(size.width(), size.height()).save(path);
    return path;
}

// Goes through the same OpenImage routing as the studio, then returns the receiving window
// FindDefaultWindow finds, or else the newest loaded one; value() gives null when none is loaded.
frmImage* ImageWindowTest::open(const QString& path, int position, int count)
{
    bool newWindow = false;
    OpenImage(*m_windows, path, newWindow, position, count);
    const int index = m_windows->FindDefaultWindow();
    return index >= 0 ? m_windows->at(index)
                      : m_windows->loaded().value(m_windows->loaded().size() - 1);
}

// The first open makes a window, later ones reuse it while it stays receiving; the caption is
// "name (position of count)".
void ImageWindowTest::firstFileOpensAWindowThenTheSecondReplacesIt()
{
    // The relay leaves its path behind here in studio mode too; the window is no quick viewer.
    m_state.QuickViewPath = makeImage(QStringLiteral("sunset.png"));
    // QuickViewPath is set but StudioLoaded stays true, and the window must still hide "&Load
    // Program".
    frmImage* first = open(makeImage(QStringLiteral("sunset.png")), 3, 12);
    QVERIFY(!first->mnuLoadProgram()->menuAction()->isVisible());
    QCOMPARE(m_windows->loaded().size(), 1);
    QVERIFY(first->isVisible());
    QCOMPARE(first->caption(), QStringLiteral("sunset.png (3 of 12)"));
    // The routing finds the receiving window by this caption, so it has to follow every load.
    QCOMPARE(m_state.DefaultImageCaption, first->caption());
    QCOMPARE(first->tag(), makeImage(QStringLiteral("sunset.png")));
    QCOMPARE(m_state.NewestImageWindow.data(), static_cast<QWidget*>(first));

    // A different size, so imageSize proves the picture itself was replaced, not only the caption.
    frmImage* second = open(makeImage(QStringLiteral("b.png"), QSize(30, 30)), 4, 12);
    QCOMPARE(second, first);
    QCOMPARE(m_windows->loaded().size(), 1);
    QCOMPARE(first->caption(), QStringLiteral("b.png (4 of 12)"));
    QCOMPARE(first->ImagX()->imageSize(), QSize(30, 30));

    // The relay gives no list: "(0 of 0)".
    open(makeImage(QStringLiteral("c.png")));
    // Position and count 0 give the "(0 of 0)" suffix.
    QCOMPARE(first->caption(), QStringLiteral("c.png (0 of 0)"));
}

// hops is how many queued hops the second open waits; over rows 0 to 3 it lands at different
// points where the first load lets events run, with the same file and with another.
void ImageWindowTest::anOpenArrivingMeanwhileLeavesOneSuffix_data()
{
    // The later open lands in one of the points where the first load lets events run.
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<int>("hops");
    for (int hops = 0; hops < 4; ++hops) {
        QTest::addRow("same file, %d", hops) << QStringLiteral("a.png") << hops;
        QTest::addRow("another file, %d", hops) << QStringLiteral("b.png") << hops;
    }
}

// Three routes an open can take: into the receiving window, into a new window, and from a list
// with a position.
void ImageWindowTest::eachOpenTellsTheWindowListOnce_data()
{
    QTest::addColumn<bool>("newWindow");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("count");
    QTest::newRow("the receiving window") << false << 0 << 0;
    QTest::newRow("a new window") << true << 0 << 0;
    QTest::newRow("from a list") << false << 3 << 12;
}

// Whatever the route, the window list is told exactly once, and the caption, the receiving caption
// and the list's last entry agree.
void ImageWindowTest::eachOpenTellsTheWindowListOnce()
{
    QFETCH(bool, newWindow);
    QFETCH(int, position);
    QFETCH(int, count);
    const QString first = makeImage(QStringLiteral("first.png"));
    const QString second = makeImage(QStringLiteral("second.png"));
    open(first);
    // The spy is made after the first open so only the second counts.
    QSignalSpy refreshes(m_openWindows.get(), &OpenWindows::windowListChanged);
    OpenImage(*m_windows, second, newWindow, position, count);
    QCOMPARE(refreshes.count(), 1);
    QCOMPARE(m_windows->loaded().size(), newWindow ? 2 : 1);
    // With newWindow the new window is the last loaded; otherwise it is the only one.
    frmImage* window = m_windows->loaded().constLast();
    const QString caption = QStringLiteral("second.png") + PositionSuffix(position, count);
    QCOMPARE(window->tag(), second);
    QCOMPARE(window->caption(), caption);
    QCOMPARE(m_state.DefaultImageCaption, caption);
    QCOMPARE(m_openWindows->windowListCaptions().constLast(), caption);
}

// The open for a.png and the nested one both route into the one window; whichever ends last, the
// caption must carry a single suffix after its tag's file name.
void ImageWindowTest::anOpenArrivingMeanwhileLeavesOneSuffix()
{
    // Relayed starts arrive while a load lets events run, and route into the same window.
    QFETCH(QString, meanwhile);
    QFETCH(int, hops);
    frmImage* window = open(makeImage(QStringLiteral("first.png")));
    const QString nested = makeImage(meanwhile);
    int nestedOpens = 0;
    // A call with left above 0 queues the next through the event loop and returns; at 0 it opens.
    // Starting from hops + 1 queues even row 0 once, so the nested open never runs inline, only
    // where a load lets events run.
    std::function<void(int)> later = [&](int left) {
        if (left > 0) {
            QMetaObject::invokeMethod(
                window, [&, left] { later(left - 1); }, Qt::QueuedConnection);
            return;
        }
        open(nested);
        ++nestedOpens;
    };
    later(hops + 1);
    open(makeImage(QStringLiteral("a.png")));
    // Waiting here also keeps the queued lambdas, which capture locals by reference, from running
    // after the slot returns.
    QTRY_COMPARE(nestedOpens, 1);
    QCOMPARE(m_windows->loaded().size(), 1);
    QCOMPARE(window->caption(), QFileInfo(window->tag()).fileName() + QStringLiteral(" (0 of 0)"));
    QCOMPARE(m_state.DefaultImageCaption, window->caption());
}

// A caption marked "S_" no longer matches DefaultImageCaption, so the next open makes a second
// window instead of replacing the changed picture.
void ImageWindowTest::changedReceivingWindowIsLeftAlone()
{
    frmImage* first = open(makeImage(QStringLiteral("a.png")));
    // An effect marks the caption; the receiving window is no longer found by it.
    first->setCaption(QStringLiteral("S_") + first->caption());
    frmImage* second = open(makeImage(QStringLiteral("b.png")));
    QVERIFY(second != first);
    QCOMPARE(m_windows->loaded().size(), 2);
    QCOMPARE(first->tag(), makeImage(QStringLiteral("a.png")));

    // Activating the changed window makes it the receiving one again.
    first->Activate();
    // Activate sets the receiving caption to the window's own, mark included.
    QCOMPARE(m_state.DefaultImageCaption, first->caption());
    // open reports first as the receiving window, and no third window is made.
    QCOMPARE(open(makeImage(QStringLiteral("c.png"))), first);
    QCOMPARE(m_windows->loaded().size(), 2);
}

// Triggering mnuMain unchecks it and clears the receiving caption, so the next file gets a new
// window; triggering it again makes first receiving.
void ImageWindowTest::uncheckingUseAsDefaultSendsTheNextFileElsewhere()
{
    frmImage* first = open(makeImage(QStringLiteral("a.png")));
    first->mnuMain()->trigger();
    QVERIFY(!first->mnuMain()->isChecked());
    QVERIFY(m_state.DefaultImageCaption.isEmpty());
    frmImage* second = open(makeImage(QStringLiteral("b.png")));
    QVERIFY(second != first);
    QCOMPARE(m_state.DefaultImageCaption, second->caption());
    first->mnuMain()->trigger();
    QCOMPARE(m_state.DefaultImageCaption, first->caption());
}

void ImageWindowTest::newWindowFlagAndMergeTargetMakeNewWindows()
{
    frmImage* first = open(makeImage(QStringLiteral("a.png")));
    m_state.OpenInNewWindow = true; // Shift held in the file viewer
    frmImage* second = open(makeImage(QStringLiteral("b.png")));
    QVERIFY(second != first);
    // OpenInNewWindow is used once: the open clears it.
    QVERIFY(!m_state.OpenInNewWindow);

    // While the merge timer runs the window's picture is kept: the next open goes to a new window
    // and b.png stays.
    second->mergeTimer().start();
    frmImage* third = open(makeImage(QStringLiteral("c.png")));
    QVERIFY(third != second && third != first);
    QCOMPARE(second->tag(), makeImage(QStringLiteral("b.png")));
    second->mergeTimer().stop();

    // newWindow asked for directly makes a fourth window even though a receiving one exists.
    bool newWindow = true;
    OpenImage(*m_windows, makeImage(QStringLiteral("d.png")), newWindow, 0, 0);
    QCOMPARE(m_windows->loaded().size(), 4);
}

// While MergePicking, the path goes to the host's mergeTakeFile and no window loads it.
void ImageWindowTest::mergePickingSendsThePathToTheMergeWindow()
{
    frmImage* first = open(makeImage(QStringLiteral("a.png")));
    m_state.MergePicking = true;
    const QString caption = first->caption();
    open(makeImage(QStringLiteral("b.png")));
    QCOMPARE(m_host->mergeFiles, QStringList{makeImage(QStringLiteral("b.png"))});
    QCOMPARE(m_windows->loaded().size(), 1);
    QCOMPARE(first->caption(), caption);
}

// During shutdown no open makes a window, not even an untitled one asked for with newWindow.
void ImageWindowTest::nothingOpensDuringShutdown()
{
    m_state.ShuttingDown = true;
    open(makeImage(QStringLiteral("a.png")));
    bool newWindow = true;
    OpenImage(*m_windows, QString(), newWindow, 0, 0);
    QVERIFY(m_windows->loaded().isEmpty());
}

// An empty path makes an untitled window, captioned from its windowNumber, whose tag equals its
// caption.
void ImageWindowTest::emptyPathMakesNumberedUntitledWindows()
{
    bool newWindow = true;
    OpenImage(*m_windows, QString(), newWindow, 0, 0);
    OpenImage(*m_windows, QString(), newWindow, 0, 0);
    const QList<frmImage*> windows = m_windows->loaded();
    QCOMPARE(windows.size(), 2);
    QVERIFY(windows[0]->windowNumber() != windows[1]->windowNumber());
    for (frmImage* window : windows) {
        QCOMPARE(window->caption(), UntitledCaption(window->windowNumber()));
        QCOMPARE(window->tag(), window->caption());
    }
    // The newest untitled window becomes the receiving one.
    QCOMPARE(m_state.DefaultImageCaption, windows[1]->caption());
    QCOMPARE(m_state.NewestImageWindow.data(), static_cast<QWidget*>(windows[1]));
    // A closed window's number is not handed out again.
    const int lastNumber = windows[1]->windowNumber();
    // An untitled window asks before closing, as the clone slot shows; the flag is set for this
    // close alone.
    m_state.SkipSavePrompts = true;
    windows[1]->close();
    m_state.SkipSavePrompts = false;
    OpenImage(*m_windows, QString(), newWindow, 0, 0);
    // Numbers keep growing past a close, so a new untitled window never takes a closed one's
    // caption.
    QVERIFY(m_windows->loaded().last()->windowNumber() > lastNumber);
}

// Unchanged: close returns at once with no box, and the window is deleted later.
void ImageWindowTest::unchangedWindowClosesWithoutAQuestion()
{
    QPointer<frmImage> window = open(makeImage(QStringLiteral("a.png")));
    QVERIFY(window->close());
    QVERIFY(ks::CurrentMessageBox() == nullptr);
    QTRY_VERIFY(!window);
}

void ImageWindowTest::closePromptAnswers_data()
{
    // 0 Save, 1 Save As, 2 Don't Save, 3 Cancel, as the row names show. "written" is "FILE" for
    // the file the picture came from, empty when nothing is written, or a name in the temporary
    // directory.
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("fileGone");
    QTest::addColumn<QString>("chosen"); // what the save dialog answers
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QString>("written");
    QTest::addColumn<int>("dialogs");
    QTest::newRow("Save writes the file it came from")
        << 0 << false << QString() << true << QStringLiteral("FILE") << 0;
    // The file is removed before closing, so Save has to ask for a name; the dialog answers empty,
    // the save is cancelled and the window stays.
    QTest::newRow("Save of a file gone asks; cancelled keeps the window")
        << 0 << true << QString() << false << QString() << 1;
    QTest::newRow("Save As asks for a name")
        << 1 << false << QStringLiteral("as.png") << true << QStringLiteral("as.png") << 1;
    QTest::newRow("Save As cancelled keeps the window")
        << 1 << false << QString() << false << QString() << 1;
    QTest::newRow("Dont Save") << 2 << false << QString() << true << QString() << 0;
    QTest::newRow("Cancel") << 3 << false << QString() << false << QString() << 0;
}

void ImageWindowTest::closePromptAnswers()
{
    QFETCH(int, button);
    QFETCH(bool, fileGone);
    QFETCH(QString, chosen);
    QFETCH(bool, closes);
    QFETCH(QString, written);
    QFETCH(int, dialogs);

    const QString path = makeImage(QStringLiteral("changed.png"));
    QPointer<frmImage> window = open(path);
    window->setCaption(QStringLiteral("S_") + window->caption());
    if (fileGone)
        QVERIFY(QFile::remove(path));
    if (!chosen.isEmpty())
        m_chosen = m_dir.filePath(chosen);
    // saveFileName before the close, expected when nothing is written.
    const QString before = window->ImagX()->saveFileName();
    MessageAnswerer answerer;
    answerer.answer({button});
    // close returns only after the box has been answered, so its result is the answer's outcome.
    const bool closed = window->close();
    QCOMPARE(closed, closes);
    QCOMPARE(answerer.texts, QStringList{SavePromptText(path)});
    // Four buttons: the studio is not closing all.
    QCOMPARE(answerer.buttonCounts, QList<int>{4});
    QCOMPARE(m_dialogs, dialogs);
    // The window is deleted later: what it wrote can still be read.
    QVERIFY(window);
    // Traced: the Save row expects path, the Don't Save and Cancel rows expect before, the Save As
    // row expects as.png in the temporary directory.
    const QString expected = written == QLatin1String("FILE") ? path
                             : written.isEmpty()              ? before
                                                              : m_dir.filePath(written);
    QCOMPARE(window->ImagX()->saveFileName(), expected);
    // A window that closed goes on a later event loop turn; one that stayed must still be shown.
    if (closes)
        QTRY_VERIFY(!window);
    else
        QVERIFY(window && window->isVisible());
}

// Three changed windows closed as close-all closes them: one No All answer stops the remaining
// questions.
void ImageWindowTest::noAllClosesTheRestWithoutAsking()
{
    // Each open clears OpenInNewWindow, so it is set again every round.
    for (const char* name : {"1.png", "2.png", "3.png"}) {
        m_state.OpenInNewWindow = true;
        frmImage* window = open(makeImage(QString::fromLatin1(name)));
        window->setCaption(QStringLiteral("S_") + window->caption());
    }
    QCOMPARE(m_windows->loaded().size(), 3);

    // As the studio's close-all does it: every visible image window, with "No All" offered.
    m_host->closingAll = true;
    MessageAnswerer answerer;
    // 4 is No All, the fifth button, offered while closingAll is true.
    answerer.answer({4});
    for (frmImage* window : m_windows->loaded())
        window->close();
    m_host->closingAll = false;
    QCOMPARE(answerer.texts.size(), 1);
    QCOMPARE(answerer.buttonCounts, QList<int>{5});
    // No All leaves SkipSavePrompts set, which is why the other two closed without a box.
    QVERIFY(m_state.SkipSavePrompts);
    QTRY_VERIFY(m_windows->loaded().isEmpty());
    m_state.SkipSavePrompts = false; // close-all clears it when it ends

    // The next single close asks again.
    frmImage* window = open(makeImage(QStringLiteral("4.png")));
    // A fresh changed window; Cancel (3) keeps it, and its box has the usual four buttons.
    window->setCaption(QStringLiteral("S_") + window->caption());
    answerer.answer({3});
    QVERIFY(!window->close());
    QCOMPARE(answerer.texts.size(), 2);
    QCOMPARE(answerer.buttonCounts.last(), 4);
}

// cloneWindow copies the picture into a new untitled window, which becomes NewestImageWindow.
void ImageWindowTest::cloneCopiesThePictureIntoAnUntitledWindow()
{
    frmImage* original = open(makeImage(QStringLiteral("a.png")));
    original->cloneWindow();
    QCOMPARE(m_windows->loaded().size(), 2);
    auto* clone = qobject_cast<frmImage*>(m_state.NewestImageWindow.data());
    QVERIFY(clone && clone != original);
    QCOMPARE(clone->caption(), UntitledCaption(clone->windowNumber()));
    QCOMPARE(clone->ImagX()->picture(), original->ImagX()->picture());
    // After cloning the original has no memory handle and saveToMemory is false.
    QCOMPARE(original->ImagX()->memoryHandle(), qintptr(0));
    QVERIFY(!original->ImagX()->saveToMemory());
    // An untitled clone asks before it closes.
    MessageAnswerer answerer;
    // The clone is untitled, so closing asks; 2 closes it without saving.
    answerer.answer({2});
    QVERIFY(clone->close());
    QCOMPARE(answerer.texts.size(), 1);

    // Closed from a nested event, the original is deleted while the clone is being made.
    QPointer<frmImage> closing = original;
    // The queued close runs inside processEvents, but called from within an event its deletion
    // waits, so the pointer still holds; cloneWindow then lets events through, and the QTRY waits
    // for the original to go.
    QMetaObject::invokeMethod(original, &QWidget::close, Qt::QueuedConnection);
    QCoreApplication::processEvents();
    QVERIFY(closing);
    original->cloneWindow();
    QTRY_VERIFY(!closing);
}

// A pasted image replaces the picture, clears the tag and marks the window as a changed untitled
// one.
void ImageWindowTest::pasteMarksTheWindowChanged()
{
    frmImage* window = open(makeImage(QStringLiteral("a.png")));
    QApplication::clipboard()->setImage(fixtures::TwoTone(20, 10));
    window->pasteImage();
    QCOMPARE(window->ImagX()->imageSize(), QSize(20, 10));
    QVERIFY(window->tag().isEmpty());
    QCOMPARE(window->caption(), QStringLiteral("S_") + UntitledCaption(window->windowNumber()));
    // The window list carries the changed caption.
    QCOMPARE(m_windows->windowListCaptions(), QStringList{window->caption()});
    // Undo takes the paste back.
    QVERIFY(window->ImagX()->undo());
    // 64 x 40 is makeImage's default size, the picture before the paste.
    QCOMPARE(window->ImagX()->imageSize(), QSize(64, 40));

    // Nothing to paste: nothing changes.
    frmImage* other = open(makeImage(QStringLiteral("b.png")));
    // Text on the clipboard is no image: the caption keeps its plain form, unmarked.
    QApplication::clipboard()->setText(QStringLiteral("words"));
    other->pasteImage();
    QCOMPARE(other->caption(), QStringLiteral("b.png (0 of 0)"));
}

// With a tag the path goes to the clipboard; with an empty tag a message box says so instead.
void ImageWindowTest::copyPathOfAPastedImageSaysItIsNotAPath()
{
    frmImage* window = open(makeImage(QStringLiteral("a.png")));
    window->copyImagePath();
    QCOMPARE(QApplication::clipboard()->text(), makeImage(QStringLiteral("a.png")));

    window->setTag(QString());
    MessageAnswerer answerer;
    // 0 dismisses the box.
    answerer.answer({0});
    window->copyImagePath();
    QCOMPARE(answerer.texts, QStringList{QStringLiteral(" is not a vaild image path.")});
}

// A double click on the viewport toggles full screen, which moves the window into a frmFull
// surface and back.
void ImageWindowTest::fullScreenEnterAndLeave()
{
    frmImage* window = open(makeImage(QStringLiteral("a.png"), QSize(40, 30)));
    // The geometry is noted so leaving the view can be checked to restore it.
    window->setGeometry(100, 120, 500, 400);
    const QRect before = window->geometry();
    QTest::mouseDClick(window->ImagX()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(window->fullScreenShown());
    frmFull* full = m_windows->fullScreen();
    QVERIFY(full && full->isVisible());
    QCOMPARE(window->parentWidget(), static_cast<QWidget*>(full));
    QCOMPARE(window->size(), full->size());
    // A small image sits centred on the surface.
    const QRect image = window->ImagX()->geometry();
    // The 40 x 30 image is centred in the client within one pixel.
    QVERIFY(qAbs(image.center().x() -
                 window->findChild<QWidget*>(QStringLiteral("client"))->width() / 2) <= 1);
    // Keys on the surface reach the keyboard map.
    QTest::keyClick(full, Qt::Key_Right);
    // Keys sent to the surface reach the same keyboard map as the window's.
    QVERIFY(m_host->keys.contains(Qt::Key_Right));

    QTest::mouseDClick(window->ImagX()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!window->fullScreenShown());
    QVERIFY(window->isWindow());
    // Leaving puts the window back at its old place and size.
    QCOMPARE(window->geometry(), before);
    // The surface is deleted later, hence QTRY.
    QTRY_VERIFY(m_windows->fullScreen() == nullptr);

    // Choosing a window from the "&Windows" menu leaves the view first.
    m_state.OpenInNewWindow = true;
    frmImage* other = open(makeImage(QStringLiteral("b.png")));
    window->EnterFull();
    QVERIFY(window->fullScreenShown());
    window->Activate();
    // The item index is the other window's place in the window list.
    window->selectWindowItem(m_windows->windowListCaptions().indexOf(other->caption()));
    QVERIFY(!window->fullScreenShown());

    // The surface closed from outside gives the image back as a window.
    window->EnterFull();
    QVERIFY(window->fullScreenShown());
    // Closing the surface is refused, but it ends the view and gives the window back, shown.
    QVERIFY(!m_windows->fullScreen()->close());
    QVERIFY(!window->fullScreenShown());
    QVERIFY(window->isWindow());
    QVERIFY(window->isVisible());
    QTRY_VERIFY(m_windows->fullScreen() == nullptr);

    // Closing while full screen ends the view before the window goes.
    window->EnterFull();
    // Closing while full screen takes both the window and the surface.
    QPointer<frmImage> closing = window;
    QVERIFY(window->close());
    QTRY_VERIFY(!closing);
    QTRY_VERIFY(m_windows->fullScreen() == nullptr);
}

// A window made with StudioLoaded cleared and a QuickViewPath is a quick viewer: it offers "&Load
// Program" and hides "&Windows".
void ImageWindowTest::quickViewWindowEndsTheProcessAndLoadsTheStudio()
{
    m_state.StudioLoaded = false;
    m_state.QuickViewPath = makeImage(QStringLiteral("q.png"));
    frmImage* window = m_windows->create();
    window->OpenFile(m_state.QuickViewPath);
    window->show();
    QVERIFY(window->mnuLoadProgram()->menuAction()->isVisible());
    QVERIFY(!window->mnuWindows()->menuAction()->isVisible());

    // loadStudio starts the studio once, marks it requested and clears QuickViewPath, after which
    // the item hides.
    window->loadStudio();
    QCOMPARE(m_host->studioStarts, 1);
    QVERIFY(m_state.StudioRequested);
    QVERIFY(m_state.QuickViewPath.isEmpty());
    QVERIFY(!window->mnuLoadProgram()->menuAction()->isVisible());

    // A clone made in quick view ends the process when it closes, like the first window.
    m_state.QuickViewPath = makeImage(QStringLiteral("q.png"));
    // QuickViewPath is set again so the clone is made in quick view.
    m_state.StudioRequested = false;
    window->cloneWindow();
    auto* clone = qobject_cast<frmImage*>(m_state.NewestImageWindow.data());
    QVERIFY(clone && clone != window);
    // The clone is untitled and would ask; the flag lets it close at once.
    m_state.SkipSavePrompts = true;
    QVERIFY(clone->close());
    // Each quick-view window asks the host to end quick view as it closes: once for the clone,
    // once more for the first.
    QCOMPARE(m_host->quickViewEnds, 1);
    QVERIFY(window->close());
    QCOMPARE(m_host->quickViewEnds, 2);
}

// Two presses in one tick: the first reaches the host, the second is dropped; once the throttle is
// idle the next press passes.
void ImageWindowTest::keyThrottleTakesOneKeyPerTick()
{
    frmImage* window = open(makeImage(QStringLiteral("a.png")));
    QTest::keyPress(window, Qt::Key_Right);
    QTest::keyPress(window, Qt::Key_Left);
    QCOMPARE(m_host->keys, QList<int>{Qt::Key_Right});
    QTRY_VERIFY(!window->keyThrottleActive());
    QTest::keyPress(window, Qt::Key_Left);
    QCOMPARE(m_host->keys, (QList<int>{Qt::Key_Right, Qt::Key_Left}));
}

void ImageWindowTest::f2LoadsTheStudioOnlyFromAQuickViewer()
{
    // Real key clicks, so that the window's shortcuts take part. In a studio window the hidden
    // "&Load Program" must not own F2: the key goes to the keyboard map.
    frmImage* studioWindow = open(makeImage(QStringLiteral("a.png")));
    // Activation is awaited because the window's shortcuts act only while it is active.
    studioWindow->activateWindow();
    QTRY_VERIFY(studioWindow->isActiveWindow());
    QTest::keyClick(studioWindow, Qt::Key_F2);
    QCOMPARE(m_host->studioStarts, 0);
    QVERIFY(!m_state.StudioRequested);
    // F2 reached the keyboard map instead of starting the studio.
    QCOMPARE(m_host->keys, QList<int>{Qt::Key_F2});
    QTRY_VERIFY(!studioWindow->keyThrottleActive());
    // The editing menus are hidden until "&Editor Mode": so is merge's Ctrl+M.
    QAction* merge = studioWindow->actionFor(QStringLiteral("&Merge Images"));
    QVERIFY(merge && !merge->isEnabled());
    // Deleted directly so the quick viewer below is the only window.
    delete studioWindow;

    m_state.StudioLoaded = false;
    m_state.QuickViewPath = makeImage(QStringLiteral("q.png"));
    frmImage* viewer = m_windows->create();
    viewer->OpenFile(m_state.QuickViewPath);
    viewer->show();
    viewer->activateWindow();
    QTRY_VERIFY(viewer->isActiveWindow());
    QTest::keyClick(viewer, Qt::Key_F2);
    QCOMPARE(m_host->studioStarts, 1);
    QVERIFY(m_state.StudioRequested);
    QTRY_VERIFY(!viewer->keyThrottleActive());
    // A second F2 in the same viewer does not start the studio again.
    QTest::keyClick(viewer, Qt::Key_F2);
    QCOMPARE(m_host->studioStarts, 1);
}

// The 300 x 200 image is shown at its own size in the 600 x 500 window, so a drag of 50 x 40 shown
// pixels makes a band of 50 x 40 image pixels.
void ImageWindowTest::mouseBandStartsDragsAndIsRemovedByTheRightButton()
{
    frmImage* window = open(makeImage(QStringLiteral("band.png"), QSize(300, 200)));
    window->resize(600, 500);
    window->layoutNow();
    QWidget* surface = window->ImagX()->viewport();
    // The Selection menu shows only while a band exists.
    QVERIFY(!window->mnuSelection()->menuAction()->isVisible());
    QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(surface, QPoint(60, 50));
    QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(60, 50));
    QVERIFY(window->ImagX()->hasBand());
    QCOMPARE(window->ImagX()->bandRect().size(), QSize(50, 40));
    QVERIFY(window->mnuSelection()->menuAction()->isVisible());
    // Moving without a button held after the release drags nothing.
    QTest::mouseMove(surface, QPoint(100, 100));
    QCOMPARE(window->ImagX()->bandRect().size(), QSize(50, 40));

    // A right press removes the band and hides the menu again.
    QTest::mousePress(surface, Qt::RightButton, {}, QPoint(30, 30));
    QVERIFY(!window->ImagX()->hasBand());
    QVERIFY(!window->mnuSelection()->menuAction()->isVisible());
}

// A flat colour stored in a wide-gamut space: with True Colours on, the centre shows its sRGB
// conversion; off, the stored value.
void ImageWindowTest::trueColoursSwitchIsShownAndKept()
{
    // One flat colour stored in a wide-gamut space: on an sRGB display it shows otherwise.
    QImage wide(48, 48, QImage::Format_RGB32);
    wide.fill(qRgb(60, 170, 80));
    wide.setColorSpace(QColorSpace(QColorSpace::AdobeRgb));
    const QString path = m_dir.filePath(QStringLiteral("wide.png"));
    QVERIFY(wide.save(path));
    frmImage* window = open(path);
    window->resize(400, 300);
    window->layoutNow();
    // Grabs the control as drawn and reads its centre pixel.
    const auto shownCentre = [window] {
        const QImage shown = window->ImagX()->grab().toImage();
        return shown.pixel(shown.rect().center());
    };
    // The expected value comes from Qt's own conversion, not written in, and has to differ from
    // the stored one for the test to mean anything.
    const QRgb converted = wide.convertedToColorSpace(QColorSpace::SRgb).pixel(0, 0);
    QVERIFY(converted != qRgb(60, 170, 80));
    QCOMPARE(shownCentre(), converted);

    QAction* trueColours = window->actionFor(QStringLiteral("&True Colours"));
    QVERIFY(trueColours);
    QMenu* view = qobject_cast<QMenu*>(trueColours->parent());
    QVERIFY(view);
    // Emitting aboutToShow lets the menu sync its check marks, as opening it would.
    Q_EMIT view->aboutToShow();
    QVERIFY(trueColours->isChecked());
    trueColours->trigger();
    QTRY_COMPARE(shownCentre(), qRgb(60, 170, 80));
    // The switch is written to the settings store.
    QCOMPARE(ks::SettingsGet(QStringLiteral("Pixmoor"), QStringLiteral("SettingsView"),
                             QStringLiteral("TrueColours")),
             QStringLiteral("False"));
    // The picture itself never changed.
    QCOMPARE(window->ImagX()->picture().pixel(0, 0), qRgb(60, 170, 80));

    // Triggering again brings the converted colours back, with display colour management on.
    trueColours->trigger();
    QTRY_COMPARE(shownCentre(), converted);
    QVERIFY(ks::platform::DisplayColourManagement());
}

// Size to Image shrinks the window round a small image down to a minimum width; Aspect Ratio
// centres it at its own size; Scroll Bars makes the control fill the client area.
void ImageWindowTest::sizeToImageWrapsASmallImage()
{
    frmImage* window = open(makeImage(QStringLiteral("tiny.png"), QSize(20, 12)));
    window->resize(700, 500);
    window->setViewMode(QStringLiteral("sizetoimage"));
    QCOMPARE(m_state.ViewMode, QStringLiteral("sizetoimage"));
    QCOMPARE(window->ImagX()->fitMode(), int(ImagingControl::ActualSize));
    QVERIFY(window->width() < 700);
    QCOMPARE(window->size(),
             window->minimumSize().expandedTo(window->size()).boundedTo(window->size()));
    // kImageMinWidthTwips is in twips: the width in pixels times twipsPerPixel must reach it, less
    // one pixel's worth for rounding.
    const double twips = ImagingControl::twipsPerPixel();
    QVERIFY(window->width() * twips >= kImageMinWidthTwips - twips);
    QCOMPARE(window->ImagX()->geometry().topLeft(), QPoint(0, 0));

    window->setViewMode(QStringLiteral("aspectratio"));
    window->resize(700, 500);
    window->layoutNow();
    const QRect control = window->ImagX()->geometry();
    QCOMPARE(control.size(), QSize(20, 12));
    // Centred: 20 pixels wide in a 700-pixel window starts well past 100.
    QVERIFY(control.left() > 100);

    // "Scroll &Bars" keeps the control filling the client area at the next layout.
    window->setViewMode(QStringLiteral("scrollbars"));
    QCOMPARE(window->ImagX()->scrollBars(), int(ImagingControl::ScrollBarsBoth));
    window->resize(640, 480);
    window->layoutNow();
    QCOMPARE(window->ImagX()->size(),
             window->findChild<QWidget*>(QStringLiteral("client"))->size());

    // The mode word is shared: a new window takes it.
    m_state.OpenInNewWindow = true;
    // ViewMode lives in the shared state, so a window opened later takes "scrollbars" too.
    frmImage* other = open(makeImage(QStringLiteral("other.png")));
    QCOMPARE(other->ImagX()->scrollBars(), int(ImagingControl::ScrollBarsBoth));
    m_state.ViewMode.clear();
}

// A maximised window in Size to Image, closed through a queued call while it lays itself out.
void ImageWindowTest::windowClosedWhileLayingOutMaximised()
{
    frmImage* window = open(makeImage(QStringLiteral("tiny.png"), QSize(20, 12)));
    m_state.OpenInNewWindow = true;
    frmImage* other = open(makeImage(QStringLiteral("b.png")));
    QVERIFY(window != other);
    window->setViewMode(QStringLiteral("sizetoimage"));
    window->showMaximized();
    QTRY_VERIFY(window->isMaximized());

    // Closed from a nested event, the window is deleted at the next events let through:
    // here the ones the maximised layout lets through.
    QPointer<frmImage> closing = window;
    // The close runs inside processEvents but its deletion waits; layoutNow lets events through,
    // so the window goes during its own layout.
    QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
    QCoreApplication::processEvents();
    QVERIFY(closing);
    window->layoutNow();
    QTRY_VERIFY(!closing);

    // The other windows still lay out.
    other->setViewMode(QStringLiteral("sizetoimage"));
    // The other window still shrinks to its image after the first is gone.
    other->resize(900, 700);
    other->layoutNow();
    QVERIFY(other->width() < 900);
}

// The Windows menu shows in the active window once a second window exists; its items are the
// default toggle, each window's caption and Close All.
void ImageWindowTest::windowsMenuListsTheOtherWindows()
{
    frmImage* first = open(makeImage(QStringLiteral("a.png")));
    first->Activate();
    QVERIFY(!first->mnuWindows()->menuAction()->isVisible());
    m_state.OpenInNewWindow = true;
    frmImage* second = open(makeImage(QStringLiteral("b.png")));
    first->Activate();
    QVERIFY(first->mnuWindows()->menuAction()->isVisible());
    QStringList items;
    for (QAction* action : first->mnuWindows()->actions()) {
        if (!action->isSeparator())
            items << action->text();
    }
    QCOMPARE(items, (QStringList{QStringLiteral("Use as Defualt"), first->caption(),
                                 second->caption(), QStringLiteral("&Close All")}));
    // Deactivate hides it again.
    first->Deactivate();
    QVERIFY(!first->mnuWindows()->menuAction()->isVisible());
}

// A file that cannot be decoded still gets its caption with position; the control shows a message
// naming the path.
void ImageWindowTest::unreadableFileStillGetsItsCaption()
{
    const QString path = m_dir.filePath(QStringLiteral("broken.jpg"));
    QVERIFY(fixtures::WriteBytes(path, "not a picture"));
    frmImage* window = open(path, 2, 5);
    QCOMPARE(window->caption(), QStringLiteral("broken.jpg (2 of 5)"));
    QVERIFY(!window->ImagX()->hasImage());
    QVERIFY(window->ImagX()->message().contains(path));
    // The message is shown inside the window.
    QVERIFY(window->ImagX()->width() > 100);
}

void ImageWindowTest::iKeyShowsTheCameraInformation()
{
    const QString path = m_dir.filePath(QStringLiteral("camera.jpg"));
    QVERIFY(fixtures::WriteCameraJpeg(path));
    frmImage* window = open(path);
    QVERIFY(window);
    QVERIFY(window->actionFor(QStringLiteral("Image &Information...\tI")));
    QTest::keyClick(window, Qt::Key_I);
    QCOMPARE(m_host->keys.last(), int(Qt::Key_I)); // the keyboard map still sees it
    frmImageInfo* info = nullptr;
    QTRY_VERIFY((info = window->findChild<frmImageInfo*>()) && info->isVisible());
    // Reads a label by object name; a missing label gives a text no compare can match.
    auto text = [info](const char* name) {
        const auto* label = info->findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("(missing)");
    };
    QCOMPARE(text("file"), QStringLiteral("camera.jpg"));
    // The dimensions are those of the picture shown upright.
    QCOMPARE(text("dimensions"), QStringLiteral("40 \u00d7 64 pixels")); // shown upright
    QCOMPARE(text("format"), QStringLiteral("JPEG"));
    QCOMPARE(text("camera"), QStringLiteral("TestCam Model 9"));
    QCOMPARE(text("dateTaken"), QStringLiteral("2024-05-06 07:08:09"));
    QVERIFY(!info->findChild<QLabel*>(QStringLiteral("gps"))); // a latitude alone is no position
    // The panel does not take the keys: a word typed on ("exit" holds an "i") still reaches
    // the keyboard map through the window.
    QVERIFY(!QApplication::activeModalWidget());
    // The panel must not take focus, so keys keep going to the image window.
    QTRY_VERIFY(!info->isActiveWindow());
    // (The window lets one key through per tick of its throttle: press until one passes.)
    QTRY_VERIFY([&] {
        // Each pass clicks T again until one press gets past the throttle.
        QTest::keyClick(window, Qt::Key_T);
        return m_host->keys.last() == int(Qt::Key_T);
    }());
    // The repeated keys open no second panel.
    QCOMPARE(window->findChildren<frmImageInfo*>().size(), 1);
    // Esc on the panel closes it.
    QTest::keyClick(info, Qt::Key_Escape);
    QTRY_VERIFY(!window->findChild<frmImageInfo*>());
}

// Zoom keys over a 300 x 200 image fitted at its own size. The rows step through 150, 100, 67 and
// 200 percent; =, 1 and Ctrl+0 give 100%, plain 0 and Ctrl+9 go back to the view mode, and plain 9
// changes nothing.
void ImageWindowTest::zoomKeysStepAndTheTitleShowsThePercent()
{
    frmImage* window = open(makeImage(QStringLiteral("zoom.png"), QSize(300, 200)));
    window->resize(600, 500);
    window->layoutNow();
    QWidget* client = window->findChild<QWidget*>(QStringLiteral("client"));
    QCOMPARE(window->ImagX()->size(), QSize(300, 200)); // fitted, never enlarged
    struct Press {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* suffix; // of the title; empty: the view mode again
    };
    const Press presses[] = {
        {Qt::Key_Plus, Qt::NoModifier, " (150%)"},
        {Qt::Key_Minus, Qt::NoModifier, " (100%)"},
        {Qt::Key_Minus, Qt::NoModifier, " (67%)"},
        {Qt::Key_Equal, Qt::NoModifier, " (100%)"},
        {Qt::Key_Plus, Qt::ShiftModifier, " (150%)"}, // as typed on most keyboards
        {Qt::Key_Plus, Qt::KeypadModifier, " (200%)"},
        {Qt::Key_Minus, Qt::KeypadModifier, " (150%)"},
        {Qt::Key_1, Qt::NoModifier, " (100%)"},
        {Qt::Key_Plus, Qt::ControlModifier, " (150%)"},
        {Qt::Key_0, Qt::ControlModifier, " (100%)"},
        {Qt::Key_0, Qt::NoModifier, ""},
        {Qt::Key_Minus, Qt::NoModifier, " (67%)"},
        {Qt::Key_9, Qt::ControlModifier, ""},
        {Qt::Key_9, Qt::NoModifier, ""}, // only Ctrl+9 is a zoom key
    };
    // The words before any zoom; only the window title gains the percent.
    const QString words = window->caption(); // the name and the " (0 of 0)" of no list
    QVERIFY(words.startsWith(QStringLiteral("zoom.png")));
    for (const Press& press : presses) {
        QTest::keyClick(window, Qt::Key(press.key), press.modifiers);
        const QString suffix = QString::fromLatin1(press.suffix);
        QCOMPARE(window->windowTitle(), words + suffix);
        // The studio's caption keeps its words; the window list goes by it.
        QCOMPARE(window->caption(), words);
        // Zoomed, the control fills the client area; back in the view mode it is 300 x 200 again.
        QCOMPARE(window->ImagX()->userZoomed(), !suffix.isEmpty());
        QCOMPARE(window->ImagX()->size(), suffix.isEmpty() ? QSize(300, 200) : client->size());
        // The key still reaches the keyboard map (after a modifier's own press the throttle
        // may take it, as before).
        if (!(press.modifiers & (Qt::ShiftModifier | Qt::ControlModifier)))
            QCOMPARE(m_host->keys.last(), press.key);
        // Each press waits for the throttle so the next one is taken.
        QTRY_VERIFY(!window->keyThrottleActive());
    }
    // The window list still uses the caption without the percent.
    QCOMPARE(m_windows->windowListCaptions(), QStringList{words});
}

// Each view mode item with the fit mode and scroll bars it has to set.
void ImageWindowTest::viewModeMenuLeavesTheZoom_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<int>("fitMode");
    QTest::addColumn<int>("scrollBars");
    QTest::newRow("aspect ratio") << QStringLiteral("&Aspect Ratio")
                                  << int(ImagingControl::FitAspectRatio) << 0;
    QTest::newRow("scroll bars") << QStringLiteral("Scroll &Bars")
                                 << int(ImagingControl::FitAspectRatio)
                                 << int(ImagingControl::ScrollBarsBoth);
    QTest::newRow("crop") << QStringLiteral("&Crop Image") << int(ImagingControl::Crop) << 0;
    QTest::newRow("size to image")
        << QStringLiteral("Size to &Image") << int(ImagingControl::ActualSize) << 0;
}

// A zoomed window given a view mode drops the zoom, restores the title and shows the picture at
// 300 x 200 again.
void ImageWindowTest::viewModeMenuLeavesTheZoom()
{
    QFETCH(QString, item);
    QFETCH(int, fitMode);
    QFETCH(int, scrollBars);
    frmImage* window = open(makeImage(QStringLiteral("mode.png"), QSize(300, 200)));
    window->resize(600, 500);
    window->layoutNow();
    const QString words = window->caption();
    QTest::keyClick(window, Qt::Key_Plus);
    QVERIFY(window->ImagX()->userZoomed());
    QAction* action = window->actionFor(item);
    QVERIFY(action);
    action->trigger();
    QVERIFY(!window->ImagX()->userZoomed());
    QCOMPARE(window->windowTitle(), words);
    QCOMPARE(window->ImagX()->fitMode(), fitMode);
    QCOMPARE(window->ImagX()->scrollBars(), scrollBars);
    QCOMPARE(window->ImagX()->displayedSize(), QSize(300, 200));
    // The wheel zooms again from the mode's picture.
    QWidget* surface = window->ImagX()->viewport();
    const QPoint pointer(surface->width() / 2, surface->height() / 2);
    // One wheel notch up is 120 eighths of a degree and zooms one step, from the mode's 100% to
    // 150%.
    QWheelEvent wheel(pointer, surface->mapToGlobal(pointer), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(surface, &wheel);
    QCOMPARE(window->windowTitle(), words + QStringLiteral(" (150%)"));
}

// A left drag pans when zoomed; with Shift it draws a band instead.
void ImageWindowTest::dragWhileZoomedPansAndShiftDrawsTheBand()
{
    frmImage* window = open(makeImage(QStringLiteral("pan.png"), QSize(300, 200)));
    window->resize(600, 500);
    window->layoutNow();
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(window, Qt::Key_Plus);
    ImagingControl* control = window->ImagX();
    // Three Plus presses go 100 to 150 to 200 to 300%, so the image is shown at 900 x 600 and
    // panning has room both ways.
    QCOMPARE(control->zoom(), 3.0); // 900 x 600, larger than the window both ways
    QWidget* surface = control->viewport();
    const QRectF before = control->visibleImageRect();
    QTest::mousePress(surface, Qt::LeftButton, {}, QPoint(300, 200));
    QTest::mouseMove(surface, QPoint(240, 170));
    QTest::mouseRelease(surface, Qt::LeftButton, {}, QPoint(240, 170));
    // The pointer moved 60 left and 30 up; at zoom 3 that is 20 x 10 image pixels, and the visible
    // rect moves right and down by as much.
    QCOMPARE(control->visibleImageRect().topLeft(), before.topLeft() + QPointF(20, 10));
    QVERIFY(!control->hasBand());
    QVERIFY(!window->mnuSelection()->menuAction()->isVisible());

    // Shift and the left button draw the band, in image pixels.
    QTest::mousePress(surface, Qt::LeftButton, Qt::ShiftModifier, QPoint(30, 30));
    // The band runs from (30,30) to (90,60) on screen.
    QTest::mouseMove(surface, QPoint(90, 60));
    QTest::mouseRelease(surface, Qt::LeftButton, Qt::ShiftModifier, QPoint(90, 60));
    QVERIFY(control->hasBand());
    // 60 x 30 shown pixels are 20 x 10 image pixels, and the ones the edges cut into.
    const QSize band = control->bandRect().size();
    // 60 x 30 shown pixels at zoom 3 are 20 x 10 image pixels; an edge cutting into a pixel may
    // add one each way.
    QVERIFY2(band.width() - 20 <= 1 && band.width() >= 20 && band.height() - 10 <= 1 &&
                 band.height() >= 10,
             qPrintable(QStringLiteral("%1 x %2").arg(band.width()).arg(band.height())));
    QVERIFY(window->mnuSelection()->menuAction()->isVisible());
    QTest::mousePress(surface, Qt::RightButton, {}, QPoint(30, 30));
    QVERIFY(!control->hasBand());
}

// In full screen a zoom shows its percent as a note that clears itself; leaving full screen clears
// it at once.
void ImageWindowTest::fullScreenShowsTheZoomBriefly()
{
    frmImage* window = open(makeImage(QStringLiteral("full.png"), QSize(300, 200)));
    window->EnterFull();
    QVERIFY(window->fullScreenShown());
    QPointer<frmFull> full = m_windows->fullScreen();
    // Keys on the surface itself zoom too, and still reach the keyboard map.
    QTest::keyClick(full, Qt::Key_Plus);
    QVERIFY(window->ImagX()->userZoomed());
    QCOMPARE(window->ImagX()->zoomNote(), QStringLiteral("150%"));
    QCOMPARE(m_host->keys, QList<int>{Qt::Key_Plus});
    // The note goes after a delay; the long timeout allows for slow machines.
    QTRY_COMPARE_WITH_TIMEOUT(window->ImagX()->zoomNote(), QString(), 20000);
    // The wheel beside the picture zooms about the pointer as well.
    QWidget* client = window->findChild<QWidget*>(QStringLiteral("client"));
    // 0 returns to the view mode, leaving room round the picture for the wheel.
    QTest::keyClick(window, Qt::Key_0);
    QVERIFY(!window->ImagX()->userZoomed());
    QVERIFY(window->ImagX()->width() < client->width());
    const QPoint beside(5, 5);
    QWheelEvent wheel(beside, client->mapToGlobal(beside), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Sent to the client, beside the picture, not to the control.
    QApplication::sendEvent(client, &wheel);
    QVERIFY(window->ImagX()->userZoomed());
    QCOMPARE(window->ImagX()->zoomNote(), QStringLiteral("150%"));
    window->ExitFull();
    QCOMPARE(window->ImagX()->zoomNote(), QString());
    QTRY_VERIFY(!full); // gone before the host it reports to
}

// Ctrl+O opens a real file dialog, answered by AnswerFileDialog, which records the folder and
// filters it was shown with.
void ImageWindowTest::ctrlOOpensTheChosenFilesFromTheLastFolder()
{
    // The last-folder setting is cleared so the dialog starts from the first-time folder.
    ks::SettingsWrite(ks::app::kPixmoor, keys::kOpenFolder, QString());
    frmImage* window = open(makeImage(QStringLiteral("a.png")));
    const QString b = makeImage(QStringLiteral("open-b.png"), QSize(30, 20));
    makeImage(QStringLiteral("open-c.png"));
    makeImage(QStringLiteral("open-d.png"));
    // The shortcut works in the active window.
    const auto ctrlO = [window] {
        window->activateWindow();
        QTRY_VERIFY(window->isActiveWindow());
        QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
    };

    // The first time the dialog shows the pictures folder (home when there is none).
    auto seen = testing::AnswerFileDialog(b);
    ctrlO();
    // A native dialog can be slow to appear, hence 60 s.
    QTRY_VERIFY_WITH_TIMEOUT(seen->answered, 60000);
    QVERIFY2(seen->problem.isEmpty(), qPrintable(seen->problem));
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // The pictures folder when it exists, else home.
    QCOMPARE(seen->folder, QFileInfo(pictures).isDir() ? pictures : QDir::homePath());
    QVERIFY2(seen->selectedFilter.startsWith(QLatin1String("All Support Formats")),
             qPrintable(seen->selectedFilter));
    QVERIFY(seen->filters.constLast().startsWith(QLatin1String("All Files")));
    // The routing puts it in the receiving window, and the folder is remembered.
    QTRY_COMPARE(window->tag(), b);
    QCOMPARE(window->ImagX()->imageSize(), QSize(30, 20));
    QCOMPARE(m_windows->loaded().size(), 1);
    // The chosen file's folder is saved for the next dialog.
    QCOMPARE(ks::SettingsRead(ks::app::kPixmoor, keys::kOpenFolder), m_dir.path());

    // Next time it opens there; two files: the first replaces the picture, the second gets
    // a window of its own.
    seen = testing::AnswerFileDialog(QStringLiteral("\"open-c.png\" \"open-d.png\""));
    // Two quoted names: the first goes into the receiving window, the second into a new one.
    ctrlO();
    QTRY_VERIFY_WITH_TIMEOUT(seen->answered, 60000);
    QVERIFY2(seen->problem.isEmpty(), qPrintable(seen->problem));
    QCOMPARE(seen->folder, m_dir.path());
    QTRY_COMPARE(m_windows->loaded().size(), 2);
    QCOMPARE(window->tag(), m_dir.filePath(QStringLiteral("open-c.png")));
    QCOMPARE(m_windows->loaded().constLast()->tag(), m_dir.filePath(QStringLiteral("open-d.png")));

    // Cancelled, nothing opens.
    seen = testing::AnswerFileDialog(QString());
    // An empty answer cancels.
    ctrlO();
    QTRY_VERIFY_WITH_TIMEOUT(seen->answered, 60000);
    QVERIFY2(seen->problem.isEmpty(), qPrintable(seen->problem));
    QCOMPARE(m_windows->loaded().size(), 2);
    QCOMPARE(window->tag(), m_dir.filePath(QStringLiteral("open-c.png")));
}

// Only local files that exist and hold images are accepted; in a mixed drop, the images open
// through the routing.
void ImageWindowTest::droppedImagesOpenAndAChangedPictureStays()
{
    frmImage* window = open(makeImage(QStringLiteral("a.png")));
    const QString b = makeImage(QStringLiteral("b.png"));
    const QString c = makeImage(QStringLiteral("c.png"));
    const QString notes = m_dir.filePath(QStringLiteral("notes.txt"));
    {
        QFile file(notes);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    // Files other than images are refused; so are addresses that are not local files.
    QVERIFY(!dropUrls(window, fileUrls({notes})));
    QVERIFY(!dropUrls(window, {QUrl(QStringLiteral("https://example.org/x.png"))}));
    // A file that is not there is refused too.
    QVERIFY(!dropUrls(window, fileUrls({m_dir.filePath(QStringLiteral("gone.png"))})));

    // An image among them opens through the routing, in the receiving window.
    QVERIFY(dropUrls(window, fileUrls({notes, b})));
    // notes.txt in the same drop is passed over; b.png loads into the receiving window.
    QTRY_COMPARE(window->tag(), b);
    QCOMPARE(m_windows->loaded().size(), 1);

    // A changed picture the routing would replace stays: the dropped file gets a new window.
    window->setCaption(QLatin1String(kChangedMark) + window->caption());
    // kChangedMark marks the picture changed; activation keeps it receiving, yet the drop goes to
    // a new window and b.png stays.
    window->Activate();
    QCOMPARE(m_state.DefaultImageCaption, window->caption());
    QVERIFY(dropUrls(window, fileUrls({c})));
    QTRY_COMPARE(m_windows->loaded().size(), 2);
    QCOMPARE(window->tag(), b);
    QVERIFY(window->caption().startsWith(QLatin1String(kChangedMark)));
    QCOMPARE(m_windows->loaded().constLast()->tag(), c);
}

// A quick viewer takes a dropped image in place, and quick view does not end.
void ImageWindowTest::dropOnAQuickViewerShowsTheFile()
{
    m_state.StudioLoaded = false;
    m_state.QuickViewPath = makeImage(QStringLiteral("q.png"));
    frmImage* window = m_windows->create();
    window->OpenFile(m_state.QuickViewPath);
    window->show();
    const QString b = makeImage(QStringLiteral("b.png"), QSize(30, 20));
    QVERIFY(dropUrls(window, fileUrls({b})));
    QTRY_COMPARE(window->tag(), b);
    QCOMPARE(window->caption(), QStringLiteral("b.png (0 of 0)"));
    QCOMPARE(m_windows->loaded().size(), 1);
    QCOMPARE(m_host->quickViewEnds, 0);
}

// Esc in plain full screen goes to the keyboard map and keeps the view; in the slide show's full
// screen it stops the show, leaves the view and is not passed on.
void ImageWindowTest::escEndsAFullScreenSlideShowOnly()
{
    frmImage* window = open(makeImage(QStringLiteral("a.png")));
    // Plain full screen: Esc is the studio's key as ever.
    window->EnterFull();
    QVERIFY(window->fullScreenShown());
    QTest::keyClick(window, Qt::Key_Escape);
    QCOMPARE(m_host->keys, QList<int>{Qt::Key_Escape});
    QVERIFY(window->fullScreenShown());
    const QPointer<frmFull> plain = m_windows->fullScreen();
    window->ExitFull();
    QTRY_VERIFY(!plain);
    QTRY_VERIFY(!window->keyThrottleActive());

    // The slide show's full screen: Esc ends the show and the view, and goes no further, on
    // the picture and on the black surface around it.
    for (const bool onSurface : {false, true}) {
        window->EnterSlideShowFull();
        QVERIFY(window->fullScreenShown());
        QVERIFY(window->slideShowFull());
        const QPointer<frmFull> full = m_windows->fullScreen();
        QWidget* target = onSurface ? static_cast<QWidget*>(full.data()) : window;
        QTest::keyClick(target, Qt::Key_Escape);
        // slideShowStops counts across rounds: 1 after the first, 2 after the second.
        QCOMPARE(m_host->slideShowStops, onSurface ? 2 : 1);
        QVERIFY(!window->fullScreenShown());
        QVERIFY(!window->slideShowFull());
        // Still only the first Escape, from plain full screen.
        QCOMPARE(m_host->keys, QList<int>{Qt::Key_Escape});
        // Waiting for the surface to go keeps two surfaces from existing at once in the next
        // round.
        QTRY_VERIFY(!full); // gone before the next round makes another
    }
    // Left by a double click, the show ends as well, instead of coming back full screen.
    window->EnterSlideShowFull();
    const QPointer<frmFull> last = m_windows->fullScreen();
    // Leaving by double click stops the show too: the third stop.
    QTest::mouseDClick(window->ImagX()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(!window->fullScreenShown());
    QCOMPARE(m_host->slideShowStops, 3);
    QTRY_VERIFY(!last);
}

// An animated GIF of red, green and blue frames in a quick viewer; skipped where the fixture
// cannot be written.
void ImageWindowTest::quickViewerPlaysAnAnimationUntilItSteps()
{
    QDir(m_dir.path()).mkpath(QStringLiteral("anim"));
    const QString folder = m_dir.filePath(QStringLiteral("anim"));
    const QString animation = QDir(folder).filePath(QStringLiteral("a.gif"));
    if (!fixtures::WriteAnimation(animation, {Qt::red, Qt::green, Qt::blue}))
        QSKIP("ImageMagick's convert is not installed");
    // b.png sorts after a.gif, so Right goes to it.
    QVERIFY(fixtures::TwoTone().save(QDir(folder).filePath(QStringLiteral("b.png"))));
    m_state.StudioLoaded = false;
    m_state.QuickViewPath = animation;
    frmImage* window = m_windows->create();
    window->OpenFile(animation);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    ImagingControl* control = window->ImagX();
    QVERIFY(control->animating());
    // At least three frames shown means the animation went round.
    QTRY_VERIFY_WITH_TIMEOUT(control->animationFramesShown() >= 3, 20000);
    // picture() still gives the first frame, red, while the frames play.
    QCOMPARE(control->picture().pixelColor(0, 0), QColor(Qt::red));

    // Full screen moves the window onto the surface; the animation goes on there.
    window->EnterFull();
    QVERIFY(window->fullScreenShown());
    const qint64 before = control->animationFramesShown();
    // More than one new frame after moving onto the surface.
    QTRY_VERIFY_WITH_TIMEOUT(control->animationFramesShown() > before + 1, 20000);
    window->ExitFull();
    QTRY_VERIFY(m_windows->fullScreen() == nullptr);

    // The next picture of the folder replaces it.
    QTRY_VERIFY(!window->keyThrottleActive());
    QTest::keyClick(window, Qt::Key_Right);
    QTRY_VERIFY(window->caption().startsWith(QStringLiteral("b.png")));
    // The still picture stops the animation; Left back to a.gif starts it again.
    QVERIFY(!control->animating());
    QTRY_VERIFY(!window->keyThrottleActive());
    QTest::keyClick(window, Qt::Key_Left);
    QTRY_VERIFY(window->caption().startsWith(QStringLiteral("a.gif")));
    QVERIFY(control->animating());
}

QTEST_MAIN(ImageWindowTest)
#include "image_window_test.moc"

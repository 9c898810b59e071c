// Stepping through a picture's folder from an image window with the keys a user presses:
// natural order, wrap-around, Home/End, files that are no pictures skipped, a folder that
// changes, the save question of a changed picture, and the quick viewer's neighbours decoded
// ahead. Real windows, real files, the real message box.

#include "imaging_fixtures.h"
#include "platform/image/prefetch.h"
#include "platform/image/readable_formats.h"
#include "studio/common/open_windows.h"
#include "studio/imaging/folder_step_rules.h"
#include "studio/imaging/frm_image.h"
#include "studio/imaging/image_open.h"
#include "studio/imaging/image_window_host.h"
#include "studio/imaging/image_window_rules.h"
#include "studio/imaging/image_window_set.h"
#include "suite/flat_button.h"
#include "suite/message_box.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace pixmoor;

namespace {

// Host that only records the keys the window forwards through keyCommand, in arrival order, so a
// test can check that stepping still passed every key to the keyboard map.
class KeyHost : public ImageWindowHost {
public:
    QList<int> keys;
    void keyCommand(int qtKey, Qt::KeyboardModifiers) override { keys << qtKey; }
};

// Presses button `index` of the next message box and records its text.
struct MessageAnswerer {
    // Message text of each box answered; one press answers at most one box, so this holds no entry
    // or one.
    QStringList texts;
    // Index into the box's cmd() buttons, -1 until press sets it. In this file 3 keeps the changed
    // picture and 2 leaves it unsaved, as the asserts after each press show.
    int answer = -1;

    // Has to be called before the key that raises the box: the timer is armed first and finds the
    // box on a later tick, once it is visible.
    void press(int index)
    {
        answer = index;
        poll();
    }
    void poll()
    {
        // A tick that finds no visible box arms another one 20 ms on, so polling goes on until a
        // box appears; after answering it arms no more.
        QTimer::singleShot(20, [this] {
            ks::frmMsgBox* box = ks::CurrentMessageBox();
            if (!box || !box->isVisible()) {
                poll();
                return;
            }
            // Read before the click, since the click dismisses the box.
            texts << box->lblMsg()->text();
            // Emits the button's Click as a user press would; the index has to name one of the
            // box's buttons.
            Q_EMIT box->cmd().at(answer)->Click();
        });
    }
};

} // namespace

// Every slot starts from the objects init builds and ends in cleanup, so no window, flag or folder
// listing carries over from one test to the next.
class ImageStepTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        ks::SetDialogOwner(nullptr);
        // A fresh state drops flags left by the previous slot, such as the SkipSavePrompts that
        // cleanup sets.
        m_state = StudioState();
        // With StudioLoaded set the windows act as studio windows; the quick viewer test clears it
        // before making its window.
        m_state.StudioLoaded = true;
        m_host = std::make_unique<KeyHost>();
        m_openWindows = std::make_unique<OpenWindows>();
        // The set is handed the state, the host and the window list, so those are made first;
        // cleanup releases them in the reverse order.
        m_windows = std::make_unique<ImageWindowSet>(m_state, *m_host, *m_openWindows);
    }
    void cleanup()
    {
        // Set before the deletes so a window whose caption carries the changed mark goes without
        // raising a question nothing would answer.
        m_state.SkipSavePrompts = true;
        for (frmImage* window : m_windows->loaded())
            delete window;
        m_windows.reset();
        m_openWindows.reset();
        m_host.reset();
    }

    // Each row is a run of keys and the caption expected after each, starting from img2.png. The
    // order is natural and ignores case, so img2 < IMG3 < img10: Right from img2 (1 of 3) gives
    // IMG3 (2 of 3), then img10 (3 of 3), then wraps to img2 (1 of 3).
    void keysStep_data()
    {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QStringList>("captions"); // after each key
        // w.webp sorts after img10 and takes position 4 only where the decoders read WebP;
        // makeFolder writes it under the same check, so the count matches the folder.
        const bool webp = ks::platform::DecodersRead(QStringLiteral("webp"));
        // img2, IMG3, img10 (and w.webp where it is read); notes.txt is no picture.
        const int count = webp ? 4 : 3;
        const auto at = [count](const char* name, int position) {
            return QStringLiteral("%1 (%2 of %3)")
                .arg(QLatin1String(name))
                .arg(position)
                .arg(count);
        };
        // The forward run ends on img2.png because Next from the last picture wraps to position 1.
        QStringList forward{at("IMG3.png", 2), at("img10.png", 3)};
        if (webp)
            forward << at("w.webp", 4);
        forward << at("img2.png", 1);
        QList<int> rights(forward.size(), Qt::Key_Right);
        QTest::newRow("Right to the end and round") << rights << forward;
        QList<int> spaces(forward.size(), Qt::Key_Space);
        QTest::newRow("Space the same") << spaces << forward;
        // Page Down is a Next step: one press gives the first forward caption.
        QTest::newRow("Page Down") << QList<int>{Qt::Key_PageDown} << QStringList{forward.first()};
        // Previous from position 1 wraps to the last picture, w.webp or img10 depending on WebP
        // support.
        const QString last = webp ? at("w.webp", 4) : at("img10.png", 3);
        QTest::newRow("Left wraps to the last")
            << QList<int>{Qt::Key_Left, Qt::Key_Left}
            << QStringList{last, webp ? at("img10.png", 3) : at("IMG3.png", 2)};
        // Backspace and Page Up are Previous steps, so their captions are the Left row's.
        QTest::newRow("Backspace and Page Up")
            << QList<int>{Qt::Key_Backspace, Qt::Key_PageUp}
            << QStringList{last, webp ? at("img10.png", 3) : at("IMG3.png", 2)};
        QTest::newRow("End then Home")
            << QList<int>{Qt::Key_End, Qt::Key_Home} << QStringList{last, at("img2.png", 1)};
    }
    // Each step must reuse the one open window, and every key must still reach the host.
    void keysStep()
    {
        QFETCH(QList<int>, keys);
        QFETCH(QStringList, captions);
        const QString folder = makeFolder();
        frmImage* window = openFrom(folder, QStringLiteral("img2.png"));
        for (int i = 0; i < keys.size(); ++i) {
            pressOn(window, keys.at(i));
            QTRY_COMPARE(window->caption(), captions.at(i));
            QCOMPARE(m_windows->loaded().size(), 1); // the same window
        }
        // The keyboard map still saw every key.
        QCOMPARE(m_host->keys, keys);
    }

    // The folder is listed again on each step: img4.png, added while IMG3 (2) is shown, sorts
    // before img10 since 4 < 10 and so comes next at position 3.
    void aChangedFolderIsReadAgain()
    {
        const QString folder = makeFolder();
        frmImage* window = openFrom(folder, QStringLiteral("img2.png"));
        pressOn(window, Qt::Key_Right);
        QTRY_VERIFY(window->caption().startsWith(QStringLiteral("IMG3.png (2 of")));
        // A picture added since the last read comes in its place.
        QVERIFY(fixtures::TwoTone(20, 20).save(QDir(folder).filePath(QStringLiteral("img4.png"))));
        pressOn(window, Qt::Key_Right);
        QTRY_VERIFY(window->caption().startsWith(QStringLiteral("img4.png (3 of")));
        // The picture shown deleted: the one now in its place comes next.
        QVERIFY(QFile::remove(QDir(folder).filePath(QStringLiteral("img4.png"))));
        // img4 is no longer listed, so its place is where it would sort, index 2, now held by
        // img10; Next from a place not found stays on that index instead of skipping past it.
        pressOn(window, Qt::Key_Right);
        QTRY_VERIFY(window->caption().startsWith(QStringLiteral("img10.png (3 of")));
    }

    // The "S_" prefix on the caption is what marks the picture changed here; leaving it by a step
    // has to pass the save question first.
    void aChangedPictureAsksBeforeItIsLeft()
    {
        const QString folder = makeFolder();
        const QString path = QDir(folder).filePath(QStringLiteral("img2.png"));
        frmImage* window = openFrom(folder, QStringLiteral("img2.png"));
        const QString changed = QStringLiteral("S_") + window->caption();
        window->setCaption(changed);

        // Armed before the key; 3 is Cancel, so the step must not happen.
        MessageAnswerer cancel;
        cancel.press(3);
        pressOn(window, Qt::Key_Right);
        // The question names the file by its full path, not by the caption.
        QTRY_COMPARE(cancel.texts, QStringList{SavePromptText(path)});
        // The box has to be gone before the caption is checked, or the check could pass while the
        // step is still pending.
        QTRY_VERIFY(!ks::CurrentMessageBox() || !ks::CurrentMessageBox()->isVisible());
        QCOMPARE(window->caption(), changed);
        QCOMPARE(window->tag(), path);

        MessageAnswerer dontSave;
        // 2 answers without saving, so the step goes on to IMG3.png.
        dontSave.press(2);
        pressOn(window, Qt::Key_Right);
        QTRY_VERIFY(window->caption().startsWith(QStringLiteral("IMG3.png (2 of")));
        QCOMPARE(dontSave.texts, QStringList{SavePromptText(path)});
        QVERIFY(!window->hasUnsavedChanges());
    }

    // An untitled tag has no folder to list, so the step keys must leave the picture as it is
    // while still reaching the host.
    void anUntitledPictureDoesNotStep()
    {
        const QString folder = makeFolder();
        frmImage* window = openFrom(folder, QStringLiteral("img2.png"));
        window->setTag(UntitledCaption(window->windowNumber()));
        const QString before = window->caption();
        pressOn(window, Qt::Key_Right);
        pressOn(window, Qt::Key_End);
        // Waits until both keys reached the keyboard map and the throttle is idle, so a late step
        // would have shown before the caption is checked.
        QTRY_COMPARE(m_host->keys.size(), 2);
        QTRY_VERIFY(!window->keyThrottleActive());
        QCOMPARE(window->caption(), before);
    }

    void theQuickViewerDecodesItsNeighboursAhead()
    {
        m_state.StudioLoaded = false;
        const QString folder = makeFolder();
        frmImage* window = m_windows->create();
        window->show();
        window->OpenFile(QDir(folder).filePath(QStringLiteral("img2.png")));
        // holds is asked with a path and a decode box, so the box must be the control's current
        // one.
        auto& prefetch = ks::platform::ImagePrefetch::shared();
        const QSize box = window->ImagX()->decodeBox();
        QVERIFY(!box.isEmpty());
        // Before any key: the next and the previous (round to the last) are decoded.
        const QString next = QDir(folder).filePath(QStringLiteral("IMG3.png"));
        QTRY_VERIFY_WITH_TIMEOUT(prefetch.holds(next, box), 30000);
        // The count before the step; after it, at least one new neighbour decode must have been
        // made.
        const int decodedBefore = prefetch.decoded();
        pressOn(window, Qt::Key_Right);
        QTRY_VERIFY(window->caption().startsWith(QStringLiteral("IMG3.png (2 of")));
        // 30 x 30 is IMG3.png's size in makeFolder, so the picture shown really is the stepped-to
        // file.
        QCOMPARE(window->ImagX()->imageSize(), QSize(30, 30));
        // The step took the decode made ahead; then the new neighbours follow.
        QTRY_VERIFY_WITH_TIMEOUT(prefetch.holds(QDir(folder).filePath(QStringLiteral("img2.png")),
                                                window->ImagX()->decodeBox()),
                                 30000);
        QVERIFY(prefetch.decoded() > decodedBefore);
        // A new size: the neighbours are decoded again for it once the resizing stops.
        window->resize(window->size() + QSize(60, 40));
        // The box follows the window's size; waiting for it to change shows the resize reached the
        // control before the neighbour check.
        QTRY_VERIFY(window->ImagX()->decodeBox() != box);
        QTRY_VERIFY_WITH_TIMEOUT(prefetch.holds(QDir(folder).filePath(QStringLiteral("img10.png")),
                                                window->ImagX()->decodeBox()),
                                 30000);
    }

    void rules()
    {
        // With a modifier held a key is the studio's alone (Ctrl+Space focuses the main window).
        QCOMPARE(FolderStepForKey(Qt::Key_Space, Qt::ControlModifier), std::nullopt);
        // Shift, Ctrl and Alt each turn a step key into a plain studio key, while the keypad
        // modifier alone leaves Page Down a Next step; Up is no step key.
        QCOMPARE(FolderStepForKey(Qt::Key_Right, Qt::ShiftModifier), std::nullopt);
        QCOMPARE(FolderStepForKey(Qt::Key_Home, Qt::AltModifier), std::nullopt);
        QCOMPARE(FolderStepForKey(Qt::Key_PageDown, Qt::KeypadModifier), FolderStep::Next);
        QCOMPARE(FolderStepForKey(Qt::Key_Up, Qt::NoModifier), std::nullopt);
        // The place of a picture no longer in the list, and steps from it.
        const QStringList names{"a1.png", "a2.png", "a10.png"};
        QCOMPARE(PlaceInFolder(names, QStringLiteral("a2.png")).index, 1);
        QVERIFY(PlaceInFolder(names, QStringLiteral("a2.png")).found);
        // a5 is missing; natural order puts it after a2 and before a10 since 5 < 10, so its place
        // is index 2 with found false.
        const FolderPlace gone = PlaceInFolder(names, QStringLiteral("a5.png"));
        QCOMPARE(gone.index, 2);
        QVERIFY(!gone.found);
        // From a place not found, Next lands on the index itself, a10 now standing in the gap, and
        // Previous on the one before it, a2.
        QCOMPARE(FolderStepTarget(FolderStep::Next, gone, 3), 2);
        QCOMPARE(FolderStepTarget(FolderStep::Previous, gone, 3), 1);
        // z.png sorts past the end, place 3 of 3, and Next wraps to 0.
        QCOMPARE(
            FolderStepTarget(FolderStep::Next, PlaceInFolder(names, QStringLiteral("z.png")), 3),
            0);
        // With no pictures there is nowhere to step: -1.
        QCOMPARE(FolderStepTarget(FolderStep::Next, {}, 0), -1);
        // Neighbours of 0 in 3 are the next, 1, and the previous wrapped round, 2; a lone picture
        // has none.
        QCOMPARE(FolderNeighbours(0, 3), (QList<int>{1, 2}));
        QCOMPARE(FolderNeighbours(0, 1), QList<int>{});
    }

private:
    // img2, IMG3 (30 x 30), img10, a WebP where the decoders read it, and a text file.
    QString makeFolder()
    {
        // A fresh numbered subfolder per call, so each slot and data row lists only its own files.
        const QString folder = m_dir.filePath(QStringLiteral("f%1").arg(++m_folders));
        QDir().mkpath(folder);
        const QDir dir(folder);
        fixtures::TwoTone(20, 20).save(dir.filePath(QStringLiteral("img2.png")));
        fixtures::TwoTone(30, 30).save(dir.filePath(QStringLiteral("IMG3.png")));
        fixtures::TwoTone(40, 20).save(dir.filePath(QStringLiteral("img10.png")));
        if (ks::platform::DecodersRead(QStringLiteral("webp")))
            fixtures::TwoTone(20, 40).save(dir.filePath(QStringLiteral("w.webp")), "WEBP");
        // A text file the listing has to skip: none of the captions count it.
        QFile notes(dir.filePath(QStringLiteral("notes.txt")));
        notes.open(QIODevice::WriteOnly);
        notes.write("not a picture");
        return folder;
    }
    // Opens with position and count 0; stepping works out the real ones. value(0) gives null when
    // nothing loaded.
    frmImage* openFrom(const QString& folder, const QString& name)
    {
        bool newWindow = false;
        OpenImage(*m_windows, QDir(folder).filePath(name), newWindow, 0, 0);
        return m_windows->loaded().value(0);
    }
    // Waits for the throttle first, since a key pressed within its tick is not taken.
    void pressOn(frmImage* window, int key)
    {
        QTRY_VERIFY(!window->keyThrottleActive());
        QTest::keyClick(window, Qt::Key(key));
    }

    QTemporaryDir m_dir;
    int m_folders = 0;
    StudioState m_state;
    std::unique_ptr<KeyHost> m_host;
    std::unique_ptr<OpenWindows> m_openWindows;
    std::unique_ptr<ImageWindowSet> m_windows;
};

QTEST_MAIN(ImageStepTest)
#include "image_step_test.moc"

// Saving inside the whole studio: "saveimg:" saves as "&Save Image" does (caption, Tag and
// the changed mark follow a written file; a refused one leaves them), and a save makes the
// file viewer read its folder again at once, not at its next poll.
#include "message_box_closer.h"
#include "platform/image/saving.h"
#include "platform/ui/grid.h"
#include "studio/browsing/frm_file_view.h"
#include "studio/imaging/frm_image.h"
#include "studio/imaging/image_window_set.h"
#include "studio/shell/command_interpreter.h"
#include "studio/shell/frm_main.h"
#include "studio/shell/studio.h"
#include "studio/shell/tool_windows.h"
#include "suite/message_box.h"
#include "suite/value_prompt.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace pixmoor;

class StudioSavingTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Shared with the Studio. The tests read FileViewerOpen, ShuttingDown and ImagesHidden from it
    // and switch SkipSavePrompts around closes.
    StudioState m_state;
    std::unique_ptr<Studio> m_studio;
    // Its texts list gathers message box texts. The saving test clears it before a save and checks
    // it afterwards.
    testing::MessageBoxCloser m_boxes;
    QImage m_scene;

    frmFileView* viewer() { return m_studio->toolWindows().fileViewer(); }

    // A new window showing a copy of the scene in folder; the newest, so the words reach it.
    frmImage* openScene(const QString& folder)
    {
        // scene.png is written only if absent, so a second call on the same folder reuses the
        // file. A failed write gives nullptr, which the callers' QVERIFY catches.
        const QString path = QDir(folder).filePath(QStringLiteral("scene.png"));
        if (!QFile::exists(path) && !m_scene.save(path))
            return nullptr;
        frmImage* window = m_studio->imageWindows().create();
        if (!window)
            return nullptr;
        window->show();
        window->OpenFile(path);
        // The tag equals the path only after OpenFile has taken the file, so this also confirms
        // that the open worked.
        return window && window->tag() == path ? window : nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Four colours in four quarters, so a flip shows in the written file.
        m_scene = QImage(40, 30, QImage::Format_RGB32);
        // Red is 200 left of x=20 and green is 200 above y=15. For example, (5,5) is (200,200,90)
        // and (30,20) is (20,20,90).
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                m_scene.setPixel(x, y, qRgb(x < 20 ? 200 : 20, y < 15 ? 200 : 20, 90));
        m_studio = std::make_unique<Studio>(m_state, nullptr, QString());
        m_studio->StartStudio();
        QVERIFY(m_state.FileViewerOpen);
    }
    void cleanupTestCase()
    {
        // Set before destruction, because the refused rows leave flipped windows still marked as
        // changed.
        m_state.SkipSavePrompts = true;
        m_studio.reset();
    }

    void saveImgSavesAsSaveDoes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QString>("missing"); // an encoder taken away for the row
        QTest::newRow("png") << "turned.png" << true << "";
        QTest::newRow("bmp") << "turned.bmp" << true << "";
        QTest::newRow("webp") << "turned.webp" << true << "";
        // Nothing writes this format: refused with a message, the window stays changed.
        QTest::newRow("refused") << "turned.wmf" << false << "";
        // "jxl" is handed to SetMissingEncodersForTests, and the refusal message must then name
        // the JPEG XL encoder.
        QTest::newRow("encoder not installed") << "turned.jxl" << false << "jxl";
        // The subfolders are never created, so the write has nowhere to go.
        QTest::newRow("missing folder") << "no/such/folder/turned.png" << false << "";
    }
    void saveImgSavesAsSaveDoes()
    {
        QFETCH(QString, name);
        QFETCH(bool, written);
        QFETCH(QString, missing);
        // Only rows that expect a written file depend on a real encoder. Refused rows run
        // everywhere.
        if (written && !ks::platform::EncoderInstalled(QFileInfo(name).suffix()))
            QSKIP("no encoder for this format here");
        QTemporaryDir folder;
        frmImage* window = openScene(folder.path());
        QVERIFY(window);
        CommandInterpreter& words = m_studio->interpreter();
        words.ExecuteCommand(QStringLiteral("effect:flip"));
        // The S_ prefix is the changed mark the flip adds. The caption is polled for up to 15000
        // ms.
        QTRY_COMPARE_WITH_TIMEOUT(window->caption(), QStringLiteral("S_scene.png"), 15000);
        const QString tagBefore = window->tag();
        // Cleared so that only boxes raised by this save are counted.
        m_boxes.texts.clear();

        const QString target = folder.filePath(name);
        // Rows without a missing encoder pass an empty name here.
        ks::platform::SetMissingEncodersForTests({missing});
        words.ExecuteCommand(QStringLiteral("saveimg:") + target);
        if (written) {
            // A written save drops the S_ mark and takes the target's bare file name.
            QTRY_COMPARE_WITH_TIMEOUT(window->caption(), QFileInfo(target).fileName(), 15000);
            QCOMPARE(window->tag(), target);
            // Converted so that both images share the scene's RGB32 format before the exact
            // comparison.
            const QImage saved = QImage(target).convertToFormat(QImage::Format_RGB32);
            // Vertical flip: the green-200 top half moves down, so the expected pixel at (10,7)
            // has green 20.
            const QImage expected = m_scene.mirrored(false, true);
            if (target.endsWith(QLatin1String(".webp"))) {
                // Lossy: the middle of each quarter keeps its colour.
                QCOMPARE(saved.size(), expected.size());
                // These are the centres of the four 20×15 quarters. Red and green may each drift
                // by less than 40, and blue is not checked.
                for (const QPoint at :
                     {QPoint(10, 7), QPoint(30, 7), QPoint(10, 22), QPoint(30, 22)})
                    QVERIFY(qAbs(qRed(saved.pixel(at)) - qRed(expected.pixel(at))) < 40 &&
                            qAbs(qGreen(saved.pixel(at)) - qGreen(expected.pixel(at))) < 40);
            } else {
                QCOMPARE(saved, expected);
            }
            QVERIFY(m_boxes.texts.isEmpty());
        } else {
            // Reset only after the message is seen; the written branch never set a missing
            // encoder.
            QTRY_VERIFY_WITH_TIMEOUT(!m_boxes.texts.isEmpty(), 15000);
            ks::platform::SetMissingEncodersForTests({});
            if (!missing.isEmpty())
                QVERIFY2(
                    m_boxes.texts.join(QLatin1Char(' ')).contains(QLatin1String("JPEG XL encoder")),
                    qPrintable(m_boxes.texts.join(QLatin1Char(' '))));
            // A refused save leaves the caption, the tag and the disk untouched.
            QCOMPARE(window->caption(), QStringLiteral("S_scene.png"));
            QCOMPARE(window->tag(), tagBefore);
            QVERIFY(!QFile::exists(target));
        }
    }

    void aSaveShowsInTheFileViewerAtOnce()
    {
        QTemporaryDir folder;
        frmImage* window = openScene(folder.path());
        QVERIFY(window);
        viewer()->OpenDirPath(folder.path());
        // Only scene.png exists before the save.
        QCOMPARE(viewer()->imageList()->rowCount(), 1);
        // Checked as the save returns: the folder poll has had no turn to notice the file.
        QVERIFY(window->SaveFile(folder.filePath(QStringLiteral("copy.png"))));
        QCOMPARE(viewer()->imageList()->rowCount(), 2);
        // The new file may sort into either row, so both names are read.
        const QStringList rows{viewer()->FileNameForRow(1), viewer()->FileNameForRow(2)};
        QVERIFY(rows.contains(folder.filePath(QStringLiteral("copy.png"))));
    }

    void escCancelsADialogAndNothingElse_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("Save Image As") << "save";
        QTest::newRow("password box") << "password";
        QTest::newRow("value prompt") << "value";
    }
    void escCancelsADialogAndNothingElse()
    {
        // Esc meant for a dialog once reached the keyboard map and ended the studio.
        QFETCH(QString, dialog);
        QTemporaryDir folder;
        frmImage* window = openScene(folder.path());
        QVERIFY(window);
        // Fixes the caption that the closing check must find unchanged after Esc.
        window->setCaption(QStringLiteral("S_scene.png"));
        bool pressed = false;
        // SaveFile blocks inside a modal dialog's loop. This timer fires from within that loop
        // every 50 ms and sends one Esc to the first modal that is not a message box, at its
        // focused widget.
        QTimer escape;
        escape.setInterval(50);
        connect(&escape, &QTimer::timeout, [&pressed] {
            QWidget* modal = QApplication::activeModalWidget();
            if (pressed || !modal || qobject_cast<ks::frmMsgBox*>(modal))
                return;
            pressed = true;
            QWidget* target = modal->focusWidget() ? modal->focusWidget() : modal;
            QTest::keyClick(target, Qt::Key_Escape);
        });
        escape.start();
        if (dialog == QLatin1String("save")) {
            // An empty path is the "Save Image As" row: the file name must be asked for.
            QVERIFY(!window->SaveFile(QString()));
        } else if (dialog == QLatin1String("password")) {
            // The .ief row is the password box. After Esc, no file may appear.
            QVERIFY(!window->SaveFile(folder.filePath(QStringLiteral("locked.ief"))));
            QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("locked.ief"))));
        } else {
            // Esc goes straight to the prompt's text box. Setting pressed afterwards stops the
            // timer from sending a second Esc, and lets the check below pass.
            QPointer<ks::frmValue> prompt = ks::ShowValuePrompt(QStringLiteral("90"));
            prompt->activateWindow();
            QTest::keyClick(prompt->Text1(), Qt::Key_Escape);
            QTRY_VERIFY(!prompt || !prompt->isVisible());
            QCOMPARE(ks::ValueResult(), ks::kValueRejected);
            pressed = true;
        }
        QVERIFY(pressed);
        // Esc must not have ended the studio, hidden the images or closed a window.
        QVERIFY(!m_state.ShuttingDown);
        QVERIFY(!m_state.ImagesHidden);
        QVERIFY(window->isVisible());
        QVERIFY(m_studio->mainWindow()->isVisible());
        QCOMPARE(window->caption(), QStringLiteral("S_scene.png"));
        // Prompts are skipped for this close only, then restored so later tests still see them.
        m_state.SkipSavePrompts = true;
        window->close();
        m_state.SkipSavePrompts = false;
    }
};

// Creates the QApplication that the studio's widgets need and runs every slot above in order.
QTEST_MAIN(StudioSavingTest)
#include "studio_saving_test.moc"

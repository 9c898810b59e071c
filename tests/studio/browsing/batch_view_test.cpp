// The batch window as a user meets it: files chosen in the file viewer with the mouse, the
// window opened from its menu, a size chosen with the keys, the new names previewed, the work
// run to its summary; the outputs read back by libvips, a name clash that keeps the file it
// met, cancelling part way, and renaming by a counter pattern.
#include "platform/ui/grid.h"
#include "studio/browsing/batch_run.h"
#include "studio/browsing/frm_batch.h"
#include "studio/browsing/frm_file_view.h"
#include "studio/common/open_windows.h"
#include "suite/app_identity.h"
#include "suite/settings_store.h"
#include "test_browsing_host.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <memory>
#include <vips/vips.h>

using namespace pixmoor;

namespace {

// Upper bound for waits on the viewer, the menu and a run; each wait ends as soon as its condition
// holds.
constexpr int kWait = 60000;

// A photo's worth of detail: gradients under noise, so a wrong resize shows in the pixels.
void writePhoto(const QString& path, int width, int height, int seed)
{
    // Red follows x, green y and blue both, each with up to 15 of noise, and & 255 keeps every sum
    // within a byte; the seed fixes the noise and shifts red by 30 per file, so the photos differ
    // but repeat from run to run.
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random{quint32(seed)};
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int noise = int(random.bounded(16));
            line[x] = qRgb((x * 255 / width + noise + seed * 30) & 255,
                           (y * 255 / height + noise) & 255, ((x + y) * 128 / width + noise) & 255);
        }
    }
    // A QVERIFY here only leaves this helper; the failure is still recorded for the test.
    QVERIFY(image.save(path, "JPEG", 95));
}

// SHA-256 of the file's bytes; empty for an unreadable file, which never equals a real digest.
QByteArray digest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

QSize vipsSize(const QString& path)
{
    VipsImage* image = vips_image_new_from_file(path.toUtf8().constData(), nullptr);
    // An unreadable file gives an invalid QSize, and its error is cleared so it does not stay in
    // libvips' error buffer.
    if (!image) {
        vips_error_clear();
        return {};
    }
    const QSize size(vips_image_get_width(image), vips_image_get_height(image));
    g_object_unref(image);
    return size;
}

// The mean difference per sample between a file and libvips' own half-size resize of its
// source; -1 when either cannot be read or the sizes differ.
double differenceFromVipsHalf(const QString& made, const QString& source)
{
    // Each step runs only if the one before succeeded; mean gets a value only from a successful
    // vips_avg, and any failure, including a size mismatch, leaves or sets -1.
    VipsImage* ours = vips_image_new_from_file(made.toUtf8().constData(), nullptr);
    VipsImage* original = vips_image_new_from_file(source.toUtf8().constData(), nullptr);
    VipsImage* half = nullptr;
    VipsImage* difference = nullptr;
    VipsImage* absolute = nullptr;
    double mean = -1;
    // Subtracting and taking the absolute value gives per-sample differences, averaged over all
    // pixels and bands; JPEG re-encoding keeps it above zero, so callers accept small values.
    if (ours && original && vips_resize(original, &half, 0.5, nullptr) == 0 &&
        vips_image_get_width(half) == vips_image_get_width(ours) &&
        vips_image_get_height(half) == vips_image_get_height(ours) &&
        vips_subtract(ours, half, &difference, nullptr) == 0 &&
        vips_abs(difference, &absolute, nullptr) == 0 && vips_avg(absolute, &mean, nullptr) != 0)
        mean = -1;
    // Every image made is released; those never made stay null and are skipped.
    for (VipsImage* image : {ours, original, half, difference, absolute}) {
        if (image)
            g_object_unref(image);
    }
    // Clears any error a failed step left behind.
    vips_error_clear();
    return mean;
}

} // namespace

// Each test gets a fresh folder with three photos and a file viewer showing it, and drives the
// batch window from there with mouse and keys.
class BatchViewTest : public QObject {
    Q_OBJECT
    StudioState m_state;
    // m_services is built from m_state and m_windows, so they must stay declared before it.
    OpenWindows m_windows;
    ToolWindowServices m_services{m_state, m_windows, {}};
    // Replaced in init, which deletes the previous folder and its files.
    std::unique_ptr<QTemporaryDir> m_folder;
    // Becomes null if the viewer is deleted elsewhere, so later checks do not touch a freed
    // window.
    QPointer<frmFileView> m_viewer;
    TestBrowsingHost m_host;
    QStringList m_messages;
    // Counts "rfile" words the viewer sends to the host, taken as the folder being read again.
    int m_refreshes = 0;

    ks::platform::Grid* grid() const { return m_viewer->imageList(); }
    QString path(const QString& name) const { return m_folder->filePath(name); }

    // Rows count from 1; the click lands in the middle of the row's cell in the viewport, with
    // Ctrl or Shift for extending a selection.
    void clickRow(int row, Qt::KeyboardModifiers modifiers = {})
    {
        const QModelIndex index = grid()->model()->index(row - 1, 0);
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, modifiers,
                          grid()->visualRect(index).center());
    }

    // Through the menu bar, as the mouse does it: "&Tools", then "&Batch...".
    frmBatch* openBatchFromMenu()
    {
        // Any failing step returns null, so callers need only QVERIFY(batch).
        auto* bar = m_viewer->findChild<QMenuBar*>();
        QMenu* tools = m_viewer->toolsMenu();
        if (!bar || !tools)
            return nullptr;
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(tools->menuAction()).center());
        if (!QTest::qWaitFor([tools] { return tools->isVisible(); }, kWait))
            return nullptr;
        // B picks "&Batch..." in the open menu by its accelerator.
        QTest::keyClick(tools, Qt::Key_B);
        if (!QTest::qWaitFor([this] { return m_viewer->batchWindow() != nullptr; }, kWait))
            return nullptr;
        frmBatch* batch = m_viewer->batchWindow();
        return QTest::qWaitForWindowExposed(batch) ? batch : nullptr;
    }

    // Column 1 of each top-level row holds the planned name; a missing tree gives an empty list.
    static QStringList previewNames(frmBatch* batch)
    {
        auto* preview = batch->findChild<QTreeWidget*>(QStringLiteral("lstPreview"));
        QStringList names;
        for (int i = 0; preview && i < preview->topLevelItemCount(); ++i)
            names << preview->topLevelItem(i)->text(1);
        return names;
    }

    static void choosePercent(frmBatch* batch, int percent)
    {
        auto* resize = batch->findChild<QComboBox*>(QStringLiteral("cboResize"));
        resize->setFocus();
        // One step down from the first entry.
        QTest::keyClick(resize, Qt::Key_Down); // "Percent of the size"
        QCOMPARE(resize->currentIndex(), 1);
        auto* spin = batch->findChild<QSpinBox*>(QStringLiteral("spnPercent"));
        // The percent box shows only once Percent is chosen.
        QTRY_VERIFY(spin->isVisible());
        spin->setFocus();
        // Ctrl+A selects the current value so the typed digits replace it: typing 50 gives 50, not
        // a longer number.
        QTest::keyClick(spin, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(spin, QString::number(percent));
        QCOMPARE(spin->value(), percent);
    }

    static void chooseFormat(frmBatch* batch, const QString& shown)
    {
        auto* format = batch->findChild<QComboBox*>(QStringLiteral("cboFormat"));
        format->setFocus();
        // Steps down until the shown text matches or the last entry is reached; an absent format
        // leaves the compare to fail.
        while (format->currentText() != shown && format->currentIndex() < format->count() - 1)
            QTest::keyClick(format, Qt::Key_Down);
        QCOMPARE(format->currentText(), shown);
    }

    static void start(frmBatch* batch)
    {
        auto* button = batch->findChild<QPushButton*>(QStringLiteral("cmdStart"));
        // Disabled while the settings are refused.
        QVERIFY(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }

private Q_SLOTS:
    // vips_init returns 0 on success and must come before any other libvips call.
    void initTestCase() { QVERIFY(vips_init("batch-view-test") == 0); }

    void init()
    {
        m_folder = std::make_unique<QTemporaryDir>();
        writePhoto(path(QStringLiteral("alpine.jpg")), 320, 240, 1);
        writePhoto(path(QStringLiteral("beach.jpg")), 300, 200, 2);
        writePhoto(path(QStringLiteral("city.jpg")), 256, 160, 3);
        m_messages.clear();
        m_refreshes = 0;
        // Every message shown through the host is recorded; -1 is the answer handed back to the
        // viewer.
        m_host.onShowMessage = [this](const QString& text, const QString&) {
            m_messages << text;
            return -1;
        };
        m_host.onRunWord = [this](const QString& word) {
            if (word == QLatin1String("rfile"))
                ++m_refreshes;
        };
        m_viewer = new frmFileView(m_services, nullptr);
        m_viewer->setHost(m_host);
        m_viewer->resize(900, 300);
        m_viewer->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_viewer));
        // Waits until all three photos are listed.
        m_viewer->OpenDirPath(m_folder->path());
        QTRY_COMPARE_WITH_TIMEOUT(grid()->rowCount(), 3, kWait);
    }

    void cleanup()
    {
        delete m_viewer;
        // Removes the settings stored for Pixmoor, so choices made in one test do not carry into
        // the next.
        ks::SettingsDeleteApplication(ks::app::kPixmoor);
    }

    void chosenFilesResizedToHalfBesideTheOriginals()
    {
        const QByteArray alpine = digest(path(QStringLiteral("alpine.jpg")));
        const QByteArray city = digest(path(QStringLiteral("city.jpg")));
        // Row 3 is added with Ctrl, so beach stays unchosen.
        clickRow(1);
        clickRow(3, Qt::ControlModifier);
        QCOMPARE(m_viewer->selectedFiles(), (QStringList{path(QStringLiteral("alpine.jpg")),
                                                         path(QStringLiteral("city.jpg"))}));
        frmBatch* batch = openBatchFromMenu();
        QVERIFY(batch);
        QCOMPARE(batch->files().size(), 2);
        // Half of 320×240 is 160×120 and of 256×160 is 128×80.
        choosePercent(batch, 50);
        // The originals stay: the new files take the next free names.
        QTRY_COMPARE(previewNames(batch), (QStringList{QStringLiteral("alpine (2).jpg"),
                                                       QStringLiteral("city (2).jpg")}));
        start(batch);
        QTRY_VERIFY_WITH_TIMEOUT(!batch->summary().isEmpty(), kWait);
        QCOMPARE(batch->summary(), QStringLiteral("2 files done."));
        QVERIFY(m_refreshes > 0); // the lists read the folder again
        // The originals must keep their exact bytes.
        QCOMPARE(digest(path(QStringLiteral("alpine.jpg"))), alpine);
        QCOMPARE(digest(path(QStringLiteral("city.jpg"))), city);
        QCOMPARE(vipsSize(path(QStringLiteral("alpine (2).jpg"))), QSize(160, 120));
        QCOMPARE(vipsSize(path(QStringLiteral("city (2).jpg"))), QSize(128, 80));
        QVERIFY(!QFile::exists(path(QStringLiteral("beach (2).jpg"))));
        // Each output must differ from libvips' own half size by under 4 per sample on average;
        // afterwards the folder, hidden files included, must hold exactly five files: three
        // originals and two outputs.
        for (const char* name : {"alpine", "city"}) {
            const double difference =
                differenceFromVipsHalf(path(QStringLiteral("%1 (2).jpg").arg(name)),
                                       path(QStringLiteral("%1.jpg").arg(name)));
            QVERIFY2(difference >= 0 && difference < 4.0, qPrintable(QString::number(difference)));
        }
        // Nothing half made is left in the folder.
        QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden).size(), 5);
    }

    void overwritingTheOriginalsOnlyWhenAsked()
    {
        clickRow(2);
        frmBatch* batch = openBatchFromMenu();
        QVERIFY(batch);
        choosePercent(batch, 50);
        auto* replace = batch->findChild<QCheckBox*>(QStringLiteral("chkReplace"));
        // Clicked 8 pixels from the left, on the box itself rather than its label.
        QTest::mouseClick(replace, Qt::LeftButton, {}, QPoint(8, replace->height() / 2));
        QVERIFY(replace->isChecked());
        QTRY_COMPARE(previewNames(batch), QStringList{QStringLiteral("beach.jpg (replaces it)")});
        start(batch);
        QTRY_VERIFY_WITH_TIMEOUT(!batch->summary().isEmpty(), kWait);
        QCOMPARE(batch->summary(), QStringLiteral("1 file done."));
        // 300×200 halves to 150×100 in place, and the folder still holds only the three files.
        QCOMPARE(vipsSize(path(QStringLiteral("beach.jpg"))), QSize(150, 100));
        QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
    }

    void aClashKeepsTheFileItMet()
    {
        // A PNG of the same name is there already, and one is made after the preview.
        QFile taken(path(QStringLiteral("alpine.png")));
        // alpine.png exists before the preview, so the plan gives alpine (2).png.
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.write("not to be lost");
        taken.close();
        clickRow(1);
        // Shift extends from row 1 to row 2: alpine and beach.
        clickRow(2, Qt::ShiftModifier);
        frmBatch* batch = openBatchFromMenu();
        QVERIFY(batch);
        chooseFormat(batch, QStringLiteral("PNG"));
        QTRY_COMPARE(previewNames(batch),
                     (QStringList{QStringLiteral("alpine (2).png"), QStringLiteral("beach.png")}));
        // beach.png appears after the preview named it; the run must notice and keep it.
        QFile late(path(QStringLiteral("beach.png")));
        QVERIFY(late.open(QIODevice::WriteOnly));
        late.write("came later");
        late.close();
        start(batch);
        QTRY_VERIFY_WITH_TIMEOUT(!batch->summary().isEmpty(), kWait);
        QCOMPARE(batch->summary(), QStringLiteral("2 files done."));
        // Both PNGs that were there must keep their bytes.
        for (const auto& [name, bytes] :
             {std::pair{"alpine.png", "not to be lost"}, std::pair{"beach.png", "came later"}}) {
            QFile kept(path(QString::fromLatin1(name)));
            QVERIFY(kept.open(QIODevice::ReadOnly));
            QCOMPARE(kept.readAll(), QByteArray(bytes));
        }
        // beach's output went to beach (2).png, so names are checked again when the run writes;
        // nothing is resized, so sizes stay.
        QCOMPARE(vipsSize(path(QStringLiteral("alpine (2).png"))), QSize(320, 240));
        QCOMPARE(vipsSize(path(QStringLiteral("beach (2).png"))), QSize(300, 200));
    }

    void cancelStopsTheRestAndSaysSo()
    {
        // Forty more at 600×400, named more-00 to more-39, so the run is long enough to stop part
        // way.
        for (int i = 0; i < 40; ++i)
            writePhoto(path(QStringLiteral("more-%1.jpg").arg(i, 2, 10, QLatin1Char('0'))), 600,
                       400, i);
        QTRY_COMPARE_WITH_TIMEOUT(grid()->rowCount(), 43, kWait);
        grid()->setFocus();
        clickRow(1);
        // Ctrl+A with focus in the grid chooses all 43.
        QTest::keyClick(grid(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(m_viewer->selectedFiles().size(), 43);
        frmBatch* batch = openBatchFromMenu();
        QVERIFY(batch);
        auto* effect = batch->findChild<QComboBox*>(QStringLiteral("cboEffect"));
        effect->setFocus();
        QTest::keyClicks(effect, QStringLiteral("twist"));
        QCOMPARE(effect->currentText(), QStringLiteral("twist"));
        chooseFormat(batch, QStringLiteral("PNG"));
        // The user cancels once the first file is done.
        auto* cancel = batch->findChild<QPushButton*>(QStringLiteral("cmdCancel"));
        // Clicks Cancel after a finished item, only while the button is enabled and reads Cancel;
        // once the work stops the same button closes the window, and this handler must not press
        // it then. Using cancel as context ends the connection with the button.
        connect(&batch->run(), &BatchRun::itemFinished, cancel, [cancel] {
            if (cancel->isEnabled() && cancel->text() == QLatin1String("Cancel"))
                QTest::mouseClick(cancel, Qt::LeftButton);
        });
        start(batch);
        QTRY_VERIFY_WITH_TIMEOUT(!batch->summary().isEmpty(), kWait);
        const QString summary = batch->summary();
        QVERIFY2(summary.contains(QLatin1String("cancelled")), qPrintable(summary));
        int done = 0;
        for (const BatchItemResult& result : batch->run().results()) {
            // A file is either whole or not there at all.
            if (result.outcome == BatchOutcome::Done) {
                // A done file must open in libvips; any other outcome must be Cancelled with no
                // target file.
                ++done;
                QVERIFY(vipsSize(result.target).isValid());
            } else {
                QCOMPARE(result.outcome, BatchOutcome::Cancelled);
                QVERIFY2(!QFile::exists(result.target), qPrintable(result.target));
            }
        }
        // At least one done and not all, so the cancel took effect.
        QVERIFY(done >= 1 && done < 43);
        // No file matching .batch-*, hidden ones included, is left.
        QVERIFY(QDir(m_folder->path())
                    .entryList({QStringLiteral(".batch-*")}, QDir::Files | QDir::Hidden)
                    .isEmpty());
        // Closed once the work has stopped.
        QVERIFY(cancel->isEnabled());
        // The second click on the same button closes the window.
        QTest::mouseClick(cancel, Qt::LeftButton);
        QTRY_VERIFY(!m_viewer->batchWindow());
    }

    void renamedByACounterPattern()
    {
        // beach then city, so the counter gives 001 to beach and 002 to city.
        clickRow(2);
        clickRow(3, Qt::ControlModifier);
        frmBatch* batch = openBatchFromMenu();
        QVERIFY(batch);
        auto* pattern = batch->findChild<QLineEdit*>(QStringLiteral("txtPattern"));
        pattern->setFocus();
        QTest::keyClicks(pattern, QStringLiteral("holiday-###"));
        QTRY_COMPARE(previewNames(batch), (QStringList{QStringLiteral("holiday-001.jpg"),
                                                       QStringLiteral("holiday-002.jpg")}));
        const QByteArray beach = digest(path(QStringLiteral("beach.jpg")));
        start(batch);
        QTRY_VERIFY_WITH_TIMEOUT(!batch->summary().isEmpty(), kWait);
        QCOMPARE(batch->summary(), QStringLiteral("2 files done."));
        // A rename moves the very file: same bytes, new name.
        QCOMPARE(digest(path(QStringLiteral("holiday-001.jpg"))), beach);
        // city's output exists under the second name and both old names are gone.
        QVERIFY(QFile::exists(path(QStringLiteral("holiday-002.jpg"))));
        QVERIFY(!QFile::exists(path(QStringLiteral("beach.jpg"))));
        QVERIFY(!QFile::exists(path(QStringLiteral("city.jpg"))));
    }

    void noChoiceNoWindow()
    {
        grid()->clearSelection();
        QVERIFY(m_viewer->selectedFiles().isEmpty());
        // With nothing chosen the window does not open and exactly one message is shown.
        QVERIFY(!m_viewer->openBatch());
        QCOMPARE(m_messages.size(), 1);
    }
};

// A full GUI application, which the viewer and batch windows need.
QTEST_MAIN(BatchViewTest)
#include "batch_view_test.moc"

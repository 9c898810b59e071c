// The picture's size and history in real image windows: redo by its keys, the resize and
// canvas dialogs driven by keys and clicks, the "resize:", "crop:" and "canvas:" words, and
// the band kept to a chosen shape while it is dragged.

#include "editing_rig.h"
#include "imaging_fixtures.h"
#include "platform/image/vips_bridge.h"
#include "studio/common/open_windows.h"
#include "studio/editing/editing_host.h"
#include "studio/editing/frm_size_dialogs.h"
#include "studio/editing/image_effects.h"
#include "studio/editing/image_geometry.h"
#include "studio/editing/image_merge.h"
#include "studio/imaging/frm_image.h"
#include "studio/imaging/image_open.h"
#include "studio/imaging/image_window_host.h"
#include "studio/imaging/image_window_set.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <memory>

using namespace pixmoor;
using ks::platform::ImagingControl;

namespace {

// Smooth ramps with a fine checker over them: every filter leaves its own trace.
QImage Scene(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int checker = ((x / 3 + y / 3) % 2) ? 60 : 0;
            image.setPixel(
                x, y,
                qRgb(x * 255 / qMax(1, width - 1), y * 255 / qMax(1, height - 1), 120 + checker));
        }
    }
    return image;
}

// libvips' own resize of the same pixels, as straight RGBA.
QImage VipsResized(const QImage& source, QSize size, VipsKernel kernel)
{
    // Converted to straight RGBA8888 so the bytes handed to libvips are four unsigned-char bands
    // per pixel; at 4 bytes per pixel each QImage row is exactly width * 4 bytes with no padding,
    // which matches the tightly packed layout new_from_memory takes. rgba stays in scope until the
    // function returns, past the write below that reads through in.
    const QImage rgba = source.convertToFormat(QImage::Format_RGBA8888);
    const vips::VImage in = vips::VImage::new_from_memory(const_cast<uchar*>(rgba.constBits()),
                                                          size_t(rgba.sizeInBytes()), rgba.width(),
                                                          rgba.height(), 4, VIPS_FORMAT_UCHAR);
    // Width and height are scaled separately, the vertical factor through "vscale", so the aspect
    // may change: 90 x 60 to 45 x 40 gives 0.5 across and about 0.667 down. The kernel is the one
    // the dialog's filter row maps to.
    const vips::VImage out = in.resize(double(size.width()) / rgba.width(),
                                       vips::VImage::option()
                                           ->set("vscale", double(size.height()) / rgba.height())
                                           ->set("kernel", kernel));
    // The result is allocated at out's size, and write fills it through a second vips image that
    // wraps result's own bits, so the returned QImage holds the resized pixels.
    QImage result(out.width(), out.height(), QImage::Format_RGBA8888);
    out.write(vips::VImage::new_from_memory(result.bits(), size_t(result.sizeInBytes()),
                                            result.width(), result.height(), 4, VIPS_FORMAT_UCHAR));
    return result;
}

// Gives the largest absolute difference of any one channel, alpha included, over all pixels. Sizes
// that differ give 256, one more than any real channel difference can be, so a tolerance such as
// "at most 1" fails.
int LargestDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGBA8888);
    const QImage y = b.convertToFormat(QImage::Format_RGBA8888);
    if (x.size() != y.size())
        return 256;
    int largest = 0;
    for (int row = 0; row < x.height(); ++row) {
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        // Walks width * 4 bytes, all four RGBA channels of every pixel in the row.
        for (int i = 0; i < x.width() * 4; ++i)
            largest = std::max(largest, std::abs(p[i] - q[i]));
    }
    return largest;
}

// Ctrl+A selects the spin box's whole text first, so the typed text replaces the old value instead
// of adding to it.
void SelectAllAndType(QSpinBox* box, const QString& text)
{
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
}

// A caption starting with "S_" is how these tests tell that the picture was changed.
bool Marked(const frmImage* window)
{
    return window->caption().startsWith(QLatin1String("S_"));
}

} // namespace

// Drives the size items through real windows, the effects and geometry from the rig, and checks
// results against libvips itself where filters are involved.
class ImageSizeTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // libvips must be up, since the resize checks compare against VipsResized.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(ks::platform::vipsbridge::Ready());
    }
    void init();
    void cleanup();

    void sizeItemsFollowTheEffectsMenu();
    void redoByItsKeysAndANewChangeDropsIt();
    void resizeDialogByKeys_data();
    void resizeDialogByKeys();
    void resizeDialogRefusesWhatNoPictureCanBeAndEscChangesNothing();
    void canvasDialogAnchorsAndFills();
    void sizeWords_data();
    void sizeWords();
    void bandKeepsTheChosenShape();

private:
    frmImage* open(const QString& name, const QImage& picture);
    // Polls for up to a minute until the window's effect has ended; it returns at once if none was
    // started.
    void waitForEffect(frmImage* window)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!m_rig.effects->running(*window), 60000);
    }
    // Triggers the menu item, then looks for the dialog among the window's children. Activating it
    // lets the key clicks that follow reach it. Null means the item opened no dialog, and callers
    // check for that.
    template <typename Dialog> Dialog* openDialog(frmImage* window, const QString& item)
    {
        window->actionFor(item)->trigger();
        Dialog* dialog = window->findChild<Dialog*>();
        if (dialog)
            dialog->activateWindow();
        return dialog;
    }

    QTemporaryDir m_dir;
    editing_rig::Rig m_rig;
};

void ImageSizeTest::init()
{
    m_rig.setUp(false); // the size items end the menu here
}

void ImageSizeTest::cleanup()
{
    m_rig.tearDown();
}

frmImage* ImageSizeTest::open(const QString& name, const QImage& picture)
{
    // Pictures are written into this test's temporary directory before the window opens them.
    return m_rig.open(m_dir.path(), name, picture);
}

void ImageSizeTest::sizeItemsFollowTheEffectsMenu()
{
    frmImage* window = open(QStringLiteral("menu.png"), fixtures::TwoTone());
    const auto* effects = qobject_cast<QMenu*>(window->mnuSelection()->parent());
    QVERIFY(effects);
    QStringList shown;
    for (QAction* item : effects->actions())
        shown << (item->isSeparator() ? QStringLiteral("-") : item->text());
    // The effects and "&Selection" as they were, then the size items.
    const qsizetype selection = shown.indexOf(QStringLiteral("&Selection"));
    // "&Selection" must sit right after "Convert to 24-bit", with the size items only after it.
    QCOMPARE(selection, shown.indexOf(QStringLiteral("Convert to 24-bit")) + 1);
    QCOMPARE(shown.mid(selection + 1),
             (QStringList{"-", "Resize Image...", "Canvas Size...", "Crop Aspect Ratio"}));
    QStringList shapes;
    for (QAction* item : window->actionFor(QStringLiteral("Crop Aspect Ratio"))->menu()->actions())
        shapes << item->text() + (item->isChecked() ? QStringLiteral(" *") : QString());
    QCOMPARE(shapes, (QStringList{"Free *", "1:1", "3:2", "4:3", "16:9", "Picture's Own"}));
}

void ImageSizeTest::redoByItsKeysAndANewChangeDropsIt()
{
    frmImage* window = open(QStringLiteral("redo.png"), fixtures::TwoTone());
    // The window must be active, or the key clicks below would not reach its undo and redo
    // shortcuts.
    QVERIFY(QTest::qWaitForWindowActive(window));
    ImagingControl* control = window->ImagX();
    const QImage original = control->picture();
    window->actionFor(QStringLiteral("&Negative"))->trigger();
    waitForEffect(window);
    const QImage negative = control->picture();
    window->actionFor(QStringLiteral("Rotate 90"))->trigger();
    waitForEffect(window);
    const QImage turned = control->picture();
    // Rotate 90 swaps the sides of the 64 x 40 picture.
    QCOMPARE(turned.size(), QSize(40, 64));

    // Two undo steps, one for each effect, lead back to the opened pixels.
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(control->picture(), original);
    // Both keys redo; undo and redo leave the mark as the change set it.
    QTest::keyClick(window, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(control->picture(), negative);
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(control->picture(), turned);
    // A redo at the end of the history changes nothing.
    QTest::keyClick(window, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(control->picture(), turned);
    QVERIFY(Marked(window));

    // Undone once, then flipped: the turn can no longer be redone.
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(control->picture(), negative);
    window->actionFor(QStringLiteral("&Flip"))->trigger();
    waitForEffect(window);
    const QImage flipped = control->picture();
    // Flip mirrors top to bottom, which is mirrored(false, true).
    QCOMPARE(flipped, negative.mirrored(false, true));
    // Neither redo key brings the turn back once the flip is a new step after the undo.
    QTest::keyClick(window, Qt::Key_Y, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(control->picture(), flipped);
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(control->picture(), negative);
    QVERIFY(Marked(window));
}

void ImageSizeTest::resizeDialogByKeys_data()
{
    QTest::addColumn<bool>("percent");
    // In the rows below the expected sizes follow from the 90 x 60 scene: 150 percent locked gives
    // 135 x 90; 61 wide locked gives 61 * 60 / 90 = 40.67, rounded to 41; 30 wide gives 20.
    QTest::addColumn<int>("filterSteps"); // Down presses from Lanczos3
    QTest::addColumn<QString>("width");
    QTest::addColumn<QString>("height"); // typed after the lock is turned off; empty: locked
    QTest::addColumn<QSize>("expected");
    QTest::addColumn<int>("kernel");
    QTest::newRow("lanczos3, unlocked") << false << 0 << "45"
                                        << "40" << QSize(45, 40) << int(VIPS_KERNEL_LANCZOS3);
    QTest::newRow("bicubic, 150 percent locked") << true << 1 << "150"
                                                 << "" << QSize(135, 90) << int(VIPS_KERNEL_CUBIC);
    QTest::newRow("bilinear, locked") << false << 2 << "61"
                                      << "" << QSize(61, 41) << int(VIPS_KERNEL_LINEAR);
    QTest::newRow("nearest, locked") << false << 3 << "30"
                                     << "" << QSize(30, 20) << int(VIPS_KERNEL_NEAREST);
}

void ImageSizeTest::resizeDialogByKeys()
{
    QFETCH(bool, percent);
    QFETCH(int, filterSteps);
    QFETCH(QString, width);
    QFETCH(QString, height);
    QFETCH(QSize, expected);
    QFETCH(int, kernel);
    const QImage scene = Scene(90, 60);
    frmImage* window = open(QStringLiteral("resize.png"), scene);
    auto* dialog = openDialog<frmResize>(window, QStringLiteral("Resize Image..."));
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    // The dialog opens locked to the picture's ratio and on the Lanczos3 filter.
    QCOMPARE(dialog->lockBox()->isChecked(), true);
    QCOMPARE(dialog->filterBox()->currentText(), QStringLiteral("Lanczos3"));

    if (percent)
        QTest::keyClick(dialog->unitBox(), Qt::Key_Down);
    for (int i = 0; i < filterSteps; ++i)
        QTest::keyClick(dialog->filterBox(), Qt::Key_Down);
    SelectAllAndType(dialog->widthBox(), width);
    if (!height.isEmpty()) {
        // Space on the focused check box turns the lock off, so the height can be typed freely.
        QTest::keyClick(dialog->lockBox(), Qt::Key_Space);
        QVERIFY(!dialog->lockBox()->isChecked());
        SelectAllAndType(dialog->heightBox(), height);
    } else {
        // Locked, the height followed the width.
        QCOMPARE(dialog->heightBox()->value(), percent ? width.toInt() : expected.height());
    }
    // The QPointer turns null once the accepted dialog is deleted, which is what the wait below
    // looks for.
    QPointer<frmResize> open = dialog;
    QTest::keyClick(dialog->heightBox(), Qt::Key_Return);
    QTRY_VERIFY(!open);
    waitForEffect(window);

    ImagingControl* control = window->ImagX();
    QCOMPARE(control->imageSize(), expected);
    // The dialog's filter must match libvips' kernel of the same name to within 1 per channel.
    const int off =
        LargestDifference(control->picture(), VipsResized(scene, expected, VipsKernel(kernel)));
    QVERIFY2(off <= 1, qPrintable(QString::number(off)));
    QVERIFY(Marked(window));
    QCOMPARE(control->history().count(), 1);
    // Each counter is at 1: one start and one stop of the busy animation for this single resize.
    QCOMPARE(m_rig.host->busyStarts, 1);
    QCOMPARE(m_rig.host->busyStops, 1);
    QVERIFY(control->undo());
    // The undo gives back the scene itself once it is converted back to RGB32.
    QCOMPARE(control->picture().convertToFormat(QImage::Format_RGB32), scene);
}

void ImageSizeTest::resizeDialogRefusesWhatNoPictureCanBeAndEscChangesNothing()
{
    frmImage* window = open(QStringLiteral("refuse.png"), fixtures::TwoTone());
    auto* dialog = openDialog<frmResize>(window, QStringLiteral("Resize Image..."));
    QVERIFY(dialog);
    const struct {
        const char* typed;
        const char* reason;
    } refused[] = {{"0", "at least 1 pixel"}, {"70000", "at most 65000 pixels"}};
    for (const auto& row : refused) {
        SelectAllAndType(dialog->widthBox(), QString::fromLatin1(row.typed));
        QVERIFY(!dialog->okButton()->isEnabled());
        QVERIFY2(dialog->problemLabel()->text().contains(QLatin1String(row.reason)),
                 qPrintable(dialog->problemLabel()->text()));
        // Return with OK disabled leaves the dialog open.
        QTest::keyClick(dialog->widthBox(), Qt::Key_Return);
        QVERIFY(dialog->isVisible());
    }
    // 20000 x 12500 has every side within the limit, but too many pixels.
    SelectAllAndType(dialog->widthBox(), QStringLiteral("20000"));
    // Locked, the height follows 20000 * 40 / 64 = 12500, and 20000 * 12500 = 250 million pixels.
    QCOMPARE(dialog->heightBox()->value(), 12500);
    QVERIFY(dialog->problemLabel()->text().contains(QLatin1String("120 megapixels")));
    QVERIFY(!dialog->okButton()->isEnabled());
    // 32 wide gives 32 x 20, which is valid, so OK is enabled again and the problem label hides.
    SelectAllAndType(dialog->widthBox(), QStringLiteral("32"));
    QVERIFY(dialog->okButton()->isEnabled());
    QVERIFY(dialog->problemLabel()->isHidden());

    QPointer<frmResize> open = dialog;
    QTest::keyClick(dialog->widthBox(), Qt::Key_Escape);
    QTRY_VERIFY(!open);
    // A zero wait lets posted events run, so an effect queued by mistake would already show as
    // running.
    QTest::qWait(0);
    QVERIFY(!m_rig.effects->running(*window));
    QCOMPARE(window->ImagX()->imageSize(), QSize(64, 40));
    QCOMPARE(window->ImagX()->history().count(), 0);
    QVERIFY(!Marked(window));
}

void ImageSizeTest::canvasDialogAnchorsAndFills()
{
    const QImage scene = Scene(40, 30);
    frmImage* window = open(QStringLiteral("canvas.png"), scene);
    auto* dialog = openDialog<frmCanvas>(window, QStringLiteral("Canvas Size..."));
    QVERIFY(dialog);
    // 4 is the default anchor; picking 8 gives the bottom-right placement checked below.
    QCOMPARE(dialog->anchors()->checkedId(), 4);
    SelectAllAndType(dialog->widthBox(), QStringLiteral("60"));
    SelectAllAndType(dialog->heightBox(), QStringLiteral("50"));
    QTest::mouseClick(dialog->anchors()->button(8), Qt::LeftButton);
    QCOMPARE(dialog->anchors()->checkedId(), 8);
    // Two Down presses on the fill box reach "Black".
    QTest::keyClick(dialog->fillBox(), Qt::Key_Down);
    QTest::keyClick(dialog->fillBox(), Qt::Key_Down);
    QCOMPARE(dialog->fillBox()->currentText(), QStringLiteral("Black"));
    QPointer<frmCanvas> open = dialog;
    // Keypad Enter accepts the dialog the same way Return does.
    QTest::keyClick(dialog->heightBox(), Qt::Key_Enter);
    QTRY_VERIFY(!open);
    waitForEffect(window);

    // Anchored bottom right: the picture in the last 40 x 30, black above and to the left.
    const QImage result = window->ImagX()->picture().convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(result.size(), QSize(60, 50));
    // 60 - 40 = 20 and 50 - 30 = 20, so the picture starts at (20, 20).
    QCOMPARE(result.copy(20, 20, 40, 30), scene.convertToFormat(QImage::Format_ARGB32));
    // The points sample the top-left corner, the bottom of the left strip, the right end of the
    // top strip and the middle of the left strip, all outside the picture.
    for (const QPoint& place : {QPoint(0, 0), QPoint(19, 49), QPoint(59, 19), QPoint(10, 30)})
        QCOMPARE(result.pixel(place), qRgba(0, 0, 0, 255));
    QVERIFY(Marked(window));
    QCOMPARE(window->ImagX()->history().count(), 1);
}

void ImageSizeTest::sizeWords_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QSize>("expected"); // the picture's size afterwards
    QTest::addColumn<bool>("changes");
    // The size of fixtures::TwoTone(), which every refused or no-op row must leave as it is.
    const QSize same(64, 40);
    QTest::newRow("resize both") << "resize"
                                 << "10,12" << QSize(10, 12) << true;
    // A zero side keeps the ratio: 40 * 32 / 64 = 20; in the next row 64 * 80 / 40 = 128, with the
    // spaces around the numbers ignored.
    QTest::newRow("resize width, height kept in ratio") << "resize"
                                                        << "32,0" << QSize(32, 20) << true;
    QTest::newRow("resize height, spaces") << "resize"
                                           << " 0 , 80 " << QSize(128, 80) << true;
    QTest::newRow("resize to its own size") << "resize"
                                            << "64,40" << same << false;
    QTest::newRow("resize 0,0") << "resize"
                                << "0,0" << same << false;
    QTest::newRow("resize negative") << "resize"
                                     << "-5,10" << same << false;
    QTest::newRow("resize a side too long") << "resize"
                                            << "70000,1" << same << false;
    QTest::newRow("resize too many pixels") << "resize"
                                            << "11000,11000" << same << false;
    QTest::newRow("resize beyond an int") << "resize"
                                          << "99999999999,1" << same << false;
    QTest::newRow("resize one number") << "resize"
                                       << "32" << same << false;
    QTest::newRow("resize words") << "resize"
                                  << "wide,tall" << same << false;
    QTest::newRow("crop") << "crop"
                          << "8,4,16,12" << QSize(16, 12) << true;
    QTest::newRow("crop the whole") << "crop"
                                    << "0,0,64,40" << same << false;
    QTest::newRow("crop past the edge") << "crop"
                                        << "60,0,10,10" << same << false;
    QTest::newRow("crop far off") << "crop"
                                  << "2147483000,0,10,10" << same << false;
    QTest::newRow("crop negative corner") << "crop"
                                          << "-1,0,5,5" << same << false;
    QTest::newRow("crop empty") << "crop"
                                << "0,0,0,5" << same << false;
    QTest::newRow("crop three numbers") << "crop"
                                        << "1,2,3" << same << false;
    QTest::newRow("canvas") << "canvas"
                            << "80,60" << QSize(80, 60) << true;
    QTest::newRow("canvas smaller") << "canvas"
                                    << "20,10" << QSize(20, 10) << true;
    QTest::newRow("canvas empty") << "canvas"
                                  << "0,10" << same << false;
    QTest::newRow("canvas too large") << "canvas"
                                      << "65001,10" << same << false;
}

void ImageSizeTest::sizeWords()
{
    QFETCH(QString, word);
    QFETCH(QString, argument);
    QFETCH(QSize, expected);
    QFETCH(bool, changes);
    const QImage source = fixtures::TwoTone();
    frmImage* window = open(QStringLiteral("words.png"), source);
    ImagingControl* control = window->ImagX();
    // A known background colour, so the canvas fill can be checked by its pixels.
    control->setBackgroundColor(QColor(10, 20, 30));
    // applyWord gives back a GeometryCommand: ok() and changes say what happened, problem says why
    // it was refused.
    const GeometryCommand command = m_rig.geometry->applyWord(*window, word, argument);
    QCOMPARE(command.ok() && command.changes, changes);
    // A refusal says why; the picture as it is needs no reason.
    QCOMPARE(command.problem.isEmpty(), command.ok());
    // Also waits when nothing was started; the wait then ends at once.
    waitForEffect(window);
    QCOMPARE(control->imageSize(), expected);
    QCOMPARE(Marked(window), changes);
    QCOMPARE(control->history().count(), changes ? 1 : 0);
    if (!changes)
        return;
    const QImage now = control->picture().convertToFormat(QImage::Format_RGB32);
    if (word == QLatin1String("crop"))
        QCOMPARE(now, source.copy(8, 4, 16, 12));
    if (argument == QLatin1String("80,60")) {
        // Centred on the window's background colour.
        QCOMPARE(now.copy(8, 10, 64, 40), source);
        QCOMPARE(now.pixel(0, 0), qRgb(10, 20, 30));
        QCOMPARE(now.pixel(79, 59), qRgb(10, 20, 30));
    }
    if (argument == QLatin1String("20,10"))
        QCOMPARE(now, source.copy(22, 15, 20, 10));
}

void ImageSizeTest::bandKeepsTheChosenShape()
{
    frmImage* window = open(QStringLiteral("shape.png"), fixtures::TwoTone(300, 200));
    ImagingControl* control = window->ImagX();
    QWidget* view = control->viewport();
    // Fitted without enlarging, the picture shows at actual size, centred in the control.
    const QPoint origin((view->width() - 300) / 2, (view->height() - 200) / 2);
    // The move through the midpoint gives the control a drag in progress before it reaches the end
    // point; the band after release is returned.
    auto drag = [&](QPoint from, QPoint to) {
        QTest::mousePress(view, Qt::LeftButton, {}, origin + from);
        QTest::mouseMove(view, origin + (from + to) / 2);
        QTest::mouseMove(view, origin + to);
        QTest::mouseRelease(view, Qt::LeftButton, {}, origin + to);
        return control->bandRect();
    };
    const struct {
        const char* item;
        double ratio;
        QPoint from, to;
    } shapes[] = {
        {"16:9", 16.0 / 9, {20, 20}, {220, 60}},
        {"1:1", 1.0, {250, 150}, {200, 20}},      // up and left, the taller side leads
        {"4:3", 4.0 / 3, {100, 100}, {290, 190}}, // kept within the picture
        {"Picture's Own", 1.5, {20, 20}, {60, 200}},
    };
    for (const auto& shape : shapes) {
        // Picking the shape item sets the ratio used by the drag that follows.
        window->actionFor(QString::fromUtf8(shape.item))->trigger();
        const QRect band = drag(shape.from, shape.to);
        QVERIFY2(!band.isEmpty(), shape.item);
        // Even a drag past the picture's edge leaves the band inside the 300 x 200 picture.
        QVERIFY(QRect(0, 0, 300, 200).contains(band));
        // Whole pixels: the band may round a pixel either way.
        QVERIFY2(std::abs(band.width() - band.height() * shape.ratio) <= shape.ratio + 1,
                 qPrintable(QStringLiteral("%1: %2 x %3")
                                .arg(QString::fromUtf8(shape.item))
                                .arg(band.width())
                                .arg(band.height())));
    }
    // Chopped, the picture takes the band's shape.
    const QRect own = control->bandRect();
    window->actionFor(QStringLiteral("&Chop"))->trigger();
    QCOMPARE(control->imageSize(), own.size());

    window->actionFor(QStringLiteral("Free"))->trigger();
    // With "Free" the band is just the dragged rectangle, from (10, 10) to (50, 150).
    QCOMPARE(drag({10, 10}, {50, 150}).size(), QSize(40, 140));
}

// Creates the application object and runs each slot in turn, calling init and cleanup around each
// test.
QTEST_MAIN(ImageSizeTest)
#include "image_size_test.moc"

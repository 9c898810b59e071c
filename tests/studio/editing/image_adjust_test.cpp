// The effects with sliders in real image windows: the "Ad&just" items after the size items,
// each dialog driven by keys and clicks with the preview following its sliders, OK running
// the effect as RunImageOp runs it with those numbers, Cancel and Esc leaving the picture, its
// history and its mark alone, stale previews giving way to the latest, a band limiting both,
// and the "adjust:" word's numbers.

#include "editing_rig.h"
#include "imaging_fixtures.h"
#include "platform/image/display_colour.h"
#include "platform/image/effects/operations.h"
#include "studio/common/open_windows.h"
#include "studio/editing/adjust_preview.h"
#include "studio/editing/editing_host.h"
#include "studio/editing/effect_table.h"
#include "studio/editing/frm_adjust.h"
#include "studio/editing/image_adjust.h"
#include "studio/editing/image_effects.h"
#include "studio/editing/image_geometry.h"
#include "studio/editing/image_merge.h"
#include "studio/imaging/frm_image.h"
#include "studio/imaging/image_open.h"
#include "studio/imaging/image_window_host.h"
#include "studio/imaging/image_window_set.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace pixmoor;
using ks::platform::ImageOp;
using ks::platform::ImagingControl;

namespace {

// Ramps in every colour with a fine checker over them, so that colour changes, blurs, noise
// and moved pixels all show.
QImage Scene(int width, int height)
{
    // Example at width 96: red runs from 30 at x 0 to 200 at x 95, plus 50 on checker squares, so
    // up to 250. Green runs from 40 to 200 down the height. Blue is 200 or 150. qMax(1, …) keeps a
    // side of one pixel from dividing by zero.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Four-pixel squares alternate: (4,0) gives 1, which is odd, so 50; (4,4) gives 2,
            // which is even, so 0.
            const int checker = ((x / 4 + y / 4) % 2) ? 50 : 0;
            image.setPixel(x, y,
                           qRgb(30 + x * 170 / qMax(1, width - 1) + checker,
                                40 + y * 160 / qMax(1, height - 1), 200 - checker));
        }
    }
    return image;
}

// Images are compared after being brought to one format, because the control may hand back a
// format other than the source's.
QImage Rgb32(const QImage& image)
{
    return image.convertToFormat(QImage::Format_RGB32);
}

// A changed image's window caption carries the "S_" mark.
bool Marked(const frmImage* window)
{
    return window->caption().startsWith(QLatin1String("S_"));
}

// A key pressed on the focused slider so many times; Tab moves on to the next slider.
struct Press {
    Qt::Key key;
    int times;
};

} // namespace

// Lets QList<Press> serve as a test data column.
Q_DECLARE_METATYPE(Press)

class ImageAdjustTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void init();
    void cleanup();

    void adjustItemsFollowTheSizeItems();
    void sliderKeysPreviewAndOkRunsTheEffect_data();
    void sliderKeysPreviewAndOkRunsTheEffect();
    void cancelAndEscLeaveEverythingAsItWas_data();
    void cancelAndEscLeaveEverythingAsItWas();
    void levelsCarryOverBetweenTheItemAndTheDialog();
    void theLatestValuesWinOverStalePreviews();
    void aBandLimitsThePreviewAndTheEffect();
    void closingTheWindowWithTheDialogOpenIsSafe();
    void adjustWords_data();
    void adjustWords();

private:
    frmImage* open(const QString& name, const QImage& picture);
    frmAdjust* openDialog(frmImage* window, const QString& caption);
    static AdjustPreview* previewOf(frmAdjust* dialog)
    {
        // Finds the preview helper the dialog owns; it is null if the dialog has none.
        return dialog->findChild<AdjustPreview*>();
    }
    void waitForEffect(frmImage* window)
    {
        // Waits up to a minute for the window's effect to end.
        QTRY_VERIFY_WITH_TIMEOUT(!m_rig.effects->running(*window), 60000);
    }

    QTemporaryDir m_dir;
    editing_rig::Rig m_rig;
};

void ImageAdjustTest::init()
{
    m_rig.setUp();
}

void ImageAdjustTest::cleanup()
{
    m_rig.tearDown();
}

frmImage* ImageAdjustTest::open(const QString& name, const QImage& picture)
{
    return m_rig.open(m_dir.path(), name, picture);
}

frmAdjust* ImageAdjustTest::openDialog(frmImage* window, const QString& caption)
{
    // Returns null when the window has no item with that caption. Triggering the item opens the
    // dialog as a child of the window.
    QAction* item = window->actionFor(caption);
    if (!item)
        return nullptr;
    item->trigger();
    auto* dialog = window->findChild<frmAdjust*>();
    if (dialog) {
        // The dialog is made active so that key clicks sent to the focus widget reach its sliders.
        // Tests that need the dialog active check it themselves.
        dialog->activateWindow();
        (void)QTest::qWaitForWindowActive(dialog);
    }
    return dialog;
}

void ImageAdjustTest::adjustItemsFollowTheSizeItems()
{
    frmImage* window = open(QStringLiteral("menu.png"), fixtures::TwoTone());
    // The effects menu is reached as the parent of the selection submenu.
    const auto* effects = qobject_cast<QMenu*>(window->mnuSelection()->parent());
    QVERIFY(effects);
    QStringList shown;
    for (QAction* item : effects->actions())
        shown << (item->isSeparator() ? QStringLiteral("-") : item->text());
    // The one-click items stay where they were; the dialogs come last.
    QCOMPARE(shown.indexOf(QStringLiteral("&Selection")),
             shown.indexOf(QStringLiteral("Convert to 24-bit")) + 1);
    // Everything from "Crop Aspect Ratio" to the end: a separator, then the adjust submenu.
    QCOMPARE(shown.mid(shown.indexOf(QStringLiteral("Crop Aspect Ratio"))),
             (QStringList{"Crop Aspect Ratio", "-", "Ad&just"}));
    QStringList items;
    for (QAction* item : window->actionFor(QStringLiteral("Ad&just"))->menu()->actions())
        items << item->text();
    QCOMPARE(items, (QStringList{"&Brightness...", "&Contrast...", "&Adjust RGB...", "&Soften...",
                                 "S&harpen...", "&Noise...", "&Mosaic...", "&Ripple...",
                                 "&Twist...", "S&wirl...", "R&otate..."}));
}

// Each row gives the opening slider values, the keys to press, the first slider's label
// afterwards, and the op and arguments that OK must match.
void ImageAdjustTest::sliderKeysPreviewAndOkRunsTheEffect_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QList<int>>("first"); // the sliders as the dialog opens
    QTest::addColumn<QList<Press>>("keys");
    QTest::addColumn<QString>("shownValue"); // the first slider's value as it reads
    QTest::addColumn<int>("op");
    QTest::addColumn<QList<double>>("args");
    QTest::newRow("brightness, three steps up")
        << "&Brightness..." << QList<int>{20} << QList<Press>{{Qt::Key_Right, 3}} << "23"
        << int(ImageOp::Brightness) << QList<double>{23};
    // One page down takes 15 to -15, so a page on this slider is 30.
    QTest::newRow("contrast, a page down")
        << "&Contrast..." << QList<int>{15} << QList<Press>{{Qt::Key_PageDown, 1}} << "-15"
        << int(ImageOp::Contrast) << QList<double>{-15};
    // Tab moves to the green slider and takes it from -20 to -25. The first slider still reads 20.
    // The arguments start with a 1 ahead of the three slider values.
    QTest::newRow("adjust RGB, green down five")
        << "&Adjust RGB..." << QList<int>{20, -20, -20}
        << QList<Press>{{Qt::Key_Tab, 1}, {Qt::Key_Left, 5}} << "20" << int(ImageOp::ColourAdjust)
        << QList<double>{1, 20, -25, -20};
    QTest::newRow("soften, the next level and one more")
        << "&Soften..." << QList<int>{1} << QList<Press>{{Qt::Key_Right, 1}} << "2"
        << int(ImageOp::Soften) << QList<double>{2};
    QTest::newRow("sharpen, two levels")
        << "S&harpen..." << QList<int>{1} << QList<Press>{{Qt::Key_Up, 1}} << "2"
        << int(ImageOp::Sharpen) << QList<double>{2};
    // Two pages up take 10 to 30; the second slider's 60 goes into the arguments unchanged.
    QTest::newRow("noise, a larger share")
        << "&Noise..." << QList<int>{10, 60} << QList<Press>{{Qt::Key_PageUp, 2}} << "30"
        << int(ImageOp::Noise) << QList<double>{30, 60};
    QTest::newRow("mosaic, level three")
        << "&Mosaic..." << QList<int>{1} << QList<Press>{{Qt::Key_Right, 2}} << "3"
        << int(ImageOp::Mosaic) << QList<double>{3};
    // The first slider goes from 10 to 14. Two Tabs reach the third slider, and End sets it to its
    // top, 2.
    QTest::newRow("ripple, up and down only")
        << "&Ripple..." << QList<int>{10, 8, 0}
        << QList<Press>{{Qt::Key_Right, 4}, {Qt::Key_Tab, 2}, {Qt::Key_End, 1}} << "14"
        << int(ImageOp::Ripple) << QList<double>{14, 8, 2};
    QTest::newRow("twist, fewer rings")
        << "&Twist..." << QList<int>{4, 3} << QList<Press>{{Qt::Key_Tab, 1}, {Qt::Key_Left, 1}}
        << "4" << int(ImageOp::Twist) << QList<double>{4, 2};
    // Two pages down take 90 to -198, a page of 144.
    QTest::newRow("swirl, the other way")
        << "S&wirl..." << QList<int>{90} << QList<Press>{{Qt::Key_PageDown, 2}} << "-198"
        << int(ImageOp::Swirl) << QList<double>{-198};
    // Home goes to the lowest value, 1, and 29 steps right make 30.
    QTest::newRow("rotation, 30 degrees")
        << "R&otate..." << QList<int>{90} << QList<Press>{{Qt::Key_Home, 1}, {Qt::Key_Right, 29}}
        << "30" << int(ImageOp::Rotate) << QList<double>{30};
}

void ImageAdjustTest::sliderKeysPreviewAndOkRunsTheEffect()
{
    QFETCH(QString, caption);
    QFETCH(QList<int>, first);
    QFETCH(QList<Press>, keys);
    QFETCH(QString, shownValue);
    QFETCH(int, op);
    QFETCH(QList<double>, args);
    const QImage scene = Scene(96, 64);
    frmImage* window = open(QStringLiteral("adjust.png"), scene);
    ImagingControl* control = window->ImagX();
    const QImage before = control->picture();
    frmAdjust* dialog = openDialog(window, caption);
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->values(), first);
    // The effect at its menu strength shows at once.
    QTRY_VERIFY_WITH_TIMEOUT(!control->preview().isNull(), 30000);
    // Kept so the wait after the keys can tell a new preview from this one.
    const QImage firstPreview = control->preview();
    QVERIFY(Rgb32(firstPreview) != Rgb32(before));
    // Previews never touch the picture itself.
    QCOMPARE(control->picture(), before);

    QVERIFY(dialog->isActiveWindow());
    // The first slider has focus when the dialog opens. Tab moves focus on, so later presses go to
    // the next slider.
    for (const Press& press : keys) {
        for (int i = 0; i < press.times; ++i)
            QTest::keyClick(QApplication::focusWidget(), press.key);
    }
    QCOMPARE(dialog->valueLabel(0)->text(), shownValue);
    QTRY_VERIFY_WITH_TIMEOUT(!control->preview().isNull() && control->preview() != firstPreview,
                             30000);
    QCOMPARE(control->picture(), before);
    // Previews add nothing to the history.
    QCOMPARE(control->history().count(), 0);

    QPointer<frmAdjust> still = dialog;
    // Return accepts the dialog as OK does. The QPointer turning null shows that the dialog was
    // deleted.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(!still);
    waitForEffect(window);
    QVERIFY(control->preview().isNull());
    // The expected picture comes from running the op directly on the original with the row's
    // arguments.
    const QImage expected = ks::platform::RunImageOp(ImageOp(op), args, before);
    QVERIFY(!expected.isNull());
    QCOMPARE(Rgb32(control->picture()), Rgb32(expected));
    // OK adds exactly one history entry and marks the caption.
    QCOMPARE(control->history().count(), 1);
    QVERIFY(Marked(window));
}

void ImageAdjustTest::cancelAndEscLeaveEverythingAsItWas_data()
{
    QTest::addColumn<bool>("byEsc");
    QTest::newRow("Esc") << true;
    QTest::newRow("Cancel clicked") << false;
}

void ImageAdjustTest::cancelAndEscLeaveEverythingAsItWas()
{
    QFETCH(bool, byEsc);
    frmImage* window = open(QStringLiteral("cancel.png"), Scene(80, 60));
    ImagingControl* control = window->ImagX();
    const QImage before = control->picture();
    const QString caption = window->caption();
    // Saved so the test can check that cancelling does not move the image's soften level.
    const int level = control->document().level(ks::platform::ImageDocument::Level::Soften);
    frmAdjust* dialog = openDialog(window, QStringLiteral("&Soften..."));
    QVERIFY(dialog);
    QTRY_VERIFY_WITH_TIMEOUT(!control->preview().isNull(), 30000);
    const QImage firstPreview = control->preview();
    // End pushes the slider to its top, so a different preview must follow.
    QTest::keyClick(dialog->slider(0), Qt::Key_End);
    QTRY_VERIFY_WITH_TIMEOUT(control->preview() != firstPreview && !control->preview().isNull(),
                             30000);

    QPointer<frmAdjust> still = dialog;
    if (byEsc) {
        QTest::keyClick(dialog->slider(0), Qt::Key_Escape);
    } else {
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        QVERIFY(buttons);
        QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    }
    QTRY_VERIFY(!still);
    QVERIFY(control->preview().isNull());
    QVERIFY(!m_rig.effects->running(*window));
    QCOMPARE(control->picture(), before);
    QCOMPARE(control->history().count(), 0);
    // Neither the caption nor its mark may change on cancel.
    QCOMPARE(window->caption(), caption);
    QVERIFY(!Marked(window));
    QCOMPARE(control->document().level(ks::platform::ImageDocument::Level::Soften), level);
}

void ImageAdjustTest::levelsCarryOverBetweenTheItemAndTheDialog()
{
    using Level = ks::platform::ImageDocument::Level;
    frmImage* window = open(QStringLiteral("levels.png"), Scene(64, 48));
    ImagingControl* control = window->ImagX();
    // The plain item, without dots, runs at once and sets the mosaic level to 1.
    window->actionFor(QStringLiteral("&Mosaic"))->trigger();
    waitForEffect(window);
    QCOMPARE(control->document().level(Level::Mosaic), 1);
    // The dialog starts where the item would go next, and its level is the image's after OK.
    frmAdjust* dialog = openDialog(window, QStringLiteral("&Mosaic..."));
    QVERIFY(dialog);
    // The dialog opens at the level after the image's current one, 2. Two steps right make 4.
    QCOMPARE(dialog->values(), QList<int>{2});
    QTest::keyClick(dialog->slider(0), Qt::Key_Right);
    QTest::keyClick(dialog->slider(0), Qt::Key_Right);
    QPointer<frmAdjust> still = dialog;
    QTest::keyClick(dialog->slider(0), Qt::Key_Enter);
    QTRY_VERIFY(!still);
    waitForEffect(window);
    QCOMPARE(control->document().level(Level::Mosaic), 4);
    // Two entries: one from the item and one from the dialog.
    QCOMPARE(control->history().count(), 2);
    const QImage before = control->picture();
    window->actionFor(QStringLiteral("&Mosaic"))->trigger();
    waitForEffect(window);
    // The item then goes one past the dialog's 4. Its result equals Mosaic 5 run on the picture
    // from before it.
    QCOMPARE(control->document().level(Level::Mosaic), 5);
    QCOMPARE(Rgb32(control->picture()),
             Rgb32(ks::platform::RunImageOp(ImageOp::Mosaic, {5}, before)));
}

void ImageAdjustTest::theLatestValuesWinOverStalePreviews()
{
    // Larger than the view: the preview works on a reduced copy.
    const QImage scene = Scene(1800, 1200);
    frmImage* window = open(QStringLiteral("large.png"), scene);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    ImagingControl* control = window->ImagX();
    frmAdjust* dialog = openDialog(window, QStringLiteral("&Brightness..."));
    QVERIFY(dialog);
    AdjustPreview* preview = previewOf(dialog);
    QVERIFY(preview);
    QTRY_VERIFY_WITH_TIMEOUT(!control->preview().isNull(), 30000);
    // For an image larger than the view, the preview is the size of the reduced copy: smaller than
    // the scene, and no wider than the viewport in device pixels.
    const QSize reduced = control->preview().size();
    QCOMPARE(preview->reducedCopy().size(), reduced);
    QVERIFY(reduced.width() < scene.width() && reduced.height() < scene.height());
    QVERIFY(reduced.width() <= control->viewport()->width() * control->devicePixelRatio());

    // Many values in a row, faster than the previews come: the last one is what shows.
    for (int i = 0; i < 25; ++i)
        QTest::keyClick(dialog->slider(0), Qt::Key_Right);
    // Brightness opens at 20; 25 steps right make 45.
    QCOMPARE(dialog->values(), QList<int>{45});
    const int shownBefore = preview->shownCount();
    // Waits until at least one preview has been shown since the key presses.
    QTRY_VERIFY_WITH_TIMEOUT(preview->shownCount() > shownBefore, 30000);
    // The reduced copy at 45 levels.
    const auto showsTheLatest = [control, preview] {
        const QImage shown = control->preview();
        if (shown.isNull() || preview->reducedCopy().isNull())
            return false;
        const QImage expected = ks::platform::ToDisplayColours(
            ks::platform::RunImageOp(ImageOp::Brightness, {45}, preview->reducedCopy()),
            control->document().colourSpace());
        return Rgb32(shown) == Rgb32(expected);
    };
    QTRY_VERIFY_WITH_TIMEOUT(showsTheLatest(), 30000);
    QCOMPARE(control->history().count(), 0);
    QCOMPARE(Rgb32(control->picture()), scene);

    QPointer<frmAdjust> still = dialog;
    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    QTRY_VERIFY(!still);
    waitForEffect(window);
    // OK runs on the full scene, not on the reduced copy.
    QCOMPARE(Rgb32(control->picture()),
             Rgb32(ks::platform::RunImageOp(ImageOp::Brightness, {45}, scene)));
    QCOMPARE(control->history().count(), 1);
}

void ImageAdjustTest::aBandLimitsThePreviewAndTheEffect()
{
    const QImage scene = Scene(300, 200);
    frmImage* window = open(QStringLiteral("band.png"), scene);
    ImagingControl* control = window->ImagX();
    const QImage before = control->picture();
    // A band is dragged from (60,40) to (200,160). The check below only needs it to be non-trivial
    // and smaller than the image.
    control->startBand(60, 40);
    control->dragBandTo(200, 160);
    const QRect band = control->bandRect();
    QVERIFY(band.width() > 10 && band.height() > 10 && band != QRect(QPoint(), scene.size()));

    frmAdjust* dialog = openDialog(window, QStringLiteral("&Contrast..."));
    QVERIFY(dialog);
    QTRY_VERIFY_WITH_TIMEOUT(!control->preview().isNull(), 30000);
    const QImage shown = Rgb32(control->preview());
    // This image fits the view, so the preview keeps the scene's full size.
    QCOMPARE(shown.size(), scene.size());
    // 15 is the contrast dialog's opening value.
    const QImage whole = Rgb32(ks::platform::RunImageOp(ImageOp::Contrast, {15}, before));
    // Every third pixel is checked: inside the band it must hold the contrasted value, and outside
    // it the original.
    for (int y = 0; y < scene.height(); y += 3) {
        for (int x = 0; x < scene.width(); x += 3) {
            const QRgb expected = band.contains(x, y) ? whole.pixel(x, y) : scene.pixel(x, y);
            QCOMPARE(shown.pixel(x, y), expected);
        }
    }
    QPointer<frmAdjust> still = dialog;
    QTest::keyClick(dialog->slider(0), Qt::Key_Return);
    QTRY_VERIFY(!still);
    waitForEffect(window);
    const QImage after = Rgb32(control->picture());
    // After OK, the picture matches the preview at the same sampled points, so the effect stays
    // within the band too.
    for (int y = 0; y < scene.height(); y += 3) {
        for (int x = 0; x < scene.width(); x += 3)
            QCOMPARE(after.pixel(x, y), shown.pixel(x, y));
    }
}

void ImageAdjustTest::closingTheWindowWithTheDialogOpenIsSafe()
{
    QPointer<frmImage> window = open(QStringLiteral("closing.png"), Scene(1200, 900));
    frmAdjust* dialog = openDialog(window, QStringLiteral("S&wirl..."));
    QVERIFY(dialog);
    QPointer<frmAdjust> still = dialog;
    // Paging up sets off previews of a 1200 by 900 image before the window goes.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(dialog->slider(0), Qt::Key_PageUp);
    m_rig.state.SkipSavePrompts = true;
    // Deleting the window deletes its child dialog at once, with no wait.
    delete window.data();
    QVERIFY(!still);
    // The previews called off end on their own; a new window works as usual.
    frmImage* next = open(QStringLiteral("next.png"), Scene(64, 48));
    frmAdjust* again = openDialog(next, QStringLiteral("&Brightness..."));
    QVERIFY(again);
    QTRY_VERIFY_WITH_TIMEOUT(!next->ImagX()->preview().isNull(), 30000);
}

void ImageAdjustTest::adjustWords_data()
{
    QTest::addColumn<QString>("argument");
    // For refused words, "problem" is a piece of text the refusal message must contain.
    QTest::addColumn<int>("op"); // -1: refused
    QTest::addColumn<QList<double>>("args");
    QTest::addColumn<QString>("problem");
    QTest::newRow("brightness") << "brightness,30" << int(ImageOp::Brightness) << QList<double>{30}
                                << "";
    // Spaces and letter case in the word are accepted. RGB gets the same leading 1 as the dialog's
    // arguments.
    QTest::newRow("adjust RGB, spaces, any case")
        << "AdjustRGB, 10 , 0, -5" << int(ImageOp::ColourAdjust) << QList<double>{1, 10, 0, -5}
        << "";
    QTest::newRow("ripple") << "ripple,5,3,1" << int(ImageOp::Ripple) << QList<double>{5, 3, 1}
                            << "";
    QTest::newRow("rotation") << "rotateany,45" << int(ImageOp::Rotate) << QList<double>{45} << "";
    QTest::newRow("no numbers") << "brightness" << -1 << QList<double>{} << "1 number";
    QTest::newRow("too many") << "swirl,10,20" << -1 << QList<double>{} << "1 number";
    QTest::newRow("out of range") << "contrast,500" << -1 << QList<double>{} << "-100 to 200";
    QTest::newRow("not a number") << "twist,4,x" << -1 << QList<double>{} << "whole one";
    // A rotation of 0 is refused; the allowed range starts at 1.
    QTest::newRow("no rotation by 0") << "rotateany,0" << -1 << QList<double>{} << "1 to 359";
    QTest::newRow("no sliders") << "emboss,1" << -1 << QList<double>{} << "emboss";
}

void ImageAdjustTest::adjustWords()
{
    QFETCH(QString, argument);
    QFETCH(int, op);
    QFETCH(QList<double>, args);
    QFETCH(QString, problem);
    const QImage scene = Scene(72, 48);
    frmImage* window = open(QStringLiteral("words.png"), scene);
    ImagingControl* control = window->ImagX();
    const QImage before = control->picture();
    // applyWord returns an empty string when it accepts a word, and otherwise the reason it
    // refused.
    const QString refused = m_rig.adjust->applyWord(*window, argument);
    // Also waited on for refused words, so that any effect run by mistake would show in the checks
    // below.
    waitForEffect(window);
    if (op < 0) {
        QVERIFY2(refused.contains(problem), qPrintable(refused));
        QCOMPARE(control->picture(), before);
        QCOMPARE(control->history().count(), 0);
        QVERIFY(!Marked(window));
        return;
    }
    QVERIFY2(refused.isEmpty(), qPrintable(refused));
    QCOMPARE(Rgb32(control->picture()), Rgb32(ks::platform::RunImageOp(ImageOp(op), args, before)));
    QCOMPARE(control->history().count(), 1);
    QVERIFY(Marked(window));
}

// QTEST_MAIN rather than the GUI-less form, because the tests show windows and dialogs.
QTEST_MAIN(ImageAdjustTest)
#include "image_adjust_test.moc"

// Effects on real image windows: the menu built from the table, ApplyEffect's band, mark and
// undo rules, one effect at a time with the work off the window thread, a window closed
// during an effect, the progress shown for a long effect and its Cancel, the custom rotation
// through the real value prompt, chop and tile.

#include "imaging_fixtures.h"
#include "studio/common/open_windows.h"
#include "studio/editing/editing_host.h"
#include "studio/editing/effect_progress_panel.h"
#include "studio/editing/effect_table.h"
#include "studio/editing/image_effects.h"
#include "studio/editing/image_merge.h"
#include "studio/imaging/frm_image.h"
#include "studio/imaging/image_open.h"
#include "studio/imaging/image_window_host.h"
#include "studio/imaging/image_window_set.h"
#include "suite/flat_button.h"
#include "suite/value_prompt.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <memory>

using namespace pixmoor;
using ks::platform::ImagingControl;

namespace {

// The studio's side: effects go to a real ImageEffects; the busy animation is counted.
class EffectsHost : public ImageWindowHost, public EditingHost {
public:
    ImageEffects* effects = nullptr;
    ImageWindowSet* windows = nullptr;
    int busyStarts = 0;
    int busyStops = 0;
    QString busyText;

    void openImage(const QString& path, bool newWindow) override
    {
        if (windows)
            OpenImage(*windows, path, newWindow, 0, 0);
    }
    void runBusy(const QString& text) override
    {
        ++busyStarts;
        busyText = text;
    }
    void stopBusy() override { ++busyStops; }
    void refreshWindowList() override { ++listRefreshes; }
    int listRefreshes = 0;
    void buildEffectsMenu(frmImage& window, QMenu* menu) override
    {
        effects->buildEffectsMenu(window, menu);
    }
    void applyEffect(frmImage& window, const QString& word) override
    {
        effects->ApplyEffect(window, word);
    }
};

ks::frmValue* OpenPrompt()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* prompt = qobject_cast<ks::frmValue*>(widget); prompt && prompt->isVisible())
            return prompt;
    }
    return nullptr;
}

} // namespace

class ImageEffectsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void init();
    void cleanup();

    void menuOffersTheTableInOrder();
    void anEffectMarksOnceAndIsOneUndoStep();
    void theWindowTakesNoSecondEffectMeanwhile();
    void closingTheWindowDuringAnEffectIsSafe();
    void cancelLeavesThePictureAsItWas();
    void effectsInSeveralWindowsAtOnceAllFinish_data();
    void effectsInSeveralWindowsAtOnceAllFinish();
    void aBandDraggedUpAndLeftLimitsTheEffect();
    void customRotation_data();
    void customRotation();
    void anAnswerAfterTheWindowClosedIsDropped();
    void chopCropsToTheBandAndWithoutOneChangesNothing();
    void tileFillsTheClientArea();

private:
    frmImage* open(const QString& name, QSize size = QSize(64, 40));
    void waitForEffect(frmImage* window);

    QTemporaryDir m_dir;
    StudioState m_state;
    std::unique_ptr<EffectsHost> m_host;
    std::unique_ptr<ImageMerge> m_merge;
    std::unique_ptr<ImageEffects> m_effects;
    std::unique_ptr<OpenWindows> m_openWindows;
    std::unique_ptr<ImageWindowSet> m_windows;
};

void ImageEffectsTest::init()
{
    m_state = StudioState();
    m_state.StudioLoaded = true;
    m_host = std::make_unique<EffectsHost>();
    m_merge = std::make_unique<ImageMerge>(m_state, *m_host);
    m_effects = std::make_unique<ImageEffects>(*m_host, *m_merge);
    m_host->effects = m_effects.get();
    m_openWindows = std::make_unique<OpenWindows>();
    m_windows = std::make_unique<ImageWindowSet>(m_state, *m_host, *m_openWindows);
    m_host->windows = m_windows.get();
    ks::ValueResult() = 0;
}

void ImageEffectsTest::cleanup()
{
    m_state.SkipSavePrompts = true;
    for (frmImage* window : m_windows->loaded())
        delete window;
    // Work still running lands nowhere.
    QTRY_VERIFY_WITH_TIMEOUT(!m_effects->anyRunning(), 60000);
    if (ks::frmValue* prompt = OpenPrompt())
        delete prompt;
    m_windows.reset();
    m_openWindows.reset();
    m_effects.reset();
    m_merge.reset();
    m_host.reset();
}

frmImage* ImageEffectsTest::open(const QString& name, QSize size)
{
    const QString path = m_dir.filePath(name);
    if (!QFile::exists(path))
        fixtures::TwoTone(size.width(), size.height()).save(path);
    bool newWindow = true;
    OpenImage(*m_windows, path, newWindow, 0, 0);
    return m_windows->loaded().last();
}

void ImageEffectsTest::waitForEffect(frmImage* window)
{
    QTRY_VERIFY_WITH_TIMEOUT(!m_effects->running(*window), 60000);
}

void ImageEffectsTest::menuOffersTheTableInOrder()
{
    frmImage* window = open(QStringLiteral("menu.png"));
    const auto* effects = qobject_cast<QMenu*>(window->mnuSelection()->parent());
    QVERIFY(effects);
    QStringList shown;
    for (QAction* item : effects->actions())
        shown << item->text();
    QStringList expected;
    for (const EffectRow& row : EffectTable()) {
        if (row.kind == EffectKind::Operation)
            expected << QString::fromLatin1(row.caption);
    }
    expected << QStringLiteral("&Selection");
    QCOMPARE(shown, expected);
}

void ImageEffectsTest::anEffectMarksOnceAndIsOneUndoStep()
{
    frmImage* window = open(QStringLiteral("mark.png"));
    const QImage original = window->ImagX()->picture();
    QCOMPARE(window->caption(), QStringLiteral("mark.png (0 of 0)"));

    window->actionFor(QStringLiteral("&Negative"))->trigger();
    QCOMPARE(m_host->busyText, QStringLiteral("Appling Image Effact"));
    waitForEffect(window);
    QCOMPARE(window->caption(), QStringLiteral("S_mark.png (0 of 0)"));
    QCOMPARE(m_host->listRefreshes, 1);

    window->actionFor(QStringLiteral("&Flip"))->trigger();
    waitForEffect(window);
    // Marked once only; the window list needs no new report.
    QCOMPARE(window->caption(), QStringLiteral("S_mark.png (0 of 0)"));
    QCOMPARE(m_host->listRefreshes, 1);
    QCOMPARE(m_host->busyStarts, 2);
    QCOMPARE(m_host->busyStops, 2);

    QCOMPARE(window->ImagX()->history().count(), 2);
    QVERIFY(window->ImagX()->undo());
    QVERIFY(window->ImagX()->undo());
    QCOMPARE(window->ImagX()->picture(), original);
}

void ImageEffectsTest::theWindowTakesNoSecondEffectMeanwhile()
{
    frmImage* window = open(QStringLiteral("busy.png"));
    const QImage original = window->ImagX()->picture();
    QVERIFY(m_effects->applyWord(*window, QStringLiteral("flip")));
    QVERIFY(m_effects->running(*window));
    // The first result lands through the event loop, so the second arrives while it works.
    QVERIFY(m_effects->applyWord(*window, QStringLiteral("negative")));
    waitForEffect(window);
    QCOMPARE(window->ImagX()->history().count(), 1);
    QCOMPARE(window->ImagX()->picture().pixel(0, 0), original.pixel(0, original.height() - 1));
}

void ImageEffectsTest::closingTheWindowDuringAnEffectIsSafe()
{
    frmImage* window = open(QStringLiteral("closing.png"), QSize(1200, 900));
    QSignalSpy finished(m_effects.get(), &ImageEffects::effectFinished);
    QVERIFY(m_effects->applyWord(*window, QStringLiteral("median")));
    m_state.SkipSavePrompts = true;
    QPointer<frmImage> closing = window;
    window->close();
    // Gone now, whether or not the effect's result is already waiting: a quick effect on a
    // fast machine must not outlive the window's deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!closing);
    QTRY_VERIFY_WITH_TIMEOUT(finished.count() == 1, 60000);
    QCOMPARE(finished.at(0).at(0).value<QObject*>(), nullptr);
    QVERIFY(!m_effects->anyRunning());
    QCOMPARE(m_host->busyStops, 1);
}

void ImageEffectsTest::cancelLeavesThePictureAsItWas()
{
    // Two windows at work at once, each with its own progress; large enough for the twist to
    // keep them waiting well past half a second.
    QList<QPointer<frmImage>> windows;
    QList<QImage> before;
    for (int i = 0; i < 2; ++i) {
        frmImage* window = open(QStringLiteral("cancel%1.png").arg(i), QSize(6000, 4000));
        window->resize(500, 400);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        before << window->ImagX()->picture();
        QCOMPARE(before.last().size(), QSize(6000, 4000));
        windows << window;
    }
    const QString caption = windows.at(0)->caption();
    for (frmImage* window : windows)
        window->actionFor(QStringLiteral("&Twist"))->trigger();
    QVERIFY(m_effects->running(*windows.at(0)) && m_effects->running(*windows.at(1)));
    const auto panel = [](frmImage* window) { return window->findChild<EffectProgressPanel*>(); };
    QVERIFY(panel(windows.at(0)) && panel(windows.at(1)));
    QVERIFY(panel(windows.at(0))->isHidden()); // not for work that ends quickly

    ks::uButton* cancel = panel(windows.at(0))->cancelButton();
    QTRY_VERIFY_WITH_TIMEOUT(cancel->isVisible(), 60000);
    QTest::mouseClick(cancel, Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(!m_effects->anyRunning(), 120000);

    // The cancelled picture is as it was: same pixels, no undo step, no mark.
    frmImage* cancelled = windows.at(0);
    QVERIFY(!panel(cancelled));
    QCOMPARE(cancelled->ImagX()->picture(), before.at(0));
    QCOMPARE(cancelled->ImagX()->history().count(), 0);
    QCOMPARE(cancelled->caption(), caption);
    // The other window's effect went on to its end.
    frmImage* other = windows.at(1);
    QVERIFY(!panel(other));
    QCOMPARE(other->ImagX()->history().count(), 1);
    QVERIFY(other->ImagX()->picture() != before.at(1));
    QVERIFY(other->caption().startsWith(QLatin1String("S_")));
    QCOMPARE(m_host->busyStops, 1); // once, when the last ended

    // Nothing holds the cancelled window up: its next effect applies as usual.
    cancelled->actionFor(QStringLiteral("&Negative"))->trigger();
    waitForEffect(cancelled);
    QCOMPARE(cancelled->ImagX()->history().count(), 1);
    QVERIFY(cancelled->caption().startsWith(QLatin1String("S_")));
}

void ImageEffectsTest::effectsInSeveralWindowsAtOnceAllFinish_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<int>("windows");
    QTest::newRow("median in two") << QStringLiteral("median") << 2;
    QTest::newRow("soften in two") << QStringLiteral("soften") << 2;
    QTest::newRow("median in three") << QStringLiteral("median") << 3;
    QTest::newRow("soften in three") << QStringLiteral("soften") << 3;
}

void ImageEffectsTest::effectsInSeveralWindowsAtOnceAllFinish()
{
    QFETCH(QString, word);
    QFETCH(int, windows);
    // Qt's global pool as small as on a two-core machine, whatever this one has: effects,
    // their pixel loops and Qt's smooth scaling for the painting must not wait on each other.
    QThreadPool* global = QThreadPool::globalInstance();
    const int threads = global->maxThreadCount();
    global->setMaxThreadCount(2);
    const auto restore = qScopeGuard([global, threads] { global->setMaxThreadCount(threads); });

    QList<QPointer<frmImage>> large;
    for (int i = 0; i < windows; ++i) {
        frmImage* window = open(QStringLiteral("large%1.png").arg(i), QSize(4000, 3000));
        window->resize(500, 400);
        window->show();
        // Decoded in full now, so that the effects below start one right after the other.
        QCOMPARE(window->ImagX()->picture().size(), QSize(4000, 3000));
        large << window;
    }
    for (frmImage* window : large)
        QVERIFY(m_effects->applyWord(*window, word));
    // Meanwhile the windows change size and repaint, so this thread scales the large
    // pictures smoothly again and again.
    int paints = 0;
    QTimer painting;
    painting.setInterval(20);
    connect(&painting, &QTimer::timeout, this, [&] {
        for (frmImage* window : large) {
            if (!window)
                continue;
            window->resize(window->width() == 500 ? 520 : 500, 400);
            window->layoutNow();
            window->ImagX()->repaint();
            ++paints;
        }
    });
    painting.start();
    QTRY_VERIFY_WITH_TIMEOUT(!m_effects->anyRunning(), 120000);
    painting.stop();
    QVERIFY(paints > 0);
    for (frmImage* window : large) {
        QVERIFY(window);
        QCOMPARE(window->ImagX()->history().count(), 1);
        QVERIFY(window->caption().startsWith(QStringLiteral("S_")));
    }
}

void ImageEffectsTest::aBandDraggedUpAndLeftLimitsTheEffect()
{
    frmImage* window = open(QStringLiteral("band.png"), QSize(300, 200));
    window->resize(600, 500);
    window->layoutNow();
    ImagingControl* control = window->ImagX();
    const QImage before = control->picture();
    // From lower right to upper left: the control's band has a negative width and height.
    control->startBand(200, 160);
    control->dragBandTo(60, 40);
    const QRect band = control->bandRect();
    QVERIFY(band.width() > 10 && band.height() > 10);
    QVERIFY(m_effects->applyWord(*window, QStringLiteral("negative")));
    waitForEffect(window);
    const QImage after = control->picture().convertToFormat(before.format());
    for (int y = 0; y < before.height(); y += 3) {
        for (int x = 0; x < before.width(); x += 3) {
            const bool inside = band.contains(x, y);
            QCOMPARE(after.pixel(x, y) != before.pixel(x, y), inside);
        }
    }
    // The band stays drawn and limits the next effect too.
    QVERIFY(control->hasBand());
    QCOMPARE(control->effectArea(), band);
    // Without a band the next effect works on the whole image.
    control->removeBand();
    QVERIFY(m_effects->applyWord(*window, QStringLiteral("negative")));
    waitForEffect(window);
    QCOMPARE(control->effectArea(), QRect());
}

void ImageEffectsTest::customRotation_data()
{
    QTest::addColumn<QStringList>("answers"); // typed values, or "reject"
    QTest::addColumn<bool>("turned");
    QTest::addColumn<bool>("stillAsking");
    QTest::newRow("rejected") << QStringList{QStringLiteral("reject")} << false << false;
    QTest::newRow("zero keeps asking") << QStringList{QStringLiteral("0")} << false << true;
    QTest::newRow("zero, then 45")
        << QStringList{QStringLiteral("0"), QStringLiteral("45")} << true << false;
    QTest::newRow("45") << QStringList{QStringLiteral("45")} << true << false;
}

void ImageEffectsTest::customRotation()
{
    QFETCH(QStringList, answers);
    QFETCH(bool, turned);
    QFETCH(bool, stillAsking);
    frmImage* window = open(QStringLiteral("turn.png"), QSize(100, 50));
    window->actionFor(QStringLiteral("Rotate Custome..."))->trigger();
    QTimer* poll = window->findChild<QTimer*>(QStringLiteral("CheckVal"));
    QVERIFY(poll && poll->isActive());
    for (const QString& answer : answers) {
        ks::frmValue* prompt = OpenPrompt();
        if (!prompt) {
            // An accepted value of 0 closed the prompt; the poll waits for a new one.
            prompt = ks::ShowValuePrompt(QStringLiteral("90"));
        }
        QCOMPARE(prompt->Text1()->text(), QStringLiteral("90"));
        if (answer == QLatin1String("reject")) {
            Q_EMIT prompt->Command2()->Click();
        } else {
            prompt->Text1()->setText(answer);
            Q_EMIT prompt->Command1()->Click();
        }
        QTRY_VERIFY(ks::ValueResult() == 0 || ks::ValueResult() == answer.toInt());
        QTest::qWait(300); // several ticks of the poll
    }
    waitForEffect(window);
    QCOMPARE(poll->isActive(), stillAsking);
    const QSize size = window->ImagX()->imageSize();
    QCOMPARE(size != QSize(100, 50), turned);
    if (turned) {
        QVERIFY(std::abs(size.width() - 106) <= 3 && std::abs(size.height() - 106) <= 3);
        QCOMPARE(window->customValue(), QStringLiteral("45"));
    }
    QCOMPARE(window->caption().startsWith(QLatin1String("S_")), turned);
}

void ImageEffectsTest::anAnswerAfterTheWindowClosedIsDropped()
{
    frmImage* asking = open(QStringLiteral("asking.png"));
    asking->actionFor(QStringLiteral("Rotate Custome..."))->trigger();
    QVERIFY(OpenPrompt());
    m_state.SkipSavePrompts = true;
    delete asking;
    // The prompt went with its window, and nothing is left for the next asker.
    QTRY_VERIFY(!OpenPrompt());
    QCOMPARE(ks::ValueResult(), 0);

    frmImage* next = open(QStringLiteral("next.png"));
    next->actionFor(QStringLiteral("Rotate Custome..."))->trigger();
    QTest::qWait(300);
    QCOMPARE(next->ImagX()->imageSize(), QSize(64, 40));
    QVERIFY(!next->caption().startsWith(QLatin1String("S_")));
}

void ImageEffectsTest::chopCropsToTheBandAndWithoutOneChangesNothing()
{
    frmImage* window = open(QStringLiteral("chop.png"), QSize(300, 200));
    window->resize(600, 500);
    window->layoutNow();
    ImagingControl* control = window->ImagX();
    QAction* chop = window->actionFor(QStringLiteral("&Chop"));
    chop->trigger();
    QCOMPARE(control->imageSize(), QSize(300, 200));
    QVERIFY(!window->caption().startsWith(QLatin1String("S_")));
    QCOMPARE(control->history().count(), 0);

    control->startBand(20, 20);
    control->dragBandTo(120, 90);
    const QRect band = control->bandRect();
    QVERIFY(!band.isEmpty());
    chop->trigger();
    QCOMPARE(control->imageSize(), band.size());
    QVERIFY(!control->hasBand());
    QVERIFY(!window->mnuSelection()->menuAction()->isVisible());
    QVERIFY(window->caption().startsWith(QLatin1String("S_")));
}

void ImageEffectsTest::tileFillsTheClientArea()
{
    frmImage* window = open(QStringLiteral("tile.png"), QSize(30, 20));
    window->resize(400, 300);
    window->layoutNow();
    QVERIFY(m_effects->applyWord(*window, QStringLiteral("tile")));
    const QSize client = window->ImagX()->parentWidget()->size();
    waitForEffect(window);
    QCOMPARE(window->ImagX()->imageSize(), client);
    const QImage tiled = window->ImagX()->picture();
    QCOMPARE(tiled.pixel(31, 21), tiled.pixel(1, 1));
}

QTEST_MAIN(ImageEffectsTest)
#include "image_effects_test.moc"

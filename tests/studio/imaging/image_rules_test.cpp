// The image windows' rules without windows: the routing table, the close prompt, captions,
// view mode codes and the layout arithmetic.

#include "studio/imaging/image_open.h"
#include "studio/imaging/image_window_rules.h"

#include <QTest>

using namespace pixmoor;

// Registers OpenRoute as a meta-type so it can be a QTest data column and be read back with QFETCH
// in routing().
Q_DECLARE_METATYPE(pixmoor::OpenRoute)

class ImageRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void routing_data();
    void routing();
    void closeAnswers_data();
    void closeAnswers();
    void captionsAndPrompt();
    void twipsRoundHalvesToEven_data();
    void twipsRoundHalvesToEven();
    void viewModeCodes();
    void layout_data();
    void layout();
    void windowMenu();
};

// Each row is one DecideOpenRoute input with the route and the openInNewWindow value it must hand
// back. Read together, the rows expect merge picking to beat shutdown and a missing receiving
// window. They expect shutdown otherwise to open nothing, and an empty path with a new-window
// request to make an untitled window. A missing or merging receiving window, a held shift or an
// explicit request sends a named file to a new window.
void ImageRulesTest::routing_data()
{
    QTest::addColumn<bool>("defaultFound");
    QTest::addColumn<bool>("targetMerging");
    QTest::addColumn<bool>("mergePicking");
    QTest::addColumn<bool>("shuttingDown");
    QTest::addColumn<bool>("pathEmpty");
    QTest::addColumn<bool>("newWindow");
    QTest::addColumn<bool>("openInNewWindow");
    QTest::addColumn<OpenRoute>("route");
    QTest::addColumn<bool>("flagAfter");

    // defaultFound, targetMerging, mergePicking, shuttingDown, pathEmpty, newWindow, flag
    QTest::newRow("first file, no window yet") << false << false << false << false << false << false
                                               << false << OpenRoute::NewWindow << false;
    QTest::newRow("receiving window takes the file")
        << true << false << false << false << false << false << false << OpenRoute::DefaultWindow
        << false;
    // With no receiving window found and the file opened in a new window, the flag comes back
    // clear, unlike the merge and empty-path rows below where the same missing window leaves it
    // set.
    QTest::newRow("receiving window renamed by an effect: not found")
        << false << false << false << false << false << false << false << OpenRoute::NewWindow
        << false;
    // Here the flag goes in set and the route is a new window; it comes back cleared once that
    // window takes the file.
    QTest::newRow("shift held in the file viewer")
        << true << false << false << false << false << false << true << OpenRoute::NewWindow
        << false;
    QTest::newRow("caller asks for a new window") << true << false << false << false << false
                                                  << true << false << OpenRoute::NewWindow << false;
    QTest::newRow("receiving window is a merge target")
        << true << true << false << false << false << false << false << OpenRoute::NewWindow
        << false;
    QTest::newRow("merge window waits for a second image")
        << true << false << true << false << false << false << false << OpenRoute::MergeBox
        << false;
    // The flag went in clear and comes back set: with no receiving window the decision sets it
    // even though the merge box, not a new window, takes the file.
    QTest::newRow("merge picking without a receiving window")
        << false << false << true << false << false << false << false << OpenRoute::MergeBox
        << true;
    // Both merge picking and shutdown are set, and the merge box still gets the file.
    QTest::newRow("merge picking wins over shutdown")
        << true << false << true << true << false << false << false << OpenRoute::MergeBox << false;
    QTest::newRow("shutting down")
        << true << false << false << true << false << false << false << OpenRoute::Nothing << false;
    QTest::newRow("new window item: empty path") << true << false << false << false << true << true
                                                 << false << OpenRoute::NewUntitled << false;
    QTest::newRow("empty path without a receiving window leaves the flag set")
        << false << false << false << false << true << true << false << OpenRoute::NewUntitled
        << true;
    // A merging target counts like a missing one here: the untitled window is made and the flag is
    // left set.
    QTest::newRow("empty path with a merging target")
        << true << true << false << false << true << true << false << OpenRoute::NewUntitled
        << true;
}

// Copies each column into the OpenRouteInput field of the same name, then checks both parts of the
// decision: the route and the flag value it returns.
void ImageRulesTest::routing()
{
    QFETCH(bool, defaultFound);
    QFETCH(bool, targetMerging);
    QFETCH(bool, mergePicking);
    QFETCH(bool, shuttingDown);
    QFETCH(bool, pathEmpty);
    QFETCH(bool, newWindow);
    QFETCH(bool, openInNewWindow);
    QFETCH(OpenRoute, route);
    QFETCH(bool, flagAfter);

    OpenRouteInput input;
    input.defaultFound = defaultFound;
    input.targetMerging = targetMerging;
    input.mergePicking = mergePicking;
    input.shuttingDown = shuttingDown;
    input.pathEmpty = pathEmpty;
    input.newWindow = newWindow;
    input.openInNewWindow = openInNewWindow;
    const OpenRouteDecision decision = DecideOpenRoute(input);
    QCOMPARE(decision.route, route);
    QCOMPARE(decision.openInNewWindow, flagAfter);
}

// Indices follow the button order of SavePromptButtons: 0 Save, 1 Save As, 2 Dont Save, 3 Cancel,
// and 4 No All, a button that exists only while closing all. Index 4 without closingAll and index
// -1, a box dismissed without a button, both map to Cancel.
void ImageRulesTest::closeAnswers_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("closingAll");
    QTest::addColumn<int>("answer");
    QTest::newRow("save") << 0 << false << int(CloseAnswer::Save);
    QTest::newRow("save as") << 1 << false << int(CloseAnswer::SaveAs);
    QTest::newRow("dont save") << 2 << false << int(CloseAnswer::DontSave);
    QTest::newRow("cancel") << 3 << false << int(CloseAnswer::Cancel);
    QTest::newRow("no all while closing all") << 4 << true << int(CloseAnswer::NoAll);
    QTest::newRow("fifth button absent") << 4 << false << int(CloseAnswer::Cancel);
    QTest::newRow("box closed without a button") << -1 << true << int(CloseAnswer::Cancel);
}

void ImageRulesTest::closeAnswers()
{
    QFETCH(int, index);
    QFETCH(bool, closingAll);
    QFETCH(int, answer);
    QCOMPARE(int(CloseAnswerFromIndex(index, closingAll)), answer);
}

void ImageRulesTest::captionsAndPrompt()
{
    // The suffix keeps its leading space and is built even for 0 of 0.
    QCOMPARE(PositionSuffix(3, 12), QStringLiteral(" (3 of 12)"));
    QCOMPARE(PositionSuffix(0, 0), QStringLiteral(" (0 of 0)"));
    QCOMPARE(UntitledCaption(7), QStringLiteral("Untitled7"));
    QVERIFY(InitialImageCaption().startsWith(QLatin1String("Kelbrin Studio v1.0")));
    // A caption carrying the S_ mark needs a prompt. So does an untitled window whose caption
    // equals its tag. An unmarked caption with a position suffix does not.
    QVERIFY(NeedsSavePrompt(QStringLiteral("S_sunset.jpg"), QStringLiteral("/p/sunset.jpg")));
    QVERIFY(NeedsSavePrompt(QStringLiteral("Untitled3"), QStringLiteral("Untitled3")));
    QVERIFY(
        !NeedsSavePrompt(QStringLiteral("sunset.jpg (1 of 2)"), QStringLiteral("/p/sunset.jpg")));
    QCOMPARE(SavePromptText(QStringLiteral("/p/a.png")),
             QStringLiteral("Image: /p/a.png has been modified what would you like to do?"));
    QCOMPARE(SavePromptButtons(false), QStringLiteral("Save,Save As,Dont Save,Cancel"));
    QCOMPARE(SavePromptButtons(true), QStringLiteral("Save,Save As,Dont Save,Cancel,No All"));
    // The merge tag toggles between n and t, and an empty tag becomes n.
    QCOMPARE(FlipMergeTag(QStringLiteral("n")), QStringLiteral("t"));
    QCOMPARE(FlipMergeTag(QStringLiteral("t")), QStringLiteral("n"));
    QCOMPARE(FlipMergeTag(QString()), QStringLiteral("n"));
}

void ImageRulesTest::twipsRoundHalvesToEven_data()
{
    QTest::addColumn<int>("twips");
    QTest::addColumn<double>("perPixel");
    QTest::addColumn<int>("pixels");
    QTest::newRow("whole") << 150 << 15.0 << 10;
    QTest::newRow("below a half") << 37 << 15.0 << 2; // 2.47
    QTest::newRow("2.5 to 2") << 75 << 30.0 << 2;
    QTest::newRow("3.5 to 4") << 105 << 30.0 << 4;
    QTest::newRow("zero") << 0 << 15.0 << 0;
}

void ImageRulesTest::twipsRoundHalvesToEven()
{
    QFETCH(int, twips);
    QFETCH(double, perPixel);
    QFETCH(int, pixels);
    QCOMPARE(TwipsToPixelsHalfEven(twips, perPixel), pixels);
}

// Pins the numeric codes each view-mode name maps to. An empty name gets the same fit code as
// aspectratio and scroll-bar code 0.
void ImageRulesTest::viewModeCodes()
{
    QCOMPARE(CodesForViewMode(QStringLiteral("aspectratio")).fitMode, 4);
    QCOMPARE(CodesForViewMode(QStringLiteral("cropimage")).fitMode, 5);
    QCOMPARE(CodesForViewMode(QStringLiteral("sizetoimage")).fitMode, 1);
    QCOMPARE(CodesForViewMode(QStringLiteral("scrollbars")).scrollBars, 3);
    QCOMPARE(CodesForViewMode(QString()).fitMode, 4);
    QCOMPARE(CodesForViewMode(QString()).scrollBars, 0);
}

// In every row outer minus client is 20 by 60, the frame that size-to-image adds back to the
// image. In fit mode the control shrinks to the displayed image and is centred in the client: (580
// - 400) / 2 = 90 from the top.
void ImageRulesTest::layout_data()
{
    QTest::addColumn<QString>("viewMode");
    QTest::addColumn<bool>("maximised");
    QTest::addColumn<bool>("scrollBars");
    QTest::addColumn<QSize>("outer");
    QTest::addColumn<QSize>("client");
    QTest::addColumn<QSize>("control");
    QTest::addColumn<QSize>("displayed");
    QTest::addColumn<QSize>("windowSize"); // invalid: the window keeps its size
    QTest::addColumn<QRect>("controlRect");

    const QSize minimum(202, 67);
    Q_UNUSED(minimum);
    QTest::newRow("fit: control shrinks to the image and is centred")
        << QStringLiteral("aspectratio") << false << false << QSize(820, 640) << QSize(800, 580)
        << QSize(800, 580) << QSize(800, 400) << QSize() << QRect(0, 90, 800, 400);
    // With scroll bars on, fit mode leaves the control at the full client size instead of
    // shrinking it to the image.
    QTest::newRow("fit with scroll bars on keeps filling")
        << QStringLiteral("aspectratio") << false << true << QSize(820, 640) << QSize(800, 580)
        << QSize(800, 580) << QSize(800, 400) << QSize() << QRect(0, 0, 800, 580);
    // Crop centres the image the same way: (800 - 100) / 2 = 350 and (580 - 80) / 2 = 250.
    QTest::newRow("crop: a small image sits centred")
        << QStringLiteral("cropimage") << false << false << QSize(820, 640) << QSize(800, 580)
        << QSize(800, 580) << QSize(100, 80) << QSize() << QRect(350, 250, 100, 80);
    // The window becomes the displayed image plus the frame: 300 + 20 = 320 wide and 200 + 60 =
    // 260 high.
    QTest::newRow("size to image: window wraps the image")
        << QStringLiteral("sizetoimage") << false << false << QSize(820, 640) << QSize(800, 580)
        << QSize(300, 200) << QSize(300, 200) << QSize(320, 260) << QRect(0, 0, 300, 200);
    // 20 + 20 = 40 by 10 + 60 = 70 is raised to the minimum width that layout() passes, giving 202
    // by 70, with the image left at the top left.
    QTest::newRow("size to image: small image keeps the smallest window, image top left")
        << QStringLiteral("sizetoimage") << false << false << QSize(820, 640) << QSize(800, 580)
        << QSize(20, 10) << QSize(20, 10) << QSize(202, 70) << QRect(0, 0, 20, 10);
    // 6020 by 4060 is cut to the largest size layout() passes, 1920 by 1050, while the control
    // keeps the full image size.
    QTest::newRow("size to image: huge image bounded by the work area")
        << QStringLiteral("sizetoimage") << false << false << QSize(820, 640) << QSize(800, 580)
        << QSize(6000, 4000) << QSize(6000, 4000) << QSize(1920, 1050) << QRect(0, 0, 6000, 4000);
    // Maximised, the window is not resized and the image is centred in the client: (1900 - 300) /
    // 2 = 800 and (990 - 200) / 2 = 395.
    QTest::newRow("size to image while maximised: centred")
        << QStringLiteral("sizetoimage") << true << false << QSize(1920, 1050) << QSize(1900, 990)
        << QSize(300, 200) << QSize(300, 200) << QSize() << QRect(800, 395, 300, 200);
}

// The minimum and largest sizes are fixed here for every row, so the rows only give the mode, the
// state and the current sizes.
void ImageRulesTest::layout()
{
    QFETCH(QString, viewMode);
    QFETCH(bool, maximised);
    QFETCH(bool, scrollBars);
    QFETCH(QSize, outer);
    QFETCH(QSize, client);
    QFETCH(QSize, control);
    QFETCH(QSize, displayed);
    QFETCH(QSize, windowSize);
    QFETCH(QRect, controlRect);

    ImageLayoutInput input;
    input.viewMode = viewMode;
    input.maximised = maximised;
    input.scrollBarsOn = scrollBars;
    input.outer = outer;
    input.client = client;
    input.control = control;
    input.displayed = displayed;
    input.minimum = QSize(202, 70);
    input.largest = QSize(1920, 1050);
    const ImageLayout result = LayoutImageWindow(input);
    QVERIFY(!result.skip);
    // windowSize is optional. value_or(QSize()) turns the no-resize case into the invalid QSize
    // the table uses for it.
    QCOMPARE(result.windowSize.value_or(QSize()), windowSize);
    QCOMPARE(result.control, controlRect);

    // The same input with the window minimised must be skipped entirely.
    input.minimised = true;
    QVERIFY(LayoutImageWindow(input).skip);
}

// A single window gives no Window menu captions, and two windows give one caption each.
void ImageRulesTest::windowMenu()
{
    QVERIFY(WindowMenuCaptions({QStringLiteral("a.jpg")}).isEmpty());
    QCOMPARE(WindowMenuCaptions({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}).size(), 2);
}

QTEST_MAIN(ImageRulesTest)
#include "image_rules_test.moc"

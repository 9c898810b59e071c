#include "suite/skin.h"

#include <QApplication>
#include <QHash>
#include <QImageReader>
#include <QMenuBar>
#include <QPalette>
#include <QPointer>
#include <QWidget>

namespace ks {

namespace {

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};

// One row per skin; the menu, the painter, the gallery and the tests all read this table.
// clang-format off
const std::array<SkinRow, kSkinCount> kTable{{
    // caption         colour 1         colour 2         colour 3         colour 4 colour 5         window           pic  A   B   C   D    E    F   menu
    {"None",          {},              {},              {},              {},      {},              {},              -1,  0,  0,  0,  0,   0,   0, true},
    {"DrakMount",     kWhite,          {204, 204, 204}, {204, 204, 204}, kWhite,  {128, 128, 128}, kBlack,           2, 13, 14, 90, 142, 240, 372, true},
    {"NeoBlue",       kWhite,          {51, 51, 204},   kBlack,          kWhite,  kBlack,          {123, 189, 214},  0, 19, 20, 90, 140, 240, 400, true},
    {"NeoGold",       kWhite,          {51, 51, 204},   kBlack,          kWhite,  kBlack,          {213, 188, 122},  1, 19, 20, 90, 140, 240, 400, true},
    {"G1 Tech",       kWhite,          {51, 51, 204},   kBlack,          kWhite,  kBlack,          {73, 73, 73},     3, 19, 20, 90, 140, 240, 400, true},
    {"NTech",         kWhite,          {180, 180, 180}, kBlack,          kWhite,  kBlack,          {106, 106, 106},  4, 18, 18, 90, 140, 240, 400, true},
    {"Blue Glow",     kWhite,          {180, 180, 180}, {204, 153, 0},   kWhite,  kBlack,          kBlack,           5, 15, 15, 90, 140, 240, 401, true},
    {"Classic Wood ", {227, 177, 156}, {128, 128, 128}, kBlack,          kWhite,  kBlack,          {173, 173, 148},  6, 15, 15, 90, 145, 239, 400, true},
    {"Green Dj",      kBlack,          kBlack,          kWhite,          kBlack,  kBlack,          {6, 214, 154},    7, 15, 15, 90, 140, 240, 401, true},
    {"Steel Rain",    {204, 153, 0},   kWhite,          {177, 179, 194}, kWhite,  kBlack,          {27, 36, 64},     8, 15, 15, 90, 140, 240, 401, true},
    {"WebRam",        {227, 177, 156}, {128, 128, 128}, {204, 153, 0},   kWhite,  kBlack,          kBlack,           9, 15, 15, 90, 140, 240, 401, false},
    {"Gothic",        {204, 153, 0},   kBlack,          kBlack,          kWhite,  kBlack,          {73, 73, 73},    10, 15, 15, 90, 140, 240, 401, true},
}};
// clang-format on

QList<SkinnedWindow*>& Registry()
{
    static QList<SkinnedWindow*> windows;
    return windows;
}

QPixmap LoadPicture(const QString& kind, int index)
{
    static QHash<QString, QPixmap> cache;
    if (index < 0 || index >= kPictureCount)
        return {};
    const QString path =
        QStringLiteral(":/kelbrin/skins/%1_%2.png").arg(kind).arg(index, 2, 10, QLatin1Char('0'));
    auto found = cache.constFind(path);
    if (found != cache.constEnd())
        return *found;
    // Named as PNG and not guessed: guessing asks every image-format plugin, which loads
    // them all with their libraries, in every program that paints a skin.
    QImageReader reader(path, "png");
    reader.setAutoDetectImageFormat(false);
    const QPixmap picture = QPixmap::fromImage(reader.read());
    cache.insert(path, picture);
    return picture;
}

// Back on native frames, the studio widens and narrows every visible window by 10 twips so
// each one lays out and repaints once with its frame.
void NudgeVisibleWindows(QWidget* anyWindow)
{
    const int step = std::max(1, qRound(10.0 * anyWindow->logicalDpiX() / 1440.0));
    // Pending events may close windows along the way; only those still there are touched.
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        windows.append(window);
    for (const QPointer<QWidget>& window : windows) {
        if (window && window->isVisible() && !window->isMaximized() && !window->isFullScreen()) {
            window->resize(window->width() + step, window->height());
            window->resize(window->width() - step, window->height());
        }
        QCoreApplication::processEvents();
    }
}

void SetBackground(QWidget* window, const QColor& background, const QColor& text)
{
    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, background);
    palette.setColor(QPalette::WindowText, text);
    window->setPalette(palette);
    window->setAutoFillBackground(true);
    // Menu bars draw their items in the button text colour; give them the window's colours
    // so a dark skin does not leave black menu captions on black.
    for (QMenuBar* bar : window->findChildren<QMenuBar*>()) {
        QPalette barPalette = bar->palette();
        barPalette.setColor(QPalette::Window, background);
        barPalette.setColor(QPalette::Button, background);
        barPalette.setColor(QPalette::ButtonText, text);
        barPalette.setColor(QPalette::WindowText, text);
        bar->setPalette(barPalette);
    }
}

} // namespace

const std::array<SkinRow, kSkinCount>& SkinTable()
{
    return kTable;
}

QString SkinMenuCaption(int skin)
{
    if (skin < 0 || skin >= kSkinCount)
        return {};
    return QString::fromLatin1(kTable[skin].caption);
}

QStringList ShownSkinCaptions()
{
    QStringList captions;
    for (const SkinRow& row : kTable) {
        if (row.menuVisible)
            captions << QString::fromLatin1(row.caption).trimmed();
    }
    return captions;
}

SkinPlan PlanSkin(int skinNumber, SkinPainter painter)
{
    SkinPlan plan;
    if (skinNumber < 0)
        return plan;
    plan.paint = true;
    plan.skin = skinNumber > kSkinCount - 1 ? kSkinNeoBlue : skinNumber;
    if (plan.skin == kSkinNone) {
        plan.nudgeWindows = painter == SkinPainter::Pixmoor;
        return plan;
    }
    plan.captionPicture = kTable[plan.skin].picture;
    plan.borderPicture = kTable[plan.skin].picture;
    if (plan.skin == kSkinWebRam && painter == SkinPainter::Sibling)
        plan.borderPicture = 10;
    return plan;
}

QPixmap SkinCaptionPicture(int index)
{
    return LoadPicture(QStringLiteral("caption"), index);
}

QPixmap SkinBorderPicture(int index)
{
    return LoadPicture(QStringLiteral("border"), index);
}

QIcon SuiteIcon(const QString& name)
{
    return QIcon(QStringLiteral(":/kelbrin/icons/%1.png").arg(name));
}

QPixmap SplashPicture()
{
    return QPixmap(QStringLiteral(":/kelbrin/splash.png"));
}

void PaintSkin(QWidget* window, platform::CaptionSkin& skin, int& skinNumber, SkinPainter painter)
{
    if (!window)
        return;
    if (skinNumber > kSkinCount - 1)
        skinNumber = kSkinNeoBlue; // in memory only: the store keeps what the user chose
    const SkinPlan plan = PlanSkin(skinNumber, painter);
    if (!plan.paint)
        return;
    if (plan.skin == kSkinNone) {
        skin.detach();
        const QPalette plain = QApplication::palette();
        // The colour getters keep answering for the plain look: labels read on the button face.
        skin.setWindowColor(plain.color(QPalette::Button));
        for (int colour = 3; colour <= 5; ++colour)
            skin.setColor(colour, plain.color(QPalette::WindowText));
        SetBackground(window, plain.color(QPalette::Button), plain.color(QPalette::WindowText));
        if (plan.nudgeWindows)
            NudgeVisibleWindows(window);
        return;
    }
    const SkinRow& row = kTable[plan.skin];
    skin.setColor1(row.colour1.color());
    skin.setColor2(row.colour2.color());
    skin.setColor3(row.colour3.color());
    skin.setColor4(row.colour4.color());
    skin.setColor5(row.colour5.color());
    skin.setWindowColor(row.window.color()); // DrakMount's row holds its black
    skin.setFirstFont(window->font());
    skin.setSecondFont(window->font());
    skin.attach(window, SkinCaptionPicture(plan.captionPicture),
                SkinBorderPicture(plan.borderPicture), row.a, row.b, row.c, row.d, row.e, row.f);
    SetBackground(window, skin.windowColor(), skin.textColor());
}

SkinnedWindow::SkinnedWindow()
{
    Registry().append(this);
}

SkinnedWindow::~SkinnedWindow()
{
    Registry().removeAll(this);
}

QList<SkinnedWindow*> SkinnedWindows()
{
    return Registry();
}

void ApplySkinToAllWindows(const SkinBusyHooks& busy)
{
    if (busy.start)
        busy.start();
    const QList<SkinnedWindow*> windows = Registry();
    for (SkinnedWindow* window : windows) {
        // A window closed by an earlier repaint is no longer in the registry.
        if (!Registry().contains(window))
            continue;
        try {
            window->RefreshFull();
        } catch (...) {
            // One window failing to repaint must not keep the others in the old skin.
        }
    }
    if (busy.stop)
        busy.stop();
}

} // namespace ks

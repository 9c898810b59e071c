/*
 * Builds the player window and drives it from the audio engine: a fixed-size panel of labels, flat
 * buttons, level meters, a progress bar and sliders sits under a menu bar. The Play and Stop
 * buttons and the Controls menu only raise command words, while Pause, Resume, the sliders and the
 * engine's ended and failed signals act directly. Timer1 ticks twenty times a second only after
 * PlayAudio or ResumeAudio starts it, and stops itself once the engine is not playing; Timer2 runs
 * every second from construction and shows elapsed time. RefreshFull gives every part the skin's
 * colours, and closeEvent unloads the window only once.
 */
#include "frm_player.h"

#include "meter_bar.h"
#include "platform/audio/audio.h"
#include "platform/ui/caption_skin.h"
#include "player_keys.h"
#include "player_rules.h"
#include "suite/flat_button.h"
#include "suite/program_words.h"
#include "suite/settings_store.h"
#include "suite/skin.h"
#include "suite/skin_units.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

namespace tunmoor {

namespace {

constexpr int kPanelWidth = 478;
// The panel's own 73 pixels plus the row that brings the seek bar and volume into view.
constexpr int kPanelHeight = 96;
// 50 ms is twenty meter and progress updates a second; the second timer updates the elapsed-time
// text once a second.
constexpr int kMeterTickMs = 50;
constexpr int kSecondTickMs = 1000;

// Translucent so the panel's own background colour shows through behind the centred text.
QLabel* MakeLabel(QWidget* parent, const QString& text, const QRect& place)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setGeometry(place);
    return label;
}

QFrame* MakeShape(QWidget* parent, const QRect& place)
{
    auto* shape = new QFrame(parent);
    shape->setGeometry(place);
    return shape;
}

QSlider* MakeSlider(QWidget* parent, int minimum, int maximum, int value, int pageStep,
                    const QRect& place)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(minimum, maximum);
    slider->setValue(value);
    slider->setPageStep(pageStep);
    slider->setGeometry(place);
    return slider;
}

// A box filled with one colour, with an outline in another when given. The progress fill
// grows five times a second: painted here, without a style sheet, each step is two rectangles.
class ColourBox : public QWidget {
public:
    // Opaque paint: paintEvent fills the whole rectangle, so Qt need not erase the background
    // before each of the frequent repaints.
    explicit ColourBox(QWidget* parent, const QRect& place) : QWidget(parent)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setGeometry(place);
    }
    // The default invalid outline means paintEvent draws no outline at all.
    void setColours(const QColor& fill, const QColor& outline = QColor())
    {
        m_fill = fill;
        m_outline = outline;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_fill);
        if (m_outline.isValid()) {
            painter.setPen(m_outline);
            // A one-pixel pen around a rectangle of width w covers w + 1 pixels, so the rectangle
            // is shrunk by one to keep the outline inside the box.
            painter.drawRect(rect().adjusted(0, 0, -1, -1));
        }
    }

private:
    QColor m_fill;
    QColor m_outline;
};

// The percentage over the progress fill: where the fill lies under the text, the text takes
// the window colour, so it reads on the fill and beside it whatever the skin's colours.
class ProgressText : public QLabel {
public:
    using QLabel::QLabel;
    void setFill(int fillRight, const QColor& textOnFill)
    {
        // Returning early avoids a repaint when called again with the same fill, as RefreshFull
        // and each percent change do.
        if (fillRight == m_fillRight && textOnFill == m_textOnFill)
            return;
        m_fillRight = fillRight;
        m_textOnFill = textOnFill;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QLabel::paintEvent(event);
        // fillRight is in this label's own coordinates; zero or less means the fill ends left of
        // the text, so nothing is drawn over it.
        if (m_fillRight <= 0)
            return;
        QPainter painter(this);
        // The clip keeps the second drawing of the same text to the part over the fill; right of
        // fillRight the first, label-coloured drawing stays.
        painter.setClipRect(0, 0, m_fillRight, height());
        painter.setPen(m_textOnFill);
        painter.drawText(contentsRect(), int(alignment()), text());
    }

private:
    int m_fillRight = 0;
    QColor m_textOnFill;
};

QString ColourName(const QColor& colour)
{
    // HexRgb gives "#rrggbb" for the style sheets below; any alpha in the colour is dropped.
    return colour.name(QColor::HexRgb);
}

} // namespace

frmPlayer::frmPlayer(PlayerState& state, QWidget* parent)
    : QWidget(parent), m_state(state), m_skin(std::make_unique<ks::platform::CaptionSkin>()),
      m_engine(std::make_unique<ks::platform::AudioEngine>())
{
    // Load, in order: loaded flag and skin object, stored place, skin menu and paint, engine.
    m_state.PlayerLoaded = true;
    setWindowTitle(QStringLiteral("Tunmoor Player"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    // buildMenus must run before the layout below, which takes m_menuBar as its menu bar.
    buildPanel();
    buildMenus();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(m_menuBar);
    layout->addWidget(bgMp3);
    // With a fixed size constraint the window takes the menu bar's and panel's combined size and
    // cannot be resized, which is why restorePlace only moves it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    restorePlace();
    SkinArray();
    RefreshFull();

    connect(m_engine.get(), &ks::platform::AudioEngine::ended, this, &frmPlayer::onEnded);
    connect(m_engine.get(), &ks::platform::AudioEngine::failed, this, &frmPlayer::onFailed);
    // The suffix goes on after the engine is connected, appended to the title set above.
    setWindowTitle(windowTitle() + m_state.VersionSuffix);
}

frmPlayer::~frmPlayer() = default;

void frmPlayer::buildPanel()
{
    bgMp3 = new QWidget(this);
    bgMp3->setObjectName(QStringLiteral("bgMp3"));
    bgMp3->setFixedSize(kPanelWidth, kPanelHeight);
    bgMp3->setAutoFillBackground(true);
    // The panel was laid out for a small dialog font; keep texts inside their pixel boxes.
    QFont small = bgMp3->font();
    // Eleven pixels regardless of the screen's DPI, since every child below is placed in fixed
    // pixel boxes.
    small.setPixelSize(11);
    bgMp3->setFont(small);

    lblLabel8 = MakeLabel(bgMp3, QStringLiteral("Time Elapsed"), {0, 0, 149, 14});
    Line5 = MakeShape(bgMp3, {8, 16, 129, 1});
    lblLabel9 = MakeLabel(bgMp3, QStringLiteral("The Playing Files Properties"), {0, 20, 164, 17});

    const auto makeButton = [this](const QString& caption, const QRect& place) {
        auto* button = new ks::uButton(bgMp3);
        button->setCaption(caption);
        button->setGeometry(place);
        return button;
    };
    btn_PlayMP3 = makeButton(QStringLiteral("Play"), {8, 40, 41, 17});
    btn_PauseMP3 = makeButton(QStringLiteral("Pause"), {56, 40, 41, 17});
    btn_ResumeMP3 = makeButton(QStringLiteral("Resume"), {104, 40, 57, 17});
    btn_StopMP3 = makeButton(QStringLiteral("Stop"), {168, 40, 41, 17});
    // The left channel's meter above the right one's, each in its frame.
    Shape1 = new MeterBar(bgMp3, 17, 2);
    Shape1->setGeometry(168, 0, 292, 36);

    Shape3 = new ColourBox(bgMp3, {256, 40, 204, 20});
    // The fill sits two pixels inside the frame at 256,40 and starts with zero width; made after
    // Shape3, it is drawn above it, and lblDone, made after both, is drawn above the fill.
    shpDone = new ColourBox(bgMp3, {258, 42, 0, 16});
    lblDone = new ProgressText(QStringLiteral("0% Done"), bgMp3);
    lblDone->setAlignment(Qt::AlignCenter);
    // At x 335 the text starts 77 pixels right of the fill's left edge 258, so the text only
    // changes colour once the fill is wider than 77 pixels.
    lblDone->setGeometry(335, 43, 50, 16);

    lblPosition = MakeLabel(bgMp3, QStringLiteral("Position:"), {4, 70, 52, 16});
    // The seek bar works in percent, 0 to 100, as meterTick sets it and onSeekChanged reads it.
    m_seek = MakeSlider(bgMp3, 0, 100, 0, 5, {58, 70, 190, 16});
    m_seek->setCursor(Qt::SizeHorCursor);
    m_seek->setToolTip(QStringLiteral("Drag to move through the song"));
    lblVolume = MakeLabel(bgMp3, QStringLiteral("Volume:"), {256, 70, 50, 16});
    m_volume = MakeSlider(bgMp3, 0, 100, 100, 10, {308, 70, 152, 16});
    m_volume->setToolTip(QStringLiteral("Volume"));

    // Kept below the panel's visible height: they are driven by command words, not by hand.
    m_freq = MakeSlider(bgMp3, 25, 25000, 11025, 100, {8, 110, 200, 16});
    m_pan = MakeSlider(bgMp3, -100, 100, 0, 10, {8, 130, 200, 16});
    Label4 = MakeLabel(bgMp3, QStringLiteral("Stream Properties"), {8, 150, 300, 16});
    lblSetPos = MakeLabel(bgMp3, QString(), {8, 170, 60, 16});
    // Hidden, so the percent text that sliderMoved writes to it while dragging is never shown.
    lblSetPos->hide();

    Timer1 = new QTimer(this);
    Timer1->setInterval(kMeterTickMs);
    Timer2 = new QTimer(this);
    Timer2->setInterval(kSecondTickMs);
    // Only Timer2 starts here; secondTick returns at once while nothing plays.
    Timer2->start();

    connect(btn_PlayMP3, &ks::uButton::Click, this,
            [this] { Q_EMIT commandRaised(QStringLiteral("AudioPlay")); });
    connect(btn_StopMP3, &ks::uButton::Click, this,
            [this] { Q_EMIT commandRaised(QLatin1String(ks::words::kAudioStop)); });
    connect(btn_PauseMP3, &ks::uButton::Click, this, &frmPlayer::PauseAudio);
    connect(btn_ResumeMP3, &ks::uButton::Click, this, &frmPlayer::ResumeAudio);
    connect(Timer1, &QTimer::timeout, this, &frmPlayer::meterTick);
    connect(Timer2, &QTimer::timeout, this, &frmPlayer::secondTick);
    // Volume and pan go straight to the engine on every change, without command words.
    connect(m_volume, &QSlider::valueChanged, this, [this](int v) { m_engine->setVolume(v); });
    connect(m_pan, &QSlider::valueChanged, this, [this](int v) { m_engine->setPan(v); });
    connect(m_freq, &QSlider::valueChanged, this, &frmPlayer::onFrequencyChanged);
    connect(m_seek, &QSlider::sliderMoved, this,
            [this](int v) { lblSetPos->setText(QString::number(v) + QLatin1Char('%')); });
    // While the handle is held, value changes do not seek; release seeks once, while clicks on the
    // groove and keys seek at once.
    connect(m_seek, &QSlider::valueChanged, this, [this](int v) {
        if (!m_seek->isSliderDown())
            onSeekChanged(v);
    });
    connect(m_seek, &QSlider::sliderReleased, this, [this] { onSeekChanged(m_seek->value()); });
    // Pause, Resume and Stop stay disabled until PlayAudio succeeds; Play is never disabled.
    setButtons(false, false, false);
}

void frmPlayer::buildMenus()
{
    m_menuBar = new QMenuBar(this);
    QMenu* file = m_menuBar->addMenu(QStringLiteral("&File"));
    file->addAction(QStringLiteral("&Exit"), this, &frmPlayer::ExitMe);

    m_skinMenu = m_menuBar->addMenu(QStringLiteral("&Skin"));
    // "None" is skin index 0; SkinArray adds the numbered skins after it once the constructor
    // reaches it.
    m_skinMenu->addAction(QStringLiteral("&None"), this, [this] { chooseSkin(0); });

    QMenu* controls = m_menuBar->addMenu(QStringLiteral("&Controls"));
    controls->addAction(QStringLiteral("&Play"), this,
                        [this] { Q_EMIT commandRaised(QLatin1String(ks::words::kAudioPlay)); });
    controls->addAction(QStringLiteral("&Stop"), this,
                        [this] { Q_EMIT commandRaised(QLatin1String(ks::words::kAudioStop)); });
    controls->addAction(QStringLiteral("&Pause"), this,
                        [this] { Q_EMIT commandRaised(QLatin1String(ks::words::kAudioPause)); });
    m_separator = controls->addSeparator();
    m_next = controls->addAction(QStringLiteral("Next Song"), this, [this] {
        Q_EMIT sendToPixmoor(QLatin1String(ks::words::kNextAudio));
    });
    m_previous = controls->addAction(QStringLiteral("Previous Song"), this, [this] {
        Q_EMIT sendToPixmoor(QLatin1String(ks::words::kPreAudio));
    });
    // The song-list items start hidden; RefreshFull shows them from the song count and current
    // song.
    m_separator->setVisible(false);
    m_next->setVisible(false);
    m_previous->setVisible(false);
}

void frmPlayer::SkinArray()
{
    // Items 1..10 after "None"; the tenth ("Gothic") selects table row 10.
    const QStringList captions = ks::ShownSkinCaptions();
    // At most ten items: index 0 is skipped as "None" is already there, and a shorter list stops
    // early, so six captions give items 1 to 5.
    for (int index = 1; index <= 10 && index < captions.size(); ++index)
        m_skinMenu->addAction(captions.at(index), this, [this, index] { chooseSkin(index); });
}

void frmPlayer::restorePlace()
{
    // A width that is missing, not a number, or not positive reads as no stored place, and the
    // window keeps where the system put it.
    if (m_state.MainWidth.toInt() <= 0)
        return;
    const qreal dpi = ks::ScreenDpi(this);
    // The window is of fixed size: only its place is taken back.
    move(ks::TwipsToPixels(m_state.MainLeft.toInt(), dpi),
         ks::TwipsToPixels(m_state.MainTop.toInt(), dpi));
}

void frmPlayer::savePlace()
{
    const qreal dpi = ks::ScreenDpi(this);
    // The frame geometry includes the window frame, so what is saved is the outer place and size,
    // converted to twips at the current DPI.
    const QRect frame = frameGeometry();
    // Each save rewrites and flushes the file: a place unchanged since the last run is left.
    const auto save = [dpi](const ks::keys::Key& key, int pixels) {
        const QString value = QString::number(ks::PixelsToTwips(pixels, dpi));
        if (ks::SettingsGet(keys::kApplication, key.sectionName(), key.keyName()) != value)
            ks::SettingsWrite(keys::kApplication, key, value);
    };
    save(keys::kMainLeft, frame.x());
    save(keys::kMainTop, frame.y());
    save(keys::kMainWidth, frame.width());
    save(keys::kMainHeight, frame.height());
}

void frmPlayer::RefreshFull()
{
    // The colours below are read after PaintSkin has run, so the window colour is whatever it left
    // in the palette.
    ks::PaintSkin(this, *m_skin, m_state.SkinNumber, ks::SkinPainter::Sibling);
    update();

    const QColor back = palette().color(QPalette::Window);
    const bool skinned = m_skin->isAttached();
    const QColor label = skinned ? m_skin->labelColor() : palette().color(QPalette::WindowText);
    // Without a skin, the percent text and progress use the palette's text colour, with blue for
    // the second label colour.
    const QColor second = skinned ? m_skin->secondLabelColor() : QColor(Qt::blue);

    QPalette panel = bgMp3->palette();
    panel.setColor(QPalette::Window, back);
    panel.setColor(QPalette::WindowText, label);
    bgMp3->setPalette(panel);
    const QString labelStyle = QStringLiteral("color: %1; background: transparent;");
    for (QLabel* text : {lblLabel8, lblLabel9, lblPosition, lblVolume, Label4})
        text->setStyleSheet(labelStyle.arg(ColourName(label)));
    lblDone->setStyleSheet(labelStyle.arg(ColourName(second)));
    Line5->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(ColourName(label)));
    Shape1->setColours(label, back);
    // The casts hold because buildPanel creates Shape3 and shpDone as ColourBox and lblDone as
    // ProgressText; the frame is filled with the background and outlined in the label colour.
    static_cast<ColourBox*>(Shape3)->setColours(back, label);
    static_cast<ColourBox*>(shpDone)->setColours(label);
    // The sliders in the flat buttons' look: black, white outline, the label colour as fill.
    const QString sliderStyle = QStringLiteral(
        "QSlider::groove:horizontal { background: black; border: 1px solid white; height: 6px; }"
        "QSlider::sub-page:horizontal { background: %1; border: 1px solid white; height: 6px; }"
        "QSlider::handle:horizontal { background: black; border: 1px solid white; width: 7px;"
        " margin: -5px 0; }"
        "QSlider::handle:horizontal:hover { border-color: red; }");
    for (QSlider* slider : {m_seek, m_volume, m_freq, m_pan})
        slider->setStyleSheet(sliderStyle.arg(ColourName(label)));

    // Called again because the window colour, which the text over the fill takes, may have just
    // changed.
    showFillUnderPercent();

    const ControlsMenuItems items = NextPreviousItems(m_state.SongCount, m_state.CurrentSong);
    m_next->setVisible(items.next);
    m_previous->setVisible(items.previous);
    m_separator->setVisible(items.separator);
}

void frmPlayer::showFillUnderPercent()
{
    // The fill's right edge in lblDone's coordinates; a zero-width fill gives 258 - 335 = -77, and
    // a 100-pixel fill gives 23 pixels of recoloured text.
    const int fillRight = shpDone->x() + shpDone->width() - lblDone->x();
    static_cast<ProgressText*>(lblDone)->setFill(fillRight,
                                                 bgMp3->palette().color(QPalette::Window));
}

void frmPlayer::chooseSkin(int index)
{
    m_state.SkinNumber = index;
    // The number is stored at once, so the chosen skin is written whether or not the window closes
    // normally.
    ks::SettingsWrite(keys::kApplication, keys::kSkinDesign, QString::number(index));
    ks::ApplySkinToAllWindows();
}

void frmPlayer::setButtons(bool pause, bool resume, bool stop)
{
    btn_PauseMP3->setEnabled(pause);
    btn_ResumeMP3->setEnabled(resume);
    btn_StopMP3->setEnabled(stop);
}

void frmPlayer::PlayAudio()
{
    // Cleared before opening, so the next end of the song counts as natural unless StopAudio sets
    // it again.
    StoppedByUser = false;
    if (!m_engine->open(Tag)) {
        showOpenFailure(m_engine->errorText());
        // On a failed open, neither the engine nor Timer1 is started, and the buttons stay as
        // showOpenFailure left them.
        return;
    }
    m_engine->start();
    Timer1->start();
    setButtons(true, false, true);
    // Clears the file and reason that an earlier failure left in the tooltip.
    lblLabel9->setToolTip(QString());
    lblLabel9->setText(StreamText(m_engine->isMono(), m_engine->is8Bit(), m_engine->frequency()));
    // The length may still read zero here; secondTick asks again while the total shows zero.
    TotalTimeText = TimeText(m_engine->lengthSeconds());
}

void frmPlayer::showOpenFailure(const QString& reason)
{
    // The window stays usable: Play tries again, a new file replaces this one.
    Timer1->stop();
    setButtons(false, false, false);
    // The text depends on whether the file exists now, not on the engine's reason, which only goes
    // into the tooltip.
    const bool missing = !QFileInfo::exists(Tag);
    lblLabel9->setText(missing ? QStringLiteral("File not found")
                               : QStringLiteral("Cannot play this file"));
    lblLabel9->setToolTip(Tag + QStringLiteral("\n") + reason);
    TotalTimeText = TimeText(0);
    lblLabel8->setText(QStringLiteral("Time Elapsed"));
    lblDone->setText(QStringLiteral("0 %"));
    // With -1, the next meterTick redraws whatever percent it finds, even 0, since no percent
    // equals it.
    m_percentShown = -1;
    shpDone->resize(0, shpDone->height());
    showFillUnderPercent();
    Shape1->setFillWidths({0, 0});
}

void frmPlayer::StopAudio()
{
    // Set before stop, so onEnded, run from the events processed below, sees a stop by the user.
    StoppedByUser = true;
    m_engine->stop();
    Timer1->stop();
    setButtons(false, false, false);
    // The end notification the stop raises is handled here, while StoppedByUser holds.
    QCoreApplication::processEvents();
}

void frmPlayer::PauseAudio()
{
    // Timer1 keeps running; if the engine then reports it is not playing, the next meterTick stops
    // it.
    m_engine->pause();
    btn_PauseMP3->setEnabled(false);
    btn_ResumeMP3->setEnabled(true);
}

void frmPlayer::ResumeAudio()
{
    m_engine->resume();
    // Restarted because meterTick may have stopped Timer1 while playback was paused.
    Timer1->start();
    btn_PauseMP3->setEnabled(true);
    btn_ResumeMP3->setEnabled(false);
}

void frmPlayer::PlayMP3(const QString&)
{
    // The stop word is raised before the play word, so the current song ends before playing starts
    // again.
    Q_EMIT commandRaised(QLatin1String(ks::words::kAudioStop));
    Q_EMIT commandRaised(QStringLiteral("AudioPlay"));
}

void frmPlayer::ExitMe()
{
    close();
}

void frmPlayer::meterTick()
{
    // Stopping here covers a song's end, a pause and a failure alike; only Pause is disabled,
    // leaving the other buttons as they are.
    if (!m_engine->isPlaying()) {
        Timer1->stop();
        btn_PauseMP3->setEnabled(false);
        return;
    }
    const int length = m_engine->lengthUnits();
    const int position = m_engine->positionUnits();
    // Each channel's level becomes a fill width for its half of the meter, scaled to the meter's
    // width.
    Shape1->setFillWidths({MeterWidth(Shape1->width(), m_engine->leftLevel()),
                           MeterWidth(Shape1->width(), m_engine->rightLevel())});
    // Twenty times a second: the texts are made again only when what they show has changed.
    const StreamShown stream{m_engine->frequency(), m_engine->volume(), m_engine->pan()};
    if (stream != m_streamShown) {
        m_streamShown = stream;
        Label4->setText(StreamLine(stream.frequency, stream.volume, stream.pan));
    }
    const int percent = PercentDone(length, position);
    if (percent != m_percentShown) {
        m_percentShown = percent;
        lblDone->setText(QString::number(percent) + QStringLiteral(" %"));
        // The fill is sized from the frame's width, 204, and resized only when the percent
        // changes.
        shpDone->resize(DoneWidth(Shape3->width(), percent), shpDone->height());
        showFillUnderPercent();
    }
    // The seek bar follows the song unless the user holds it.
    if (!m_seek->isSliderDown()) {
        // Without the blocker, setValue would emit valueChanged and onSeekChanged would seek the
        // engine back to its own rounded position.
        const QSignalBlocker quiet(m_seek);
        m_seek->setValue(percent);
    }
}

void frmPlayer::secondTick()
{
    if (!m_engine->isPlaying())
        return;
    // Some mp3 files tell their length only once playing has begun.
    if (TotalTimeText == TimeText(0))
        TotalTimeText = TimeText(m_engine->lengthSeconds());
    lblLabel8->setText(TimeText(m_engine->positionSeconds()) + QStringLiteral(" -- ") +
                       TotalTimeText);
}

void frmPlayer::onFrequencyChanged(int value)
{
    // The slider's value is scaled by kFrequencySliderFactor before reaching the engine, and the
    // total time is read again after the change.
    m_engine->setFrequency(value * kFrequencySliderFactor);
    TotalTimeText = TimeText(m_engine->lengthSeconds());
}

void frmPlayer::onSeekChanged(int value)
{
    // SeekTarget turns the percent into the engine's position units for the current length.
    m_engine->setPositionUnits(SeekTarget(m_engine->lengthUnits(), value));
    lblSetPos->clear();
}

void frmPlayer::onEnded(bool stoppedByCall)
{
    // DecideEnd chooses from whether the engine was stopped by a call, whether the user stopped
    // it, and how many songs the list holds.
    switch (DecideEnd(stoppedByCall, StoppedByUser, m_state.SongCount)) {
    case EndAction::Nothing:
        // Cleared so the next natural end is not taken for a stop by the user.
        StoppedByUser = false;
        break;
    case EndAction::Replay:
        Q_EMIT commandRaised(QLatin1String(ks::words::kAudioPlay));
        break;
    case EndAction::NextSong:
        // The next-song word goes out on the second signal, not as a command word.
        Q_EMIT sendToPixmoor(QLatin1String(ks::words::kNextAudio));
        break;
    }
}

void frmPlayer::onFailed(const QString& text)
{
    // A failure while playing shows the same texts, buttons and empty progress as a failed open.
    showOpenFailure(text);
}

void frmPlayer::closeEvent(QCloseEvent* event)
{
    // A second close is accepted at once, so the skin, engine, saved place and unloaded signal are
    // each handled only once.
    if (m_unloaded) {
        event->accept();
        return;
    }
    m_unloaded = true;
    m_skin->detach();
    m_engine->close();
    savePlace();
    event->accept();
    // Events are processed after the close is accepted and before PlayerLoaded is cleared and
    // unloaded is emitted last.
    QCoreApplication::processEvents();
    m_state.PlayerLoaded = false;
    Q_EMIT unloaded();
}

QString frmPlayer::elapsedText() const
{
    return lblLabel8->text();
}

QString frmPlayer::streamText() const
{
    return lblLabel9->text();
}

QString frmPlayer::doneText() const
{
    return lblDone->text();
}

QString frmPlayer::streamLine() const
{
    return Label4->text();
}

int frmPlayer::leftMeterWidth() const
{
    // Index 0 is the left channel's fill and 1 the right one's, in the order meterTick passes them
    // to setFillWidths.
    return Shape1->fillWidth(0);
}

int frmPlayer::rightMeterWidth() const
{
    return Shape1->fillWidth(1);
}

bool frmPlayer::nextSongVisible() const
{
    return m_next->isVisible();
}

bool frmPlayer::previousSongVisible() const
{
    return m_previous->isVisible();
}

bool frmPlayer::separatorVisible() const
{
    return m_separator->isVisible();
}

bool frmPlayer::isMeterTimerActive() const
{
    // Active from a successful PlayAudio or a ResumeAudio until meterTick, StopAudio or a failure
    // stops it.
    return Timer1->isActive();
}

} // namespace tunmoor

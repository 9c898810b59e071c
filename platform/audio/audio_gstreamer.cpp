#include "audio.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <gst/audio/audio.h>
#include <gst/gst.h>
#include <mutex>

namespace ks::platform {

namespace {

constexpr int kLevelIntervalMs = 50;
constexpr int kPositionAskMs = 250;
// Decoded audio travels in blocks of at least this length rather than one mp3 frame (26 ms)
// at a time: every block costs each element and the sink a hand-over and a clock wait, and
// the meters read the levels by play time (LevelAt), not as the blocks pass.
constexpr int kDecodedBlockMs = 200;
// Enough measured intervals for the blocks in flight between the level element and the sink.
constexpr int kLevelEntries = 16;

void EnsureGstInitialised()
{
    static std::once_flag once;
    std::call_once(once, [] {
        gst_init(nullptr, nullptr);
        // mpg123 decodes mp3 with half the processor time of libav's decoder, which wins the
        // tie between the two equal ranks by its name.
        if (GstPluginFeature* mpg123 =
                gst_registry_lookup_feature(gst_registry_get(), "mpg123audiodec")) {
            gst_plugin_feature_set_rank(mpg123, GST_RANK_PRIMARY + 1);
            gst_object_unref(mpg123);
        }
    });
}

// The level element reports decibels below full scale; the meters want amplitude in percent.
int DecibelToPercent(double db)
{
    if (!std::isfinite(db))
        return 0;
    const double amplitude = std::pow(10.0, db / 20.0) * 100.0;
    return qBound(0, static_cast<int>(std::lround(amplitude)), 100);
}

enum class PlayState {
    Idle,  // no stream
    Ready, // opened (prerolled at its start) or stopped
    Playing,
    Paused,
    Ended, // the stream ended or broke by itself
};

QString ErrorText(GError* error)
{
    if (!error || !error->message)
        return QStringLiteral("The file could not be played.");
    return QString::fromUtf8(error->message);
}

} // namespace

struct AudioEngine::Impl {
    explicit Impl(AudioEngine* owner) : q(owner) {}

    AudioEngine* q;
    GstElement* pipeline = nullptr;
    GstElement* convert = nullptr; // where the decoder's audio pad is linked
    GstElement* panorama = nullptr;
    GstElement* volumeElement = nullptr;
    GstElement* level = nullptr;
    PlayState state = PlayState::Idle;
    QString error;
    // The file the pipeline reads, as it was when opened: opened again unchanged (a lone song
    // replays each time it ends), it is played through the same pipeline, rewound.
    QString openedPath;
    QDateTime openedModified;
    qint64 openedSize = -1;
    bool broke = false;   // an error ended a play: the next open builds afresh
    bool atStart = false; // prerolled at the start by open: start() need not seek there
    int volume = 100;
    int pan = 0;
    double rate = 1.0;

    // Written by the streaming threads.
    std::atomic<int> generation{0};
    // The stream's length, once it has told it: the meters ask twenty times a second, and
    // each ask would travel the pipeline. The stream says when its length changes.
    mutable std::atomic<gint64> knownDuration{-1};
    // A playing stream's position between asks: each ask travels to the sink and its clock, so
    // the pipeline is asked at most every kPositionAskMs and the position moves on at the rate
    // in between, only while playing. A seek, a resume and a new stream forget the last answer.
    mutable gint64 askedPosition = 0;
    mutable QElapsedTimer sinceAsked;
    void forgetPosition() const { sinceAsked.invalidate(); }
    std::atomic<bool> opening{false};
    std::atomic<bool> streamEnded{false};
    std::atomic<bool> audioLinked{false};
    // Peaks per level interval with the stream time it starts at; written by the streaming
    // thread ahead of play, read by the engine thread at the position being played.
    struct LevelEntry {
        gint64 time;
        int left;
        int right;
    };
    mutable std::mutex levelMutex;
    std::array<LevelEntry, kLevelEntries> levels{};
    int levelCount = 0;
    int levelNewest = -1;
    std::atomic<int> channels{0};
    std::atomic<int> nativeRate{0};
    std::atomic<int> sampleBits{0};

    bool build(const QString& path);
    bool waitForPreroll();
    bool canRewind(const QFileInfo& file) const;
    bool rewind();
    void release();
    bool seekTo(gint64 positionNs);
    gint64 queryPosition() const;
    gint64 queryDuration() const;
    bool hasPrerolledStream() const
    {
        return pipeline && (state == PlayState::Ready || state == PlayState::Playing ||
                            state == PlayState::Paused);
    }

    void addLevel(gint64 time, int left, int right);
    void clearLevels();
    std::pair<int, int> levelAt(gint64 position) const;

    void onEnd(int gen);
    void onError(int gen, const QString& text);

    static GstBusSyncReply onBusMessage(GstBus* bus, GstMessage* message, gpointer data);
    static void onPadAdded(GstElement* decoder, GstPad* pad, gpointer data);
    static void onNoMorePads(GstElement* decoder, gpointer data);
    static void onElementAdded(GstBin*, GstBin*, GstElement* element, gpointer);
};

void AudioEngine::Impl::addLevel(gint64 time, int left, int right)
{
    std::lock_guard lock(levelMutex);
    // Going back in time means a seek or a new start: the old entries are of no use.
    if (levelCount > 0 && time < levels[levelNewest].time)
        levelCount = 0;
    levelNewest = (levelNewest + 1) % kLevelEntries;
    levels[levelNewest] = {time, left, right};
    levelCount = std::min(levelCount + 1, kLevelEntries);
}

void AudioEngine::Impl::clearLevels()
{
    std::lock_guard lock(levelMutex);
    levelCount = 0;
}

std::pair<int, int> AudioEngine::Impl::levelAt(gint64 position) const
{
    std::lock_guard lock(levelMutex);
    if (levelCount == 0)
        return {0, 0};
    // The latest interval begun by the position; before the first one, the first one.
    int index = levelNewest;
    for (int n = 0; n < levelCount; ++n) {
        index = (levelNewest - n + kLevelEntries) % kLevelEntries;
        if (levels[index].time <= position)
            break;
    }
    return {levels[index].left, levels[index].right};
}

GstBusSyncReply AudioEngine::Impl::onBusMessage(GstBus*, GstMessage* message, gpointer data)
{
    auto* d = static_cast<Impl*>(data);
    // Reports carry the generation they were raised in; the engine thread drops old ones.
    const int gen = d->generation.load();
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_ELEMENT: {
        const GstStructure* s = gst_message_get_structure(message);
        if (!s || !gst_structure_has_name(s, "level"))
            return GST_BUS_DROP;
        const GValue* peak = gst_structure_get_value(s, "peak");
        if (!peak)
            return GST_BUS_DROP;
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        auto* values = static_cast<GValueArray*>(g_value_get_boxed(peak));
        if (values && values->n_values > 0) {
            const int left = DecibelToPercent(g_value_get_double(g_value_array_get_nth(values, 0)));
            const int right =
                values->n_values > 1
                    ? DecibelToPercent(g_value_get_double(g_value_array_get_nth(values, 1)))
                    : left;
            GstClockTime time = GST_CLOCK_TIME_NONE;
            if (!gst_structure_get_clock_time(s, "stream-time", &time))
                gst_structure_get_clock_time(s, "timestamp", &time);
            if (GST_CLOCK_TIME_IS_VALID(time))
                d->addLevel(gint64(time), left, right);
        }
        G_GNUC_END_IGNORE_DEPRECATIONS
        return GST_BUS_DROP;
    }
    case GST_MESSAGE_EOS:
        if (d->opening.load())
            return GST_BUS_PASS;
        d->streamEnded.store(true);
        QMetaObject::invokeMethod(
            d->q, [q = d->q, gen] { q->d->onEnd(gen); }, Qt::QueuedConnection);
        return GST_BUS_DROP;
    case GST_MESSAGE_ERROR: {
        if (d->opening.load())
            return GST_BUS_PASS;
        GError* error = nullptr;
        gst_message_parse_error(message, &error, nullptr);
        const QString text = ErrorText(error);
        g_clear_error(&error);
        QMetaObject::invokeMethod(
            d->q, [q = d->q, gen, text] { q->d->onError(gen, text); }, Qt::QueuedConnection);
        return GST_BUS_DROP;
    }
    case GST_MESSAGE_ASYNC_DONE:
        return d->opening.load() ? GST_BUS_PASS : GST_BUS_DROP;
    case GST_MESSAGE_DURATION_CHANGED:
        d->knownDuration.store(-1);
        return GST_BUS_DROP;
    default:
        // Nothing else is read; dropping keeps the bus queue from growing.
        return GST_BUS_DROP;
    }
}

void AudioEngine::Impl::onElementAdded(GstBin*, GstBin*, GstElement* element, gpointer)
{
    if (GST_IS_AUDIO_DECODER(element))
        g_object_set(element, "min-latency", gint64(kDecodedBlockMs) * GST_MSECOND, nullptr);
}

void AudioEngine::Impl::onPadAdded(GstElement*, GstPad* pad, gpointer data)
{
    auto* d = static_cast<Impl*>(data);
    if (d->audioLinked.load())
        return;
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    if (!caps)
        return;
    GstAudioInfo info;
    const GstStructure* s = gst_caps_get_structure(caps, 0);
    const bool isAudio = s && gst_structure_has_name(s, "audio/x-raw");
    if (isAudio && gst_audio_info_from_caps(&info, caps)) {
        d->channels.store(GST_AUDIO_INFO_CHANNELS(&info));
        d->nativeRate.store(GST_AUDIO_INFO_RATE(&info));
        d->sampleBits.store(GST_AUDIO_INFO_WIDTH(&info));
        GstPad* sinkPad = gst_element_get_static_pad(d->convert, "sink");
        if (sinkPad && !gst_pad_is_linked(sinkPad) && gst_pad_link(pad, sinkPad) == GST_PAD_LINK_OK)
            d->audioLinked.store(true);
        if (sinkPad)
            gst_object_unref(sinkPad);
    }
    gst_caps_unref(caps);
}

void AudioEngine::Impl::onNoMorePads(GstElement* decoder, gpointer data)
{
    auto* d = static_cast<Impl*>(data);
    if (d->audioLinked.load())
        return;
    // A file with no audio stream would otherwise wait for a preroll that never comes.
    GError* error = g_error_new_literal(GST_STREAM_ERROR, GST_STREAM_ERROR_WRONG_TYPE,
                                        "The file holds no audio stream.");
    gst_element_post_message(decoder, gst_message_new_error(GST_OBJECT(decoder), error, nullptr));
    g_error_free(error);
}

bool AudioEngine::Impl::build(const QString& path)
{
    GError* parseError = nullptr;
    const QByteArray sinkText = AudioEngine::sinkDescription().toUtf8();
    GstElement* sink = gst_parse_bin_from_description(sinkText.constData(), TRUE, &parseError);
    if (!sink) {
        error = QStringLiteral("The audio output \"%1\" could not be made: %2")
                    .arg(QString::fromUtf8(sinkText), ErrorText(parseError));
        g_clear_error(&parseError);
        return false;
    }
    g_clear_error(&parseError);

    pipeline = gst_pipeline_new("tunmoor");
    GstElement* decoder = gst_element_factory_make("uridecodebin", nullptr);
    convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement* resample = gst_element_factory_make("audioresample", nullptr);
    panorama = gst_element_factory_make("audiopanorama", nullptr);
    volumeElement = gst_element_factory_make("volume", nullptr);
    level = gst_element_factory_make("level", nullptr);
    GstElement* outConvert = gst_element_factory_make("audioconvert", nullptr);
    if (!decoder || !convert || !resample || !panorama || !volumeElement || !level || !outConvert) {
        for (GstElement* e :
             {decoder, convert, resample, panorama, volumeElement, level, outConvert, sink})
            if (e)
                gst_object_unref(e);
        convert = panorama = volumeElement = level = nullptr;
        error = QStringLiteral("The GStreamer elements for playing audio are missing.");
        return false;
    }
    gst_bin_add_many(GST_BIN(pipeline), decoder, convert, resample, panorama, volumeElement, level,
                     outConvert, sink, nullptr);
    if (!gst_element_link_many(convert, resample, panorama, volumeElement, level, outConvert, sink,
                               nullptr)) {
        error = QStringLiteral("The audio output could not be connected.");
        return false;
    }

    const QByteArray uri = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded();
    g_object_set(decoder, "uri", uri.constData(), nullptr);
    g_object_set(level, "interval", static_cast<guint64>(kLevelIntervalMs) * GST_MSECOND,
                 "post-messages", TRUE, nullptr);
    g_object_set(volumeElement, "volume", volume / 100.0, nullptr);
    g_object_set(panorama, "panorama", static_cast<gfloat>(pan / 100.0), nullptr);
    g_signal_connect(decoder, "pad-added", G_CALLBACK(&Impl::onPadAdded), this);
    g_signal_connect(decoder, "no-more-pads", G_CALLBACK(&Impl::onNoMorePads), this);
    g_signal_connect(decoder, "deep-element-added", G_CALLBACK(&Impl::onElementAdded), nullptr);

    GstBus* bus = gst_element_get_bus(pipeline);
    gst_bus_set_sync_handler(bus, &Impl::onBusMessage, this, nullptr);
    gst_object_unref(bus);
    return true;
}

bool AudioEngine::Impl::canRewind(const QFileInfo& file) const
{
    return pipeline && !broke && state != PlayState::Idle &&
           file.absoluteFilePath() == openedPath && file.lastModified() == openedModified &&
           file.size() == openedSize;
}

bool AudioEngine::Impl::rewind()
{
    // An end or error still queued from the play before is not this one's.
    generation.fetch_add(1);
    streamEnded.store(false);
    forgetPosition();
    clearLevels();
    rate = 1.0;
    const GstClockTime wait = GstClockTime(kOpenTimeoutMs) * GST_MSECOND;
    GstState current = GST_STATE_NULL;
    gst_element_get_state(pipeline, &current, nullptr, 0);
    // From ready (stopped, or broken off) the preroll starts at the beginning by itself.
    if (gst_element_set_state(pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE ||
        gst_element_get_state(pipeline, nullptr, nullptr, wait) != GST_STATE_CHANGE_SUCCESS)
        return false;
    if (current >= GST_STATE_PAUSED &&
        (!seekTo(0) ||
         gst_element_get_state(pipeline, nullptr, nullptr, wait) != GST_STATE_CHANGE_SUCCESS))
        return false;
    return true;
}

bool AudioEngine::Impl::waitForPreroll()
{
    opening.store(true);
    GstBus* bus = gst_element_get_bus(pipeline);
    bool ready = false;
    if (gst_element_set_state(pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
        error = QStringLiteral("The file could not be opened.");
    const gint64 deadline = g_get_monotonic_time() + gint64(kOpenTimeoutMs) * 1000;
    for (;;) {
        const gint64 left = deadline - g_get_monotonic_time();
        if (left <= 0) {
            if (error.isEmpty())
                error = QStringLiteral("The file took too long to open.");
            break;
        }
        GstMessage* message = gst_bus_timed_pop_filtered(
            bus, left * GST_USECOND,
            static_cast<GstMessageType>(GST_MESSAGE_ASYNC_DONE | GST_MESSAGE_ERROR |
                                        GST_MESSAGE_EOS));
        if (!message)
            continue;
        const GstMessageType type = GST_MESSAGE_TYPE(message);
        if (type == GST_MESSAGE_ERROR) {
            GError* gerror = nullptr;
            gst_message_parse_error(message, &gerror, nullptr);
            error = ErrorText(gerror);
            g_clear_error(&gerror);
        } else if (type == GST_MESSAGE_ASYNC_DONE &&
                   GST_MESSAGE_SRC(message) == GST_OBJECT(pipeline)) {
            ready = audioLinked.load();
            if (!ready)
                error = QStringLiteral("The file holds no audio stream.");
        } else if (type == GST_MESSAGE_EOS) {
            error = QStringLiteral("The file holds no audio.");
        } else {
            gst_message_unref(message);
            continue;
        }
        gst_message_unref(message);
        break;
    }
    // Anything left over belongs to the opening.
    while (GstMessage* stale = gst_bus_pop(bus))
        gst_message_unref(stale);
    gst_object_unref(bus);
    opening.store(false);
    return ready;
}

void AudioEngine::Impl::release()
{
    // Bumped first: end and error reports already queued for this stream are dropped.
    generation.fetch_add(1);
    knownDuration.store(-1);
    forgetPosition();
    if (pipeline) {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
    }
    pipeline = nullptr;
    convert = panorama = volumeElement = level = nullptr;
    state = PlayState::Idle;
    openedPath.clear();
    broke = false;
    atStart = false;
    streamEnded.store(false);
    audioLinked.store(false);
    clearLevels();
    channels.store(0);
    nativeRate.store(0);
    sampleBits.store(0);
}

bool AudioEngine::Impl::seekTo(gint64 positionNs)
{
    forgetPosition();
    atStart = false;
    clearLevels();
    if (!pipeline)
        return false;
    return gst_element_seek(pipeline, rate, GST_FORMAT_TIME,
                            static_cast<GstSeekFlags>(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                            GST_SEEK_TYPE_SET, qMax<gint64>(0, positionNs), GST_SEEK_TYPE_NONE,
                            GST_CLOCK_TIME_NONE);
}

gint64 AudioEngine::Impl::queryPosition() const
{
    if (!pipeline || state == PlayState::Idle)
        return 0;
    const bool playing = state == PlayState::Playing && !streamEnded.load();
    if (playing && sinceAsked.isValid() && sinceAsked.elapsed() < kPositionAskMs) {
        const gint64 moved = askedPosition + gint64(double(sinceAsked.nsecsElapsed()) * rate);
        const gint64 length = knownDuration.load();
        return length > 0 ? std::min(moved, length) : moved;
    }
    gint64 position = 0;
    if (!gst_element_query_position(pipeline, GST_FORMAT_TIME, &position) || position < 0) {
        forgetPosition();
        return 0;
    }
    askedPosition = position;
    if (playing)
        sinceAsked.start();
    else
        forgetPosition();
    return position;
}

gint64 AudioEngine::Impl::queryDuration() const
{
    if (const gint64 known = knownDuration.load(); known > 0)
        return known;
    gint64 duration = 0;
    if (!pipeline || !gst_element_query_duration(pipeline, GST_FORMAT_TIME, &duration) ||
        duration < 0)
        return 0;
    if (duration > 0)
        knownDuration.store(duration);
    return duration;
}

void AudioEngine::Impl::onEnd(int gen)
{
    // A stop already reported this play's end; a report from a released stream is stale.
    if (gen != generation.load() || (state != PlayState::Playing && state != PlayState::Paused))
        return;
    state = PlayState::Ended;
    clearLevels();
    Q_EMIT q->ended(false);
}

void AudioEngine::Impl::onError(int gen, const QString& text)
{
    if (gen != generation.load() || state == PlayState::Idle)
        return;
    const bool wasPlaying = state == PlayState::Playing || state == PlayState::Paused;
    state = PlayState::Ended;
    broke = true;
    if (pipeline)
        gst_element_set_state(pipeline, GST_STATE_READY);
    clearLevels();
    if (wasPlaying)
        Q_EMIT q->failed(text);
}

AudioEngine::AudioEngine(QObject* parent) : QObject(parent), d(std::make_unique<Impl>(this))
{
    EnsureGstInitialised();
}

AudioEngine::~AudioEngine()
{
    // Joins the streaming threads before the object they post to goes away.
    d->release();
}

QString AudioEngine::sinkDescription()
{
    const QString fromEnvironment = qEnvironmentVariable("TUNMOOR_AUDIO_SINK").trimmed();
    return fromEnvironment.isEmpty() ? QStringLiteral("autoaudiosink") : fromEnvironment;
}

bool AudioEngine::open(const QString& path)
{
    const QFileInfo file(path);
    d->error.clear();
    if (d->canRewind(file) && d->rewind()) {
        d->state = PlayState::Ready;
        d->atStart = true;
        return true;
    }
    d->release();
    d->rate = 1.0;
    if (path.isEmpty() || !file.exists()) {
        d->error = QStringLiteral("The file could not be found.");
        return false;
    }
    if (!file.isFile() || !file.isReadable()) {
        d->error = QStringLiteral("The file cannot be read.");
        return false;
    }
    if (!d->build(path) || !d->waitForPreroll()) {
        const QString why = d->error;
        d->release();
        d->error = why.isEmpty() ? QStringLiteral("The file could not be played.") : why;
        return false;
    }
    d->state = PlayState::Ready;
    d->openedPath = file.absoluteFilePath();
    d->openedModified = file.lastModified();
    d->openedSize = file.size();
    d->atStart = true;
    return true;
}

QString AudioEngine::errorText() const
{
    return d->error;
}

bool AudioEngine::hasStream() const
{
    return d->pipeline != nullptr;
}

void AudioEngine::close()
{
    d->release();
}

void AudioEngine::start()
{
    if (!d->pipeline)
        return;
    d->generation.fetch_add(1); // an end still queued from the previous play is not this one's
    d->streamEnded.store(false);
    d->clearLevels();
    GstState current = GST_STATE_NULL;
    gst_element_get_state(d->pipeline, &current, nullptr, 0);
    if (current < GST_STATE_PAUSED) {
        gst_element_set_state(d->pipeline, GST_STATE_PAUSED);
        gst_element_get_state(d->pipeline, nullptr, nullptr,
                              GstClockTime(kOpenTimeoutMs) * GST_MSECOND);
    }
    if (!d->atStart || current < GST_STATE_PAUSED)
        d->seekTo(0);
    d->atStart = false;
    gst_element_set_state(d->pipeline, GST_STATE_PLAYING);
    d->state = PlayState::Playing;
}

void AudioEngine::stop()
{
    if (d->state != PlayState::Playing && d->state != PlayState::Paused)
        return;
    gst_element_set_state(d->pipeline, GST_STATE_READY);
    d->state = PlayState::Ready;
    d->clearLevels();
    // Delivered like the stream's own end, as an event after this call returns.
    const int gen = d->generation.load();
    QMetaObject::invokeMethod(
        this,
        [this, gen] {
            if (gen == d->generation.load())
                Q_EMIT ended(true);
        },
        Qt::QueuedConnection);
}

void AudioEngine::pause()
{
    if (d->state != PlayState::Playing || d->streamEnded.load())
        return;
    gst_element_set_state(d->pipeline, GST_STATE_PAUSED);
    d->state = PlayState::Paused;
}

void AudioEngine::resume()
{
    // Asked before the pause: moving on from it would count the paused time.
    d->forgetPosition();
    if (d->state != PlayState::Paused)
        return;
    gst_element_set_state(d->pipeline, GST_STATE_PLAYING);
    d->state = PlayState::Playing;
}

bool AudioEngine::isPlaying() const
{
    return d->state == PlayState::Playing && !d->streamEnded.load();
}

bool AudioEngine::isMono() const
{
    return d->channels.load() == 1;
}

bool AudioEngine::is8Bit() const
{
    return d->sampleBits.load() == 8;
}

int AudioEngine::frequency() const
{
    const int native = d->nativeRate.load();
    if (native <= 0)
        return 0;
    return static_cast<int>(std::lround(native * d->rate));
}

void AudioEngine::setFrequency(int hz)
{
    const int native = d->nativeRate.load();
    if (hz <= 0 || native <= 0)
        return;
    const gint64 position = d->queryPosition();
    d->rate = static_cast<double>(hz) / native;
    // Takes effect at once while a stream is ready, playing or paused; start() uses it otherwise.
    if (d->hasPrerolledStream())
        d->seekTo(position);
}

int AudioEngine::volume() const
{
    return d->volume;
}

void AudioEngine::setVolume(int volume)
{
    d->volume = qBound(0, volume, 100);
    // The block prerolled at the start went through at the old volume: start() seeks anew.
    d->atStart = false;
    if (d->volumeElement)
        g_object_set(d->volumeElement, "volume", d->volume / 100.0, nullptr);
}

int AudioEngine::pan() const
{
    return d->pan;
}

void AudioEngine::setPan(int pan)
{
    d->pan = qBound(-100, pan, 100);
    d->atStart = false;
    if (d->panorama)
        g_object_set(d->panorama, "panorama", static_cast<gfloat>(d->pan / 100.0), nullptr);
}

int AudioEngine::lengthSeconds() const
{
    return static_cast<int>(static_cast<double>(d->queryDuration()) / d->rate / GST_SECOND);
}

int AudioEngine::positionSeconds() const
{
    return static_cast<int>(static_cast<double>(d->queryPosition()) / d->rate / GST_SECOND);
}

int AudioEngine::lengthUnits() const
{
    return static_cast<int>(d->queryDuration() / GST_MSECOND);
}

int AudioEngine::positionUnits() const
{
    return static_cast<int>(d->queryPosition() / GST_MSECOND);
}

void AudioEngine::setPositionUnits(int units)
{
    if (d->hasPrerolledStream())
        d->seekTo(gint64(qMax(0, units)) * GST_MSECOND);
}

bool AudioEngine::isSeekable() const
{
    if (!d->pipeline)
        return false;
    GstQuery* query = gst_query_new_seeking(GST_FORMAT_TIME);
    gboolean seekable = FALSE;
    if (gst_element_query(d->pipeline, query))
        gst_query_parse_seeking(query, nullptr, &seekable, nullptr, nullptr);
    gst_query_unref(query);
    return seekable;
}

int AudioEngine::leftLevel() const
{
    return isPlaying() ? d->levelAt(d->queryPosition()).first : 0;
}

int AudioEngine::rightLevel() const
{
    return isPlaying() ? d->levelAt(d->queryPosition()).second : 0;
}

} // namespace ks::platform

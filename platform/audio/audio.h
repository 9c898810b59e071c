#pragma once
// The audio engine: one stream at a time through a GStreamer pipeline
// (decode, convert, pan, volume, level meter, sink). TUNMOOR_AUDIO_SINK, when set, is a
// GStreamer sink description that replaces the default sink (tests, machines without sound).
//
// Everything here is called on the thread that owns the engine; the streaming threads only
// leave levels behind and post the end of play back to that thread.

#include <QObject>
#include <QString>
#include <memory>

namespace ks::platform {

class AudioEngine : public QObject {
    Q_OBJECT
public:
    // How long open() waits for the stream to be ready before it gives up.
    static constexpr int kOpenTimeoutMs = 5000;

    explicit AudioEngine(QObject* parent = nullptr);
    ~AudioEngine() override;
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    // Makes the file the current stream, ready at its start. False when it cannot be played;
    // errorText() then says why and the engine holds no stream.
    bool open(const QString& path);
    QString errorText() const;
    bool hasStream() const;
    // Releases the current stream (no end notification).
    void close();

    void start(); // plays the current stream from its beginning
    void stop();  // ends the play in progress; raises ended(true) once
    void pause();
    void resume();
    bool isPlaying() const; // false while paused, stopped or ended

    bool isMono() const;
    bool is8Bit() const;

    // Playback rate expressed as a sample rate: the stream's own rate plays at normal speed,
    // twice that plays twice as fast and an octave higher.
    int frequency() const;
    void setFrequency(int hz);

    int volume() const; // 0..100
    void setVolume(int volume);
    int pan() const; // -100 (left) .. 100 (right)
    void setPan(int pan);

    // Play time at the current rate.
    int lengthSeconds() const;
    int positionSeconds() const;
    // Fine units: milliseconds of the stream's own time; only their ratio matters to callers.
    int lengthUnits() const;
    int positionUnits() const;
    void setPositionUnits(int units);
    bool isSeekable() const;

    // Peak of each channel, 0..100, over the level interval being played now; 0 when nothing
    // plays.
    int leftLevel() const;
    int rightLevel() const;

    // The sink description in use ("autoaudiosink" unless TUNMOOR_AUDIO_SINK says otherwise).
    static QString sinkDescription();

Q_SIGNALS:
    // Once per end of play: stoppedByCall is true when stop() ended it, false at the stream's end.
    void ended(bool stoppedByCall);
    // The stream broke while playing (decode or output error); the play is over without an
    // end notification, so a broken file is not replayed in a loop.
    void failed(const QString& text);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace ks::platform

#include "Sound.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QTimer>

#include "SdlLibrary.h"

#include <algorithm>

namespace platform {

namespace {

// Short device buffers keep the end of a clip close to the end of its queue.
constexpr Uint16 deviceBufferFrames = 512;

enum class Audio { Untried, Ready, Missing };

struct Player {
    Audio audio = Audio::Untried;
    bool cleanupRegistered = false;
    SDL_AudioDeviceID device = 0;
    int bytesPerSecond = 1;
    int tailMs = 0;
    // Set once the queue was seen empty: the device still has its last buffers to play.
    bool inTail = false;
    QPointer<QTimer> timer;
};

Player &player() {
    static Player p;
    return p;
}

// A decoded clip that SDL owns until freed.
struct Wav {
    SDL_AudioSpec audioSpec{};
    Uint8 *data = nullptr;
    Uint32 length = 0;

    Wav() = default;
    Wav(const Wav &) = delete;
    Wav &operator=(const Wav &) = delete;
    ~Wav() { release(); }
    void release() {
        if (data)
            sdl()->FreeWAV(data);
        data = nullptr;
    }
};

bool load(SoundClip clip, Wav &wav) {
    if (!sdl())
        return false;
    QFile file(clipResource(clip));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    // Without this SDL plays the padding of the last ADPCM block too.
    sdl()->SetHint(SDL_HINT_WAVE_FACT_CHUNK, "truncate");
    return sdl()->LoadWAV_RW(sdl()->RWFromConstMem(bytes.constData(), int(bytes.size())), 1,
                             &wav.audioSpec, &wav.data, &wav.length) != nullptr;
}

void stop() {
    Player &p = player();
    if (p.timer)
        p.timer->stop();
    if (p.device) {
        sdl()->CloseAudioDevice(p.device);
        p.device = 0;
    }
}

bool audioReady() {
    Player &p = player();
    if (p.audio == Audio::Untried && !sdl())
        p.audio = Audio::Missing;
    if (p.audio == Audio::Untried) {
        // SDL would otherwise take SIGINT and SIGTERM for an event queue that nobody reads.
        sdl()->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        p.audio = sdl()->InitSubSystem(SDL_INIT_AUDIO) == 0 ? Audio::Ready : Audio::Missing;
        if (p.audio == Audio::Ready && !p.cleanupRegistered && QCoreApplication::instance()) {
            qAddPostRoutine(closeAudio);
            p.cleanupRegistered = true;
        }
    }
    return p.audio == Audio::Ready;
}

int queuedMs() {
    const Player &p = player();
    return int(qint64(sdl()->GetQueuedAudioSize(p.device)) * 1000 / p.bytesPerSecond);
}

bool stillSounding() {
    return sdl()->GetQueuedAudioSize(player().device) > 0 &&
           sdl()->GetAudioDeviceStatus(player().device) == SDL_AUDIO_PLAYING;
}

// Wakes when the queue should have drained, then once more after the device's own latency,
// and closes the device; nothing stays armed once the clip is over.
void checkAsyncPlay() {
    Player &p = player();
    if (!p.device)
        return;
    if (stillSounding()) {
        p.inTail = false;
        p.timer->start(queuedMs() + p.tailMs);
    } else if (!p.inTail) {
        p.inTail = true;
        p.timer->start(p.tailMs);
    } else {
        stop();
    }
}

void watchAsyncPlay() {
    Player &p = player();
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return; // no event loop to wake us: the device is closed by the next play
    if (!p.timer) {
        p.timer = new QTimer(app);
        p.timer->setSingleShot(true);
        p.timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(p.timer, &QTimer::timeout, checkAsyncPlay);
    }
    p.inTail = false;
    p.timer->start(queuedMs() + p.tailMs);
}

} // namespace

QString clipResource(SoundClip clip) {
    return clip == SoundClip::Finish ? QStringLiteral(":/sounds/FINISH_SOUND.wav")
                                     : QStringLiteral(":/sounds/NOT_FINISH_SOUND.wav");
}

DecodedClip decodeClip(SoundClip clip) {
    Wav wav;
    if (!load(clip, wav))
        return {};
    return {wav.audioSpec.freq, wav.audioSpec.channels, SDL_AUDIO_BITSIZE(wav.audioSpec.format) / 8,
            QByteArray(reinterpret_cast<const char *>(wav.data), qsizetype(wav.length))};
}

bool clipPlaying() {
    return player().device != 0;
}

void playClip(SoundClip clip, bool synchronous) {
    stop();
    if (!audioReady())
        return;
    Wav wav;
    if (!load(clip, wav))
        return;
    wav.audioSpec.samples = deviceBufferFrames;
    wav.audioSpec.callback = nullptr;
    SDL_AudioSpec obtained{};
    Player &p = player();
    p.device = sdl()->OpenAudioDevice(nullptr, 0, &wav.audioSpec, &obtained, 0);
    if (!p.device)
        return;
    p.bytesPerSecond = std::max(1, obtained.freq * obtained.channels *
                                       int(SDL_AUDIO_BITSIZE(obtained.format)) / 8);
    // The buffer SDL has just filled plus the one the sound server holds, and some slack.
    p.tailMs = int(2 * qint64(obtained.samples) * 1000 / std::max(1, obtained.freq)) + 50;
    const Uint64 clipMs = Uint64(wav.length) * 1000 / Uint64(p.bytesPerSecond);
    const bool queued = sdl()->QueueAudio(p.device, wav.data, wav.length) == 0;
    wav.release();
    if (!queued) {
        stop();
        return;
    }
    sdl()->PauseAudioDevice(p.device, 0);
    if (!synchronous) {
        watchAsyncPlay();
        return;
    }
    // A stalled sound server must not hold the window open for good.
    const Uint64 deadline = sdl()->GetTicks64() + clipMs + 2000;
    while (stillSounding() && sdl()->GetTicks64() < deadline)
        sdl()->Delay(5);
    sdl()->Delay(Uint32(p.tailMs));
    stop();
}

void closeAudio() {
    Player &p = player();
    stop();
    if (p.audio == Audio::Ready)
        sdl()->QuitSubSystem(SDL_INIT_AUDIO);
    p.audio = Audio::Untried;
}

} // namespace platform

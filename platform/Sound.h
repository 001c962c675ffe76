// The two sound clips carried in the program's resources, played through SDL2 audio.
#pragma once

#include "Vocabulary.h"

#include <QByteArray>
#include <QString>

namespace platform {

// Starts the clip, stopping any clip still playing; with synchronous set, returns once it has
// been heard to its end. Without a sound device this is silent and returns at once.
void playClip(SoundClip clip, bool synchronous);

// Whether a clip's device is still open: from its start until it has been heard to its end.
bool clipPlaying();

// Stops any clip and shuts SDL's audio down; the next play starts it afresh (and reads
// SDL_AUDIODRIVER again). Runs by itself when the application object goes away.
void closeAudio();

// Where a clip lies in the program's resources.
QString clipResource(SoundClip clip);

// A clip as the player decodes it and hands it to the device; empty when it cannot be decoded.
struct DecodedClip {
    int rate = 0;
    int channels = 0;
    int bytesPerSample = 0;
    QByteArray samples;

    double seconds() const {
        return rate ? double(samples.size()) / (double(rate) * channels * bytesPerSample) : 0.0;
    }
};
DecodedClip decodeClip(SoundClip clip);

} // namespace platform

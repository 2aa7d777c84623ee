#pragma once
#include <QString>
#include <atomic>
#include <functional>

class QObject;
class QSoundEffect;
class QThread;

namespace platform {

// A short sound, read from its file when loaded so that playing it never
// waits for the file. Play() returns at once while the sound plays on;
// playing again restarts it. A file that cannot be read or decoded plays
// the system's default sound instead; a machine without a sound device
// plays nothing and reports nothing.
//
// The sound lives on a thread of its own: starting an audio stream takes
// milliseconds with a sound server, and the caller (a response being timed)
// must not wait for it. Play() only hands the start over.
class SoundClip {
public:
    SoundClip();
    ~SoundClip();
    SoundClip(const SoundClip&) = delete;
    SoundClip& operator=(const SoundClip&) = delete;

    // `path` is absolute: sounds ship beside the program.
    void Load(const QString& path);
    void Play();
    const QString& Path() const { return path_; }

private:
    bool Playable() const;

    QThread* thread_ = nullptr;
    QObject* player_ = nullptr;       // lives on thread_
    QSoundEffect* effect_ = nullptr;  // lives on thread_; touched there only
    QString path_;
    bool readable_ = false;
    std::atomic<bool> undecodable_{false};
};

// Seam for tests: while set, each Play() is handed to `recorder` with the
// clip's path, or an empty path when the default sound would play, instead
// of sounding.
using SoundRecorder = std::function<void(const QString& path)>;
void SetSoundRecorder(SoundRecorder recorder);

}  // namespace platform

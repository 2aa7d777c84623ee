#include "platform/Sound.h"

#include <QApplication>
#include <QFileInfo>
#include <QSoundEffect>
#include <QUrl>

namespace platform {
namespace {

SoundRecorder& Recorder() {
    static SoundRecorder recorder;
    return recorder;
}

}  // namespace

SoundClip::SoundClip() = default;
SoundClip::~SoundClip() = default;

void SoundClip::Load(const QString& path) {
    path_ = path;
    const QFileInfo file(path);
    readable_ = file.isFile() && file.isReadable();
    if (!effect_) effect_ = std::make_unique<QSoundEffect>();
    // The sample is decoded now, off the user-interface thread, so that the
    // first response does not wait for it.
    effect_->setSource(readable_ ? QUrl::fromLocalFile(file.absoluteFilePath()) : QUrl());
}

bool SoundClip::Playable() const {
    return readable_ && effect_ && effect_->status() != QSoundEffect::Error;
}

void SoundClip::Play() {
    const bool playable = Playable();
    if (Recorder()) {
        Recorder()(playable ? path_ : QString());
        return;
    }
    if (playable) effect_->play();
    else QApplication::beep();
}

void SetSoundRecorder(SoundRecorder recorder) { Recorder() = std::move(recorder); }

}  // namespace platform

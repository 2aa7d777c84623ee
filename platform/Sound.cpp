#include "platform/Sound.h"

#include <QApplication>
#include <QAudioDevice>
#include <QEventLoop>
#include <QFileInfo>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QThread>
#include <QTimer>
#include <QUrl>

namespace platform {
namespace {

SoundRecorder& Recorder() {
    static SoundRecorder recorder;
    return recorder;
}

// Qt Multimedia reads a sound on a loading thread of its own, through a
// network reply that it lets go of only when the reading ends: a sound
// effect deleted in the middle of the reading leaves the reply and its
// manager behind. So a clip that goes while its sound is still being read
// waits for the reading to end (milliseconds for the short sounds here).
void WaitWhileLoading(QSoundEffect& effect) {
    if (effect.status() != QSoundEffect::Loading) return;
    QEventLoop loop;
    QObject::connect(&effect, &QSoundEffect::statusChanged, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

SoundClip::SoundClip() = default;

SoundClip::~SoundClip() {
    if (!thread_) return;
    QMetaObject::invokeMethod(
        player_,
        [this] {
            if (effect_) WaitWhileLoading(*effect_);
            delete effect_;
            effect_ = nullptr;
        },
        Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
    delete player_;
    delete thread_;
}

void SoundClip::Load(const QString& path) {
    path_ = path;
    const QFileInfo file(path);
    readable_ = file.isFile() && file.isReadable();
    undecodable_ = false;
    if (!thread_) {
        // The multimedia back end is set up here, on the program's thread,
        // before the sound's thread uses it.
        QMediaDevices::defaultAudioOutput();
        thread_ = new QThread;
        thread_->setObjectName(QStringLiteral("sound"));
        player_ = new QObject;
        player_->moveToThread(thread_);
        thread_->start();
    }
    const QUrl source = readable_ ? QUrl::fromLocalFile(file.absoluteFilePath()) : QUrl();
    // Decoded now, on the sound's thread, so that the first response does
    // not wait for it.
    QMetaObject::invokeMethod(
        player_,
        [this, source] {
            if (!effect_) {
                effect_ = new QSoundEffect;
                QObject::connect(effect_, &QSoundEffect::statusChanged, effect_, [this] {
                    undecodable_ = effect_->status() == QSoundEffect::Error;
                });
            }
            effect_->setSource(source);
        },
        Qt::QueuedConnection);
}

bool SoundClip::Playable() const { return readable_ && thread_ && !undecodable_; }

void SoundClip::Play() {
    const bool playable = Playable();
    if (Recorder()) {
        Recorder()(playable ? path_ : QString());
        return;
    }
    if (!playable) {
        QApplication::beep();
        return;
    }
    QMetaObject::invokeMethod(
        player_,
        [this] {
            if (effect_) effect_->play();
        },
        Qt::QueuedConnection);
}

void SetSoundRecorder(SoundRecorder recorder) { Recorder() = std::move(recorder); }

}  // namespace platform

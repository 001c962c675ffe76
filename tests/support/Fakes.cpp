/*
 * Replaces the process-wide platform services with ones that record calls, and puts the saved ones
 * back on destruction. The replacements hold a pointer to the fake, so they must not be called
 * after it is gone. TempWorkDir likewise changes the current folder and restores it.
 */
#include "Fakes.h"

#include <QDir>
#include <QFile>
#include <QtTest>

FakeServices::FakeServices() : saved_(platform::services()) {
    platform::Services &s = platform::services();
    s.utcTimeOfDay = [this] {
        follow();
        return now;
    };
    s.monotonicMs = [this] { return monotonicMs(); };
    s.beep = [this] { ++beeps; };
    s.messageBox = [this](const QString &text, const QString &caption, platform::MessageIcon icon) {
        // Recorded first, so the callback already finds its box in the list.
        boxes.push_back({text, caption, icon});
        if (onMessageBox)
            onMessageBox(boxes.back());
    };
    s.exitProcess = [this](int code) { exits.push_back(code); };
    s.emptyClipboard = [this] { ++clipboardEmptied; };
    s.keyboardLanguage = [this] { return language; };
    s.playSound = [this](platform::SoundClip clip, bool sync) { sounds.emplace_back(clip, sync); };
}

FakeServices::~FakeServices() {
    platform::services() = saved_;
}

namespace {
std::int64_t msOfDay(const platform::UtcTime &t) {
    return ((t.hour * 60 + t.minute) * 60 + t.second) * 1000 + t.millisecond;
}
constexpr std::int64_t MsPerDay = 24 * 3600 * 1000;
} // namespace

void FakeServices::follow() {
    // Adds the time since the last look, taken forward across midnight: from 23:59:59 to 00:00:01
    // the difference of -86398000 ms becomes 2000.
    monotonic_ += ((msOfDay(now) - msOfDay(seen_)) % MsPerDay + MsPerDay) % MsPerDay;
    seen_ = now;
}

void FakeServices::setClock(platform::UtcTime time) {
    // Counts the time passed so far. Setting seen_ with now then keeps the jump itself out of the
    // monotonic time.
    follow();
    now = time;
    seen_ = time;
}

std::int64_t FakeServices::monotonicMs() {
    follow();
    return monotonic_;
}

TempWorkDir::TempWorkDir() : previous_(QDir::currentPath()) {
    QVERIFY(dir_.isValid());
    QDir::setCurrent(dir_.path());
}

TempWorkDir::~TempWorkDir() {
    QDir::setCurrent(previous_);
}

void TempWorkDir::write(const QString &name, const QByteArray &bytes) const {
    QFile f(dir_.filePath(name));
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

QByteArray TempWorkDir::read(const QString &name) const {
    QFile f(dir_.filePath(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool TempWorkDir::exists(const QString &name) const {
    return QFile::exists(dir_.filePath(name));
}

// Test doubles for the platform services and a private working folder per test.
#pragma once

#include "Services.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <utility>
#include <vector>

// Puts recording fakes in place of every platform service while it lives.
struct FakeServices {
    struct Box {
        QString text;
        QString caption;
        platform::MessageIcon icon;
    };

    // The time of day. Moving it is time passing: the monotonic clock follows it forward by as
    // much, across midnight too. setClock() moves it without time passing.
    platform::UtcTime now{10, 0, 0, 0};
    std::uint16_t language = 0;
    int beeps = 0;
    int clipboardEmptied = 0;
    std::vector<Box> boxes;
    std::vector<int> exits;
    std::vector<std::pair<platform::SoundClip, bool>> sounds;
    // Runs when a message box would be shown, for a test that must act while it is open.
    std::function<void(const Box &)> onMessageBox;

    // Sets the time of day as a clock set by hand or by a network time step does: the
    // monotonic clock stays where it is.
    void setClock(platform::UtcTime time);
    // The monotonic clock's reading, in milliseconds.
    std::int64_t monotonicMs();

    FakeServices();
    ~FakeServices();
    FakeServices(const FakeServices &) = delete;
    FakeServices &operator=(const FakeServices &) = delete;

private:
    // Moves the monotonic clock forward by the time of day's move since it was last seen.
    void follow();

    platform::Services saved_;
    platform::UtcTime seen_ = now;
    // Far from zero: a reading's origin means nothing.
    std::int64_t monotonic_ = 5'000'000'000;
};

// Makes a fresh temporary folder the current directory while it lives.
class TempWorkDir {
public:
    TempWorkDir();
    ~TempWorkDir();
    TempWorkDir(const TempWorkDir &) = delete;
    TempWorkDir &operator=(const TempWorkDir &) = delete;

    QString path() const { return dir_.path(); }
    void write(const QString &name, const QByteArray &bytes) const;
    QByteArray read(const QString &name) const;
    bool exists(const QString &name) const;

private:
    QTemporaryDir dir_;
    QString previous_;
};

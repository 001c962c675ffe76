// Test doubles for the platform services and a private working folder per test.
#pragma once

#include "Services.h"

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <utility>
#include <vector>

// Puts recording fakes in place of every platform service while it lives.
struct FakeServices {
    struct Box {
        QString text;
        QString caption;
        platform::MessageIcon icon;
    };

    platform::UtcTime now{10, 0, 0, 0};
    std::uint16_t language = 0;
    int beeps = 0;
    int clipboardEmptied = 0;
    std::vector<Box> boxes;
    std::vector<int> exits;
    std::vector<std::pair<platform::SoundClip, bool>> sounds;
    // Runs when a message box would be shown, for a test that must act while it is open.
    std::function<void(const Box &)> onMessageBox;

    FakeServices();
    ~FakeServices();
    FakeServices(const FakeServices &) = delete;
    FakeServices &operator=(const FakeServices &) = delete;

private:
    platform::Services saved_;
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

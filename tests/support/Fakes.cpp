#include "Fakes.h"

#include <QDir>
#include <QFile>
#include <QtTest>

FakeServices::FakeServices() : saved_(platform::services()) {
    platform::Services &s = platform::services();
    s.utcTimeOfDay = [this] { return now; };
    s.beep = [this] { ++beeps; };
    s.messageBox = [this](const QString &text, const QString &caption, platform::MessageIcon icon) {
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

// The two clips in the resources and their playback through SDL's dummy and disk drivers.
#include "RealServices.h"
#include "Sound.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using platform::SoundClip;

namespace {

// Reads the clips' WAVE headers chunk by chunk and compares them with what platform::decodeClip
// returns. The playback tests then send clips to SDL's disk driver, which writes the sound to the
// file out_ instead of a device, and look for the decoded samples in it. A test calls useDriver()
// before it plays, since SDL picks its driver when audio is opened. init() removes the file before
// a test and cleanup() closes the audio after it, so what is found in out_ comes from the test
// that is running.
struct Chunk {
    QByteArray tag;
    QByteArray data;
};

// The chunks of a RIFF WAVE file, in file order; empty when the header is not RIFF WAVE.
QList<Chunk> waveChunks(const QByteArray &file) {
    QList<Chunk> chunks;
    // The 12 bytes are "RIFF", a 4-byte length and "WAVE". The length is not compared with the
    // file's size.
    if (file.size() < 12 || !file.startsWith("RIFF") || file.mid(8, 4) != "WAVE")
        return chunks;
    qsizetype at = 12;
    // The loop needs a whole 8-byte chunk header, so the size is read within the file. Data that
    // would run past the end is cut short by mid().
    while (at + 8 <= file.size()) {
        const quint32 size = qFromLittleEndian<quint32>(file.constData() + at + 4);
        chunks.append({file.mid(at, 4), file.mid(at + 8, size)});
        // Chunks start at even offsets: one of 5 bytes is followed by a padding byte, so the step
        // is 8 + 5 + 1 = 14.
        at += 8 + size + (size & 1);
    }
    return chunks;
}

// Gives the first chunk with the tag, or an empty array when there is none, so callers check the
// size before they read fields. Tags have four characters, hence the blank in "fmt ".
QByteArray chunk(const QList<Chunk> &chunks, const char *tag) {
    for (const Chunk &c : chunks)
        if (c.tag == tag)
            return c.data;
    return {};
}

// Like the two readers below, this does not check the range: the caller makes sure that the bytes
// at the offset exist. WAVE numbers are little-endian on any machine.
int u16(const QByteArray &b, int at) {
    return qFromLittleEndian<quint16>(b.constData() + at);
}
// Signed, for the predictor pairs: -256 is stored as 0xFF00, which u16() would give as 65280.
qint16 s16(const QByteArray &b, int at) {
    return qFromLittleEndian<qint16>(b.constData() + at);
}
quint32 u32(const QByteArray &b, int at) {
    return qFromLittleEndian<quint32>(b.constData() + at);
}

} // namespace

class TestSound : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString out_;

    // Audio that is already open would keep its old driver, so it is closed before the variable
    // changes.
    void useDriver(const QByteArray &driver) {
        platform::closeAudio();
        qputenv("SDL_AUDIODRIVER", driver);
    }
    // A missing file gives an empty array, just as an empty one does; tests that must tell them
    // apart ask QFile::exists.
    QByteArray played() const {
        QFile f(out_);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        out_ = dir_.filePath(QStringLiteral("played.raw"));
        qputenv("SDL_DISKAUDIOFILE", QFile::encodeName(out_));
    }
    void init() { QFile::remove(out_); }
    void cleanup() { platform::closeAudio(); }

    void clipFormat_data() {
        QTest::addColumn<SoundClip>("clip");
        QTest::addColumn<int>("formatTag");
        QTest::addColumn<int>("blockAlign");
        QTest::addColumn<int>("bits");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<double>("tolerance");
        // The lengths are in seconds: 2.7 with a tolerance of 0.15 accepts 2.55 to 2.85.
        QTest::newRow("finish, MS ADPCM") << SoundClip::Finish << 2 << 256 << 4 << 2.7 << 0.15;
        QTest::newRow("not finished, PCM") << SoundClip::NotFinish << 1 << 1 << 8 << 1.0 << 0.1;
    }
    void clipFormat() {
        QFETCH(SoundClip, clip);
        QFETCH(int, formatTag);
        QFETCH(int, blockAlign);
        QFETCH(int, bits);
        QFETCH(double, seconds);
        QFETCH(double, tolerance);

        QFile file(platform::clipResource(clip));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QList<Chunk> chunks = waveChunks(file.readAll());
        const QByteArray fmt = chunk(chunks, "fmt ");
        // Covers the fields read next, the last of which takes bytes 14 and 15.
        QVERIFY(fmt.size() >= 16);
        QCOMPARE(u16(fmt, 0), formatTag);
        QCOMPARE(u16(fmt, 2), 1);      // mono
        QCOMPARE(u32(fmt, 4), 11025u); // samples per second
        QCOMPARE(u16(fmt, 12), blockAlign);
        QCOMPARE(u16(fmt, 14), bits);
        if (formatTag == 2) {
            // Extension: 500 samples a block and the seven standard predictor pairs.
            const int standard[7][2] = {{256, 0}, {512, -256}, {0, 0},     {192, 64},
                                        {240, 0}, {460, -208}, {392, -232}};
            QVERIFY(fmt.size() >= 20 + 7 * 4);
            // The size of the extension: 2 bytes for the samples in a block, 2 for the number of
            // pairs and 7 * 4 for the pairs make 32.
            QVERIFY(u16(fmt, 16) >= 32);
            // A mono block of 256 bytes has a 7-byte header that holds two samples. The other 249
            // bytes hold two each: 2 + 498 = 500.
            QCOMPARE(u16(fmt, 18), 500);
            QCOMPARE(u16(fmt, 20), 7);
            for (int i = 0; i < 7; ++i) {
                QCOMPARE(s16(fmt, 22 + 4 * i), standard[i][0]);
                QCOMPARE(s16(fmt, 24 + 4 * i), standard[i][1]);
            }
            // Must hold before the sample count is read from this chunk below.
            QCOMPARE(chunk(chunks, "fact").size(), 4);
        }

        const platform::DecodedClip decoded = platform::decodeClip(clip);
        QCOMPARE(decoded.rate, 11025);
        QCOMPARE(decoded.channels, 1);
        QVERIFY2(qAbs(decoded.seconds() - seconds) <= tolerance,
                 qPrintable(QString::number(decoded.seconds())));
        if (formatTag == 2) // the fact chunk, not the padded last block, sets the length
            QCOMPARE(qint64(decoded.samples.size()) / 2, qint64(u32(chunk(chunks, "fact"), 0)));
    }

    void iconIsInTheResources() {
        const QImage icon(QStringLiteral(":/icons/lorvin.png"));
        QVERIFY(!icon.isNull());
        QVERIFY(icon.hasAlphaChannel());
    }

    void synchronousPlayIsHeardToItsEnd_data() {
        QTest::addColumn<SoundClip>("clip");
        QTest::newRow("finish") << SoundClip::Finish;
        QTest::newRow("not finished") << SoundClip::NotFinish;
    }
    void synchronousPlayIsHeardToItsEnd() {
        QFETCH(SoundClip, clip);
        const platform::DecodedClip decoded = platform::decodeClip(clip);
        // An empty array is contained in any other, so without this check the search at the end
        // could pass with nothing played.
        QVERIFY(!decoded.samples.isEmpty());
        useDriver("disk");

        QElapsedTimer clock;
        clock.start();
        platform::playClip(clip, true);
        const qint64 elapsed = clock.elapsed();

        QVERIFY(!platform::clipPlaying());
        // The call may not return before the clip's own length has passed: a clip of 1.0 s needs
        // at least 1000 ms.
        QVERIFY2(elapsed >= qint64(decoded.seconds() * 1000), qPrintable(QString::number(elapsed)));
        // The device's format is the clip's, so the whole clip lies in what was written.
        QVERIFY(played().contains(decoded.samples));
    }

    void asynchronousPlayEndsByItself() {
        const platform::DecodedClip decoded = platform::decodeClip(SoundClip::NotFinish);
        useDriver("disk");
        platform::playClip(SoundClip::NotFinish, false);
        // Holds only if playClip returned while the clip was still running.
        QVERIFY(platform::clipPlaying());
        // Keeps processing events while it waits, and gives up after 15 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!platform::clipPlaying(), 15000);
        QVERIFY(played().contains(decoded.samples));
    }

    void newClipStopsThePlayingOne() {
        const platform::DecodedClip decoded = platform::decodeClip(SoundClip::NotFinish);
        useDriver("disk");
        platform::playClip(SoundClip::Finish, false);
        // A device left open would go on writing its clip over the file the next one opened.
        platform::playClip(SoundClip::NotFinish, true);
        QVERIFY(!platform::clipPlaying());
        // Longer than the first clip, which lasts 2.85 s at most by clipFormat(), so a device left
        // open would have written all of it by now.
        QTest::qWait(3000);
        QVERIFY(played().contains(decoded.samples));
        // The whole output is shorter than the first clip alone, so that clip was cut off.
        QVERIFY(played().size() < platform::decodeClip(SoundClip::Finish).samples.size());
    }

    // The room's sound setting, as the launcher hands it on: quiet plays no clip and no beep.
    void soundSetting_data() {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<bool>("heard");
        QTest::newRow("on") << QByteArray("on") << true;
        QTest::newRow("quiet") << QByteArray("quiet") << false;
    }
    void soundSetting() {
        QFETCH(QByteArray, mode);
        QFETCH(bool, heard);
        useDriver("disk");
        // The variable is set only while realServices() runs. The services must therefore remember
        // the mode, and later tests do not inherit it.
        qputenv("LORVIN_SOUND", mode);
        const platform::Services services = platform::realServices();
        qunsetenv("LORVIN_SOUND");
        // Only the quiet row beeps, to show that the beep leaves no output file either.
        if (!heard)
            services.beep();
        services.playSound(SoundClip::NotFinish, true);
        QVERIFY(!platform::clipPlaying());
        QCOMPARE(played().contains(platform::decodeClip(SoundClip::NotFinish).samples), heard);
        // Quiet means more than silence in the output: no file may be created at all.
        QCOMPARE(QFile::exists(out_), heard);
    }

    // With a driver that SDL does not know, both ways of playing must return, with no clip left
    // playing and nothing written.
    void noDeviceIsSilent() {
        useDriver("no-such-driver");
        platform::playClip(SoundClip::NotFinish, true);
        platform::playClip(SoundClip::Finish, false);
        QVERIFY(!platform::clipPlaying());
        QVERIFY(!QFile::exists(out_));
    }
};

QTEST_GUILESS_MAIN(TestSound)
#include "test_sound.moc"

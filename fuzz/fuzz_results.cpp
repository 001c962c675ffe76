// Any bytes as a results file: loaded, it must hold the entries that the line and number rules of
// Reference.h give the file, sorted; given one more entry, the entry must stand after every score
// that does not exceed it and before the others; saved, the file must load back as the table in
// memory; with no place for it, nothing is written. The entry comes from the input's first bytes,
// so the fuzzer steers it too.
#include "FuzzCheck.h"
#include "ReShow.h"
#include "Reference.h"
#include "TextFile.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cstdint>
#include <tuple>

namespace {

// A score of any size, mostly small enough to earn a place, and a name of up to eight UTF-16
// units, line breaks and lone surrogates included.
TElemRes entryOf(std::string_view bytes) {
    std::uint32_t raw = 0;
    for (std::size_t i = 0; i < 4 && i < bytes.size(); ++i)
        raw |= std::uint32_t(std::uint8_t(bytes[i])) << (8 * i);
    const int shift = bytes.size() > 4 ? std::uint8_t(bytes[4]) % 32 : 0;
    TElemRes entry{QString(), std::int32_t(raw) >> shift};
    for (std::size_t i = 5; i + 1 < bytes.size() && entry.Name.size() < 8; i += 2)
        entry.Name += QChar(char16_t(std::uint8_t(bytes[i]) | std::uint8_t(bytes[i + 1]) << 8));
    return entry;
}

// A name as the file gives it back. Keeping a name on one line turns CR, LF and 26 into blanks,
// and Windows-1251 has one byte per character it knows and "?" for the rest (a pair of
// surrogates is one character): that loss is the file format's, not a fault.
QString asSaved(const QString &name) {
    static const QString codePage = [] {
        QByteArray all(256, '\0');
        for (int b = 0; b < 256; ++b)
            all[b] = char(b);
        return fromCp1251(all);
    }();
    QString out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (c == u'\r' || c == u'\n' || c == QChar(26)) {
            out += u' ';
        } else if (codePage.contains(c)) {
            out += c;
        } else {
            if (c.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate())
                ++i;
            out += u'?';
        }
    }
    return out;
}

// The ten entries the file gives, in file order: names and scores from its first twenty lines,
// the default entry where it has none.
TResults entriesOf(std::string_view bytes) {
    QStringDecoder decoder("windows-1251");
    TResults entries;
    entries.fill({QStringLiteral("Ніякий"), 99999});
    const std::vector<std::string_view> lines = linesOf(bytes);
    for (std::size_t i = 0; i < 20 && i < lines.size(); ++i) {
        if (i % 2 == 0)
            entries[i / 2].Name =
                decoder(QByteArrayView(lines[i].data(), qsizetype(lines[i].size())));
        else
            entries[i / 2].Score = scoreOf(lines[i]);
    }
    return entries;
}

// The same entries, whatever their order.
bool sameEntries(TResults a, TResults b) {
    const auto byScoreAndName = [](const TElemRes &x, const TElemRes &y) {
        return std::tie(x.Score, x.Name) < std::tie(y.Score, y.Name);
    };
    std::sort(a.begin(), a.end(), byScoreAndName);
    std::sort(b.begin(), b.end(), byScoreAndName);
    return a == b;
}

bool sorted(const TResults &table) {
    return std::is_sorted(table.begin(), table.end(),
                          [](const TElemRes &a, const TElemRes &b) { return a.Score < b.Score; });
}

void checkTwentyLines(const QByteArray &bytes) {
    FUZZ_CHECK(bytes.count('\r') == 20 && bytes.count("\r\n") == 20 && bytes.count('\n') == 20,
               "the saved file is not 20 lines");
    FUZZ_CHECK(bytes.endsWith("\r\n"), "the saved file's last line has no end");
    FUZZ_CHECK(!bytes.contains(char(26)), "a byte 26 in the saved file");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    // LoadResults and AddResult work in the current directory.
    [[maybe_unused]] static const bool inFolder = QDir::setCurrent(privateFolder().path());
    const std::string_view bytes = bytesOf(data, size);
    const QString kind = QString::number(size % 4 + 1);
    const QString fileName = QStringLiteral("res%1.dat").arg(kind);
    {
        QFile file(fileName);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write");
        FUZZ_CHECK(file.write(bytes.data(), qint64(size)) == qint64(size), "written short");
    }

    TResults loaded;
    LoadResults(loaded, kind);
    FUZZ_CHECK(sorted(loaded), "the loaded table is not sorted");
    FUZZ_CHECK(sameEntries(loaded, entriesOf(bytes)), "the loaded entries are not the file's");
    for (const TElemRes &e : loaded)
        FUZZ_CHECK(!e.Name.contains(u'\r') && !e.Name.contains(QChar(26)), "a name past its line");

    const TElemRes entry = entryOf(bytes);
    TResults table = loaded;
    const bool added = AddResult(table, entry, kind);
    // The entries that score no more than the new one stay ahead of it, in their order; the others
    // follow it, and the last of them drops out. With no place for it the table stays as it was.
    const auto ahead =
        std::size_t(std::count_if(loaded.begin(), loaded.end(),
                                  [&entry](const TElemRes &e) { return e.Score <= entry.Score; }));
    FUZZ_CHECK(added == (ahead < table.size()), "added without a place, or not with one");
    if (ahead < table.size()) {
        FUZZ_CHECK(std::equal(loaded.begin(), loaded.begin() + ahead, table.begin()),
                   "an entry ahead of the new one moved");
        FUZZ_CHECK(table[ahead] == entry, "the entry is not in its place");
        FUZZ_CHECK(std::equal(loaded.begin() + ahead, loaded.end() - 1, table.begin() + ahead + 1),
                   "the entries after the new one are not those that were there");
    } else {
        FUZZ_CHECK(table == loaded, "an entry without a place changed the table");
    }
    FUZZ_CHECK(sorted(table), "the table is not sorted after the insert");

    QFile saved(fileName);
    FUZZ_CHECK(saved.open(QIODevice::ReadOnly), "no saved file");
    // With no place for the entry nothing is written.
    const QByteArray savedBytes = saved.readAll();
    if (added)
        checkTwentyLines(savedBytes);
    else
        FUZZ_CHECK(savedBytes == QByteArrayView(bytes.data(), qsizetype(size)),
                   "the file was written without an entry to add");
    saved.close();

    TResults reloaded;
    LoadResults(reloaded, kind);
    for (std::size_t i = 0; added && i < table.size(); ++i)
        FUZZ_CHECK((reloaded[i] == TElemRes{asSaved(table[i].Name), table[i].Score}),
                   "the saved table loads back otherwise");
    QFile::remove(fileName);
    return 0;
}

// Any bytes as a task file, read pair by pair to its end and checked against the line rules
// applied to the whole text at once; a second, padded copy puts a read-buffer boundary inside it.
#include "FuzzCheck.h"
#include "Reference.h"
#include "Services.h"
#include "TextFile.h"
#include "Threads.h"

#include <QFile>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The LineReader's buffer size: the padding puts a buffer boundary in the input's first 64 bytes.
constexpr std::size_t BufferSize = 64 * 1024;

QString textOf(std::string_view line) {
    return fromCp1251(QByteArrayView(line.data(), qsizetype(line.size())));
}

std::vector<String2> pairsOf(const std::vector<std::string_view> &lines) {
    std::vector<String2> pairs;
    for (std::size_t i = 0; i < lines.size(); i += 2)
        pairs.push_back(
            {textOf(lines[i]), i + 1 < lines.size() ? textOf(lines[i + 1]) : QString()});
    // Even an empty file has its first pair: two empty texts.
    if (pairs.empty())
        pairs.emplace_back();
    return pairs;
}

void writeFile(const QString &path, std::string_view bytes) {
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "cannot write the task file");
    FUZZ_CHECK(file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size()),
               "task file written short");
}

// OpenTask, then NextPair until `calls` pairs have been handed out, well past the end.
std::vector<String2> readPairs(const QString &path, std::size_t calls) {
    std::vector<String2> pairs{OpenTask(path)};
    while (pairs.size() < calls)
        pairs.push_back(NextPair());
    return pairs;
}

// Reads the file at path, which holds bytes, against the lines the rules give it; maxLines is one
// more than its line ends (CRs before the first 26).
void checkFile(const QString &path, std::string_view bytes,
               const std::vector<std::string_view> &lines, std::size_t maxLines, bool twice) {
    writeFile(path, bytes);
    FUZZ_CHECK(lines.size() <= maxLines, "more lines than line ends");
    const std::vector<String2> expected = pairsOf(lines);
    const std::size_t maxPairs = (maxLines + 1) / 2;
    FUZZ_CHECK(expected.size() <= maxPairs, "more pairs than lines allow");

    const std::vector<String2> got = readPairs(path, maxPairs + 3);
    for (const String2 &pair : got) {
        FUZZ_CHECK(!pair.Correct.contains(u'\r') && !pair.Faulty.contains(u'\r'),
                   "a CR inside a text");
        FUZZ_CHECK(!pair.Correct.contains(QChar(26)) && !pair.Faulty.contains(QChar(26)),
                   "text read past a byte 26");
    }
    FUZZ_CHECK(std::equal(expected.begin(), expected.end(), got.begin()), "pairs differ");
    FUZZ_CHECK(std::all_of(got.begin() + qsizetype(expected.size()), got.end(),
                           [](const String2 &pair) { return pair == String2{}; }),
               "a pair after the end");
    if (twice)
        FUZZ_CHECK(readPairs(path, got.size()) == got, "a second reading differs");

    // The progress bar's count and the line skipper see the same lines.
    qint64 firstLines = 0;
    for (std::size_t i = 0; i < lines.size(); i += 2)
        firstLines += qint64(lines[i].size());
    LineReader reader(path);
    FUZZ_CHECK(reader.open(), "cannot reopen the task file");
    FUZZ_CHECK(reader.lengthOfFirstLines() == firstLines, "length of the first lines");
    reader.close();
    FUZZ_CHECK(reader.open(), "cannot reopen the task file");
    for (const std::string_view line : lines) {
        FUZZ_CHECK(!reader.atEnd(), "skipping ends early");
        FUZZ_CHECK(reader.skipLine() == qint64(line.size()), "skipped line length");
    }
    FUZZ_CHECK(reader.atEnd() && !reader.failed(), "skipping does not end with the lines");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const QString path = [] {
        // A task file that fails to open must show up as a failure, not as a message box.
        platform::services().messageBox = [](const QString &text, const QString &, auto) {
            fuzzFailed("messageBox", qPrintable(text), __FILE__, __LINE__);
        };
        return privateFolder().filePath(QStringLiteral("task.txt"));
    }();
    const std::string_view bytes = bytesOf(data, size);
    const std::string_view text = bytes.substr(0, bytes.find(char(26)));
    const std::size_t maxLines = std::size_t(std::count(text.begin(), text.end(), '\r')) + 1;
    const std::vector<std::string_view> lines = linesOf(bytes);
    checkFile(path, bytes, lines, maxLines, true);

    // Two lines of filler before the input, so that the first buffer ends at the input's byte k.
    // Their lines are known: scanning 64 KiB here would cost more than the reading under test.
    const std::size_t k = size > 0 ? data[0] % 64 : 0;
    const std::string filler(BufferSize - k - 5, 'x');
    const std::string padded = filler + "\r\ny\r\n" + std::string(bytes);
    std::vector<std::string_view> paddedLines{filler, "y"};
    paddedLines.insert(paddedLines.end(), lines.begin(), lines.end());
    checkFile(path, padded, paddedLines, maxLines + 2, false);
    return 0;
}

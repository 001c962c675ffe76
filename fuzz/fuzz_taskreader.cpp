// Any bytes as a task file, read pair by pair to its end and checked against the line rules
// applied to the whole text at once; a second, padded copy puts a read-buffer boundary inside it.
//
// The rules are those of Reference.h for task files.
#include "FuzzCheck.h"
#include "Reference.h"
#include "Services.h"
#include "TaskText.h"
#include "TextFile.h"
#include "Threads.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The LineReader's buffer size: the padding puts a buffer boundary in the input's first 64 bytes.
constexpr std::size_t BufferSize = 64 * 1024;

// A line as the reader hands it out: its kept part, decoded.
QString decoded(std::string_view line, bool utf8) {
    const std::string_view kept = keptOf(line, utf8);
    const QByteArrayView bytes(kept.data(), qsizetype(kept.size()));
    if (!utf8)
        return fromCp1251(bytes);
    // Qt's decoder, told to keep a U+FEFF at the start of a line as the character it is there,
    // and that the line ends here (a sequence cut short by its end reads as U+FFFD).
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                     QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

std::vector<String2> pairsOf(const std::vector<std::string_view> &lines, bool utf8) {
    std::vector<String2> pairs;
    for (std::size_t i = 0; i < lines.size(); i += 2)
        pairs.push_back({decoded(lines[i], utf8),
                         i + 1 < lines.size() ? decoded(lines[i + 1], utf8) : QString()});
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
// more than its line ends.
void checkFile(const QString &path, std::string_view bytes, const TaskTextModel &text,
               const std::vector<std::string_view> &lines, std::size_t maxLines, bool twice) {
    writeFile(path, bytes);
    FUZZ_CHECK(lines.size() <= maxLines, "more lines than line ends");
    const std::vector<String2> expected = pairsOf(lines, text.utf8);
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

    // The counting pass finds the same format and counts the same lines; the line skipper sees
    // them too.
    qint64 firstLines = 0;
    for (std::size_t i = 0; i < lines.size(); i += 2)
        firstLines += charactersOf(lines[i], text.utf8);
    LineReader reader(path);
    FUZZ_CHECK(reader.open(), "cannot reopen the task file");
    const TaskScan scan = scanTask(reader);
    FUZZ_CHECK(scan.format.utf8 == text.utf8, "encoding found");
    FUZZ_CHECK(scan.format.lfLines == text.lf, "line ends found");
    FUZZ_CHECK(scan.lengthOfFirstLines == firstLines, "length of the first lines");
    FUZZ_CHECK(reader.atEnd() && !reader.failed(), "counting does not end with the text");
    // In three stretches, as a long text is read: the same.
    FUZZ_CHECK(reader.rewind(), "cannot rewind the task file");
    const qint64 size = reader.size();
    const TaskScan inStretches = scanTask(reader, nullptr, {size / 3 + 1, 2 * size / 3 + 1});
    FUZZ_CHECK(inStretches.format == scan.format &&
                   inStretches.lengthOfFirstLines == scan.lengthOfFirstLines,
               "counting in stretches differs");
    FUZZ_CHECK(reader.atEnd() && !reader.failed(), "counting in stretches does not end");
    FUZZ_CHECK(reader.rewind(), "cannot rewind the task file");
    startText(reader, scan.format);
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
    const TaskTextModel text = taskTextOf(bytes);
    const char end = text.lf ? '\n' : '\r';
    const std::size_t maxLines =
        std::size_t(std::count(text.bytes.begin(), text.bytes.end(), end)) + 1;
    const std::vector<std::string_view> lines = taskLinesOf(text.bytes, text.lf);
    checkFile(path, bytes, text, lines, maxLines, true);

    // Two lines of filler before the input, so that the first buffer ends at the input's byte k.
    // Their lines are known: scanning 64 KiB here would cost more than the reading under test.
    // The padded text has CRs, and a byte order mark in it is a character like any other.
    const std::size_t k = size > 0 ? data[0] % 64 : 0;
    const std::string filler(BufferSize - k - 5, 'x');
    const std::string padded = filler + "\r\ny\r\n" + std::string(bytes);
    TaskTextModel paddedText;
    paddedText.bytes = bytes.substr(0, bytes.find(char(26)));
    paddedText.utf8 = isMultibyteUtf8(paddedText.bytes);
    std::vector<std::string_view> paddedLines{filler, "y"};
    const std::vector<std::string_view> inputLines = taskLinesOf(paddedText.bytes, false);
    paddedLines.insert(paddedLines.end(), inputLines.begin(), inputLines.end());
    const std::size_t paddedMax =
        std::size_t(std::count(paddedText.bytes.begin(), paddedText.bytes.end(), '\r')) + 3;
    checkFile(path, padded, paddedText, paddedLines, paddedMax, false);
    return 0;
}

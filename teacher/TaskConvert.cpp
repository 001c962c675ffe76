/*
 * Turns a teacher's text into the Windows-1251 bytes of a task file, or reports why it cannot.
 * convertTask reads the input, brings marked UTF-16 to UTF-8 and hands the bytes to convertText,
 * which checks them, mends the spaces with mendInvisible and then maps character by character,
 * asking standIn where the code page has no byte. The findings gather in one TaskConversion whose
 * outcome stays Written unless a step fails, so convertText needs a fresh one. Nothing is written
 * until the whole text has converted. decodeText can also be used alone, and falls back to
 * Windows-1251 where convertText would refuse the bytes.
 */
#include "TaskConvert.h"

#include "BoundedRead.h"
#include "ErrorText.h"
#include "TaskText.h"
#include "TextFile.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringView>

#include <algorithm>
#include <cerrno>

namespace {

constexpr char32_t EndOfText = 26;

// Only the first 20 places are stored but each one is counted; convertText judges by the count,
// not by the list.
void keepPlace(TaskConversion &conversion, qint64 line, qint64 column, char32_t c) {
    if (conversion.unconvertible.size() < 20)
        conversion.unconvertible.push_back({line, column, c});
    ++conversion.unconvertibleCount;
}

// Line and byte (from 1) of a byte offset in the text, lines ending at CR LF, CR or LF.
std::pair<qint64, qint64> placeOf(const QByteArray &text, qint64 offset) {
    qint64 line = 1;
    qint64 start = 0;
    for (qint64 i = 0; i < offset; ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
            ++line;
            start = i + 1;
        }
    }
    return {line, offset - start + 1};
}

} // namespace

QString mendInvisible(const QString &text, std::vector<TaskConversion::Place> &mended) {
    QString out;
    out.reserve(text.size());
    qint64 line = 0;
    qsizetype start = 0;
    // The start may equal the size: a text that ends at a line end has one more, empty line, and
    // an empty text is one empty line. The loop leaves through the break below.
    while (start <= text.size()) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        ++line;
        // Whole code points, so that a surrogate pair takes one column.
        const QList<uint> chars = text.mid(start, end - start).toUcs4();
        // The column is that in the source, which the index no longer gives once a character of no
        // width is dropped: in "a", U+200B, space, the space is second here but still column 3.
        std::vector<std::pair<char32_t, qint64>> kept; // character and its column
        for (qsizetype i = 0; i < chars.size(); ++i) {
            const char32_t c = chars[i];
            const qint64 column = i + 1;
            if (c == 0xA0 || c == 0x2007 || c == 0x202F || c == U'\t') {
                mended.push_back({line, column, c});
                kept.push_back({U' ', column});
            } else if (c == 0x200B || c == 0x200C || c == 0x200D || c == 0x2060 || c == 0xFEFF) {
                mended.push_back({line, column, c});
            } else {
                kept.push_back({c, column});
            }
        }
        // The correct lines are what the pupil types: no space at their ends.
        std::size_t first = 0;
        std::size_t last = kept.size();
        if (line % 2 == 1) {
            while (first < last && kept[first].first == U' ' &&
                   chars[kept[first].second - 1] == U' ')
                mended.push_back({line, kept[first++].second, U' '});
            while (last > first && kept[last - 1].first == U' ' &&
                   chars[kept[last - 1].second - 1] == U' ')
                mended.push_back({line, kept[--last].second, U' '});
        }
        for (std::size_t i = first; i < last; ++i)
            out += QString::fromUcs4(&kept[i].first, 1);
        if (end >= text.size())
            break;
        out += u'\n';
        start =
            end + (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1);
    }
    // Spaces cut from the ends are added after the finds inside the line, and the trailing ones
    // from right to left. A correct line of two spaces, "a", a no-break space, "b" and a space
    // gives columns 4, 1, 2, 6 before the sort.
    std::stable_sort(mended.begin(), mended.end(), [](const auto &a, const auto &b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    return out;
}

QString standIn(char32_t c) {
    switch (c) {
    // Apostrophes: the Ukrainian one, and the acute accent typed in its place.
    case 0x02BC:
    case 0x00B4:
        return QStringLiteral("\u2019");
    case 0x201B:
        return QStringLiteral("\u2018");
    case 0x201F:
        return QStringLiteral("\u201C");
    // Hyphens and dashes.
    case 0x2010:
    case 0x2011:
    case 0x2212:
        return QStringLiteral("-");
    case 0x2012:
        return QStringLiteral("\u2013");
    case 0x2015:
        return QStringLiteral("\u2014");
    // Spaces of other widths; the narrow ones that do not break stay unbreakable.
    case 0x2002:
    case 0x2003:
    case 0x2004:
    case 0x2005:
    case 0x2006:
    case 0x2008:
    case 0x2009:
    case 0x200A:
    case 0x205F:
        return QStringLiteral(" ");
    case 0x2007:
    case 0x202F:
        return QStringLiteral("\u00A0");
    // Invisible characters, and the stress mark, which the code page cannot put over a letter.
    case 0x200B:
    case 0x200C:
    case 0x200D:
    case 0x2060:
    case 0xFEFF:
    case 0x0301:
        return QStringLiteral("");
    default:
        return QString();
    }
}

QByteArray convertText(const QByteArray &utf8, TaskConversion &conversion) {
    QByteArray input = utf8;
    // The mark goes before the check, so a bad byte's offset counts from the start of the text
    // proper.
    if (input.startsWith("\xEF\xBB\xBF"))
        input.remove(0, 3);
    Utf8Check check;
    check.feed(input);
    if (!check.valid()) {
        conversion.outcome = TaskConversion::Outcome::NotUtf8;
        std::tie(conversion.badLine, conversion.badColumn) = placeOf(input, check.validBytes());
        return {};
    }
    const QString text = mendInvisible(fromUtf8Line(input), conversion.mended);

    QByteArray out;
    out.reserve(input.size());
    // Line ends do not set this, so a file of nothing but blank lines is NoText and not a task of
    // bare CR LFs.
    bool anyText = false;
    qint64 line = 1;
    qint64 column = 0;
    // True while the current line has had a character and no line end. It closes a last line that
    // lacks one, without adding a line to a text that has it: "a\nb" and "a\nb\n" both give two
    // lines.
    bool lineOpen = false;
    const auto endLine = [&] {
        out += "\r\n";
        ++conversion.lines;
        ++line;
        column = 0;
        lineOpen = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar q = text[i];
        if (q == u'\r') {
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            endLine();
            continue;
        }
        if (q == u'\n') {
            endLine();
            continue;
        }
        lineOpen = true;
        ++column;
        char32_t c = q.unicode();
        if (q.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(q, text[++i]);
        if (c == EndOfText) {
            // It would end the text here.
            keepPlace(conversion, line, column, c);
            continue;
        }
        // The lookup takes 16 bits, and a larger character would be cut to another one: U+10041
        // would pass as U+0041, "A".
        if (c < 0x10000) {
            if (const std::optional<char> byte = cp1251Byte(char16_t(c))) {
                out += *byte;
                anyText = true;
                continue;
            }
        }
        const QString stand = standIn(c);
        if (stand.isNull()) {
            // The loop goes on after a failure, so that one run finds all such characters.
            keepPlace(conversion, line, column, c);
            continue;
        }
        ++conversion.replaced[c];
        if (!stand.isEmpty()) {
            // Only the first character is used and its byte is taken unchecked, so whatever
            // standIn returns must be a single character that Windows-1251 has.
            out += *cp1251Byte(stand[0].unicode());
            anyText = true;
        }
    }
    if (lineOpen)
        endLine();

    // Tested before anyText: a text made up only of unconvertible characters has put out no byte
    // either, and would otherwise be reported as NoText.
    if (conversion.unconvertibleCount > 0) {
        conversion.outcome = TaskConversion::Outcome::Unconvertible;
        return {};
    }
    if (!anyText) {
        conversion.outcome = TaskConversion::Outcome::NoText;
        return {};
    }
    return out;
}

DecodedText decodeText(const QByteArray &bytes) {
    DecodedText decoded;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        decoded.from = DecodedText::From::Utf16;
        QStringDecoder decoder(bytes.startsWith("\xFF") ? QStringConverter::Utf16LE
                                                        : QStringConverter::Utf16BE);
        // The decoder does its work when the result becomes a QString, so hasError() has to be
        // asked after this line.
        decoded.text = decoder.decode(QByteArrayView(bytes).sliced(2));
        // The size includes the two bytes of the mark, so an odd one means that half a code unit
        // is left at the end.
        decoded.valid = !decoder.hasError() && bytes.size() % 2 == 0;
        return decoded;
    }
    const QByteArrayView text =
        bytes.startsWith("\xEF\xBB\xBF") ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes);
    Utf8Check check;
    check.feed(text);
    // With the mark the text is taken as UTF-8 even if some bytes are broken, and `valid` stays
    // true. Without it, one broken sequence makes the whole text Windows-1251.
    if (check.valid() || bytes.startsWith("\xEF\xBB\xBF")) {
        decoded.text = fromUtf8Line(text);
        return decoded;
    }
    decoded.from = DecodedText::From::Cp1251;
    decoded.text = fromCp1251(text);
    return decoded;
}

TaskConversion convertTask(const QString &in, const QString &out) {
    TaskConversion conversion;
    const BoundedInput input = readBounded(in, MostTaskBytes);
    if (!input.error.isEmpty() || input.tooBig) {
        conversion.outcome = TaskConversion::Outcome::CannotRead;
        conversion.error = input.tooBig ? tooBigText(MostTaskBytes) : input.error;
        return conversion;
    }
    QByteArray bytes = input.bytes;
    // Only UTF-16 goes through decodeText here. Other bytes go to convertText as they are, so a
    // file already in Windows-1251 whose letters do not form UTF-8 ends as NotUtf8.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        const DecodedText decoded = decodeText(bytes);
        if (!decoded.valid) {
            conversion.outcome = TaskConversion::Outcome::Utf16;
            return conversion;
        }
        bytes = decoded.text.toUtf8();
    }

    const QByteArray task = convertText(bytes, conversion);
    // Returns before the output is opened, so a failed conversion leaves a file already there as
    // it was.
    if (conversion.outcome != TaskConversion::Outcome::Written)
        return conversion;

    QSaveFile output(out);
    // Cleared so that an error left by an earlier call is not given as the reason.
    errno = 0;
    bool written = output.open(QIODevice::WriteOnly) && output.write(task) == task.size();
    // A failed open or a short write skips the commit, which is what would put the new file in
    // place of the old.
    written = written && output.commit();
    if (!written) {
        conversion.outcome = TaskConversion::Outcome::CannotWrite;
        // Taken before cancelWriting(), which can set an error of its own.
        conversion.error = fileErrorText(output.error(), errno);
        output.cancelWriting();
    }
    return conversion;
}

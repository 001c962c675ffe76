// Makes a task file as the trainer has always read it, Windows-1251 with CR LF line ends, out of
// the UTF-8 text a teacher writes in any editor.
#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <vector>

struct TaskConversion {
    enum class Outcome {
        Written,
        CannotRead,    // the input could not be read
        Utf16,         // the input is UTF-16 with a broken character
        NotUtf8,       // the input is not UTF-8 (see badLine, badColumn)
        NoText,        // the input holds no line with text
        Unconvertible, // characters that neither Windows-1251 nor a stand-in gives
        CannotWrite,   // the output could not be written; no file was left
    };
    Outcome outcome = Outcome::Written;
    QString error; // why reading or writing failed, in Ukrainian
    qint64 lines = 0;
    qint64 badLine = 0; // the first byte that is not UTF-8: line and byte in it, from 1
    qint64 badColumn = 0;

    struct Place {
        qint64 line;
        qint64 column; // in characters, from 1
        char32_t character;
    };
    std::vector<Place> unconvertible; // the first ones
    qint64 unconvertibleCount = 0;
    // Spaces the pupil could not see or type, mended: a space that does not break or a tab made a
    // plain space, a character of no width left out, a space at either end of a correct line
    // left out (`character` is what was there).
    std::vector<Place> mended;
    // Characters written as a stand-in (or left out), with how often.
    std::map<char32_t, qint64> replaced;
};

// The stand-in Windows-1251 has for a character it lacks: a character it has, or an empty text
// for a character that is best left out; a null text when there is none.
QString standIn(char32_t c);

// The text with what a pupil cannot see or type mended, its lines ended by LF: a space that does
// not break or a tab made a plain space, a character of no width left out, the spaces at either
// end of a correct line (an odd one) left out; `mended` gets each place, in line order.
QString mendInvisible(const QString &text, std::vector<TaskConversion::Place> &mended);

// The Windows-1251 CR LF bytes of a UTF-8 text (a byte order mark, LF, CR LF or CR line ends);
// fills in the conversion's findings. Empty when the text cannot be converted.
QByteArray convertText(const QByteArray &utf8, TaskConversion &conversion);

// Reads `in` and writes `out` whole or not at all: through a temporary file renamed into place.
TaskConversion convertTask(const QString &in, const QString &out);

// A text in any of the encodings a teacher's file comes in: UTF-8 with or without its byte order
// mark, UTF-16 with its mark (Notepad's "Unicode"), otherwise Windows-1251.
struct DecodedText {
    enum class From { Utf8, Utf16, Cp1251 };
    From from = From::Utf8;
    bool valid = true; // false: UTF-16 with a broken character
    QString text;
};
DecodedText decodeText(const QByteArray &bytes);

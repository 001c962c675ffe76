/*
 * Turns test text into the Windows-1251 bytes of task and results files, and turns files and
 * tables back into "name|score" rows, so that expected and actual contents compare as plain string
 * lists. Writing goes through Cp1251, which aborts on unencodable text; reading pairs lines up and
 * marks damage in the row itself.
 */
#include "Files.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QtGlobal>

namespace {
const QString CrLf = QStringLiteral("\r\n");

QString FromCp1251(const QByteArray &bytes) {
    QStringDecoder decoder("windows-1251");
    return decoder(bytes);
}
} // namespace

QByteArray Cp1251(const QString &text) {
    QStringEncoder encoder("windows-1251");
    // The conversion to QByteArray is what runs the encoder, so hasError() is meaningful only
    // after it.
    const QByteArray bytes = encoder(text);
    // The encoder writes byte 26 for what it lacks, which the line rules read as the end.
    if (encoder.hasError() || bytes.contains('\x1a') != text.contains(QChar(26)))
        qFatal("test text outside Windows-1251: %s", qPrintable(text));
    return bytes;
}

QByteArray FileOfLines(const QStringList &lines) {
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += Cp1251(line) + "\r\n";
    return bytes;
}

QByteArray ResultsFile(const QStringList &rows) {
    QStringList lines;
    for (const QString &row : rows) {
        // The last bar splits the row, so a name may contain bars: "a|b|5" gives "a|b" and "5".
        const qsizetype bar = row.lastIndexOf(u'|');
        if (bar < 0)
            qFatal("a results row is \"name|score\": %s", qPrintable(row));
        lines << row.left(bar) << row.mid(bar + 1);
    }
    return FileOfLines(lines);
}

QStringList RowsOfFile(const QByteArray &bytes) {
    QStringList lines = FromCp1251(bytes).split(CrLf);
    // An empty file splits into one empty string, dropped here, and so gives no rows.
    if (lines.back().isEmpty())
        lines.removeLast();
    else
        lines.back() += QStringLiteral("<no CR LF>");
    QStringList rows;
    for (qsizetype i = 0; i < lines.size(); i += 2)
        rows << lines[i] + u'|' + (i + 1 < lines.size() ? lines[i + 1] : QStringLiteral("<none>"));
    return rows;
}

QStringList RowsOf(const TResults &table) {
    QStringList rows;
    for (const TElemRes &e : table)
        rows << e.Name + u'|' + QString::number(e.Score);
    return rows;
}

QStringList TenPlayers(const QString &name, int step) {
    QStringList rows;
    for (int i = 1; i <= 10; ++i)
        rows << name + QString::number(i) + QLatin1Char('|') + QString::number(i * step);
    return rows;
}

QStringList Defaults(int n) {
    QStringList rows;
    for (int i = 0; i < n; ++i)
        rows << QStringLiteral("Ніякий|99999");
    return rows;
}

QStringList Lines(const QByteArray &bytes) {
    // Latin-1 maps each byte to one character, so Cyrillic text does not come back readable.
    QStringList lines = QString::fromLatin1(bytes).split(CrLf);
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

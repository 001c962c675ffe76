// lorvin-task: the teachers' command. `check` tells how the trainer will read task files and what
// to mend in them; `convert` makes a task file out of UTF-8 text. All it says is in Ukrainian.
//
// A program of its own rather than options of the trainer: the trainer takes no command line and
// runs in its data folder from the desktop's menu, while this runs in a terminal on files
// anywhere, needs no display, and has exit codes of its own.
#include "Fonts.h"
#include "KeyEdit.h"
#include "Keyboards.h"
#include "Main.h"
#include "TaskCheck.h"
#include "TaskConvert.h"

#include <QApplication>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <memory>

namespace {

enum Status { Good = 0, Findings = 1, Failed = 2 };

void out(const QString &text) {
    std::fputs(text.toUtf8().constData(), stdout);
    std::fputc('\n', stdout);
}

void err(const QString &text) {
    std::fputs(text.toUtf8().constData(), stderr);
    std::fputc('\n', stderr);
}

// The Ukrainian noun for a count: "1 рядок", "2 рядки", "5 рядків".
QString count(qint64 n, const char *one, const char *few, const char *many) {
    const qint64 tens = n % 100;
    const qint64 units = n % 10;
    const char *word = tens >= 11 && tens <= 14   ? many
                       : units == 1               ? one
                       : units >= 2 && units <= 4 ? few
                                                  : many;
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(word));
}

QString lines(qint64 n) {
    return count(n, "рядок", "рядки", "рядків");
}

// "3, 5, 9", and " і ще 4" when more were found than kept.
QString listOf(const std::vector<qint64> &numbers, qint64 total) {
    QStringList items;
    for (const qint64 n : numbers)
        items << QString::number(n);
    QString text = items.join(QStringLiteral(", "));
    if (total > qint64(numbers.size()))
        text += QStringLiteral(" і ще %1").arg(total - qint64(numbers.size()));
    return text;
}

// "рядок 3", or "рядки 3, 5, 9".
QString linesOf(const std::vector<qint64> &numbers, qint64 total) {
    return (total == 1 ? QStringLiteral("рядок ") : QStringLiteral("рядки ")) +
           listOf(numbers, total);
}

QString codeOf(char32_t c) {
    return QStringLiteral("U+") +
           QStringLiteral("%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
}

// A character as a teacher can recognise it: shown in quotes, or named when it cannot be seen.
QString shownAs(char32_t c) {
    switch (c) {
    case 0x09:
        return QStringLiteral("табуляція (%1)").arg(codeOf(c));
    case 0x0A:
        return QStringLiteral("LF (%1)").arg(codeOf(c));
    case 0xA0:
        return QStringLiteral("нерозривний пробіл (%1)").arg(codeOf(c));
    case 0xAD:
        return QStringLiteral("м'який перенос (%1)").arg(codeOf(c));
    default:
        break;
    }
    const QString text = QString::fromUcs4(&c, 1);
    if (c < 0x20 || c == 0x7F || !QChar::isPrint(c) || (c >= 0x80 && c < 0xA0))
        return QStringLiteral("невидимий символ %1").arg(codeOf(c));
    if (QChar::category(c) == QChar::Mark_NonSpacing)
        return QStringLiteral("знак над літерою %1").arg(codeOf(c));
    return QStringLiteral("«%1» (%2)").arg(text, codeOf(c));
}

QString excerpt(const QString &text) {
    constexpr qsizetype Most = 40;
    return text.size() <= Most ? text : text.left(Most) + QStringLiteral("…");
}

// The trainer's window, never shown, for the edit line's own font and size.
class Field {
public:
    Field() {
        substituteWindowsFonts();
        form_ = std::make_unique<TForm1>();
        edit_ = form_->findChild<controls::KeyEdit *>(QStringLiteral("Edit1"));
        form_->ensurePolished();
        if (edit_)
            edit_->ensurePolished();
    }
    int room() const { return edit_ ? edit_->textRoom() : 0; }
    int width(const QString &text) const { return edit_ ? edit_->textWidth(text) : 0; }
    bool ready() const { return edit_ != nullptr; }

private:
    std::unique_ptr<TForm1> form_;
    controls::KeyEdit *edit_ = nullptr;
};

QString encodingOf(const TaskCheck &c) {
    if (c.format.bom)
        return QStringLiteral("UTF-8 з позначкою порядку байтів (BOM)");
    if (c.format.utf8)
        return QStringLiteral("UTF-8");
    return QStringLiteral("Windows-1251");
}

QString lineEndsOf(const TaskCheck &c) {
    QStringList found;
    if (c.crLf)
        found << QStringLiteral("CR LF (як у Windows) — %1").arg(c.crLf);
    if (c.loneLf)
        found << QStringLiteral("LF (як у Linux) — %1").arg(c.loneLf);
    if (c.loneCr)
        found << QStringLiteral("окремий CR — %1").arg(c.loneCr);
    if (found.isEmpty())
        return QStringLiteral("немає (один рядок)");
    return found.join(QStringLiteral("; "));
}

// Prints the check of one file; returns its status.
Status report(const QString &fileName, Field &field, const std::optional<QSet<char32_t>> &typable) {
    const int room = field.room();
    struct Wide {
        qint64 line;
        int width;
    };
    std::vector<Wide> wide;
    qint64 wideCount = 0;
    std::vector<QString> untypable;
    qint64 untypableCount = 0;
    const auto shown = [&](qint64 line, const QString &text) {
        if (field.ready() && !text.isEmpty()) {
            const int w = field.width(text);
            if (w > room) {
                if (wide.size() < KeptFindings)
                    wide.push_back({line, w});
                ++wideCount;
            }
        }
        // The pupil types into the line what the correct line has.
        if (!typable || line % 2 == 0)
            return;
        qint64 column = 0;
        for (qsizetype i = 0; i < text.size(); ++i) {
            ++column;
            char32_t c = text[i].unicode();
            if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
                c = QChar::surrogateToUcs4(text[i], text[i + 1]);
                ++i;
            }
            // An LF inside the line has a finding of its own.
            if (typable->contains(c) || c == U'\n')
                continue;
            if (untypableCount++ < qint64(KeptFindings))
                untypable.push_back(QStringLiteral("рядок %1, символ %2: %3")
                                        .arg(line)
                                        .arg(column)
                                        .arg(shownAs(c)));
        }
    };
    const TaskCheck c = checkTask(fileName, shown);

    out(fileName);
    if (!c.opened) {
        out(QStringLiteral("  Не вдалося відкрити: %1. Тренажер покаже «Не могу открыть файл "
                           "задания %2» і закриється.")
                .arg(c.openError, QFileInfo(fileName).fileName()));
        return Failed;
    }
    if (c.utf16) {
        out(QStringLiteral("  Файл збережено в UTF-16: тренажер прочитає з нього нечитабельні "
                           "знаки. Збережіть його як UTF-8."));
        return Findings;
    }
    out(QStringLiteral("  Кодування: %1.").arg(encodingOf(c)));
    out(QStringLiteral("  Кінці рядків у файлі: %1.").arg(lineEndsOf(c)));
    out(c.format.lfLines ? QStringLiteral("  Рядок закінчується на LF: у файлі немає жодного CR.")
                         : QStringLiteral("  Рядок закінчується на CR; LF одразу після CR — "
                                          "частина кінця рядка, будь-який інший LF — частина "
                                          "самого рядка."));
    out(QStringLiteral("  Рядків: %1; пар, які покаже вправа: %2.").arg(c.lines).arg(c.shownPairs));

    QStringList findings;
    if (!c.openError.isEmpty())
        findings << QStringLiteral("Файл не вдалося дочитати: %1.").arg(c.openError);
    if (c.lines == 0)
        findings << QStringLiteral("Файл порожній: вправа закінчиться з першою ж клавішею.");
    if (c.bytesAfterEnd)
        findings << QStringLiteral("Після рядка %1 стоїть байт 26 (Ctrl-Z): решту файлу, %2, "
                                   "тренажер не прочитає.")
                        .arg(c.endOfTextLine)
                        .arg(count(*c.bytesAfterEnd, "байт", "байти", "байтів"));
    if (c.lfInsideCount)
        findings << QStringLiteral("LF усередині рядка (%1): у файлі є CR, тож рядок "
                                   "закінчується лише на CR, а LF лишається в рядку, і його не "
                                   "набрати. Зробіть усі кінці рядків однаковими, наприклад "
                                   "командою lorvin-task convert.")
                        .arg(linesOf(c.lfInside, c.lfInsideCount));
    if (c.badUtf8Count)
        findings << QStringLiteral("Байти, що не є UTF-8 (%1): тренажер покаже замість них "
                                   "«\uFFFD».")
                        .arg(linesOf(c.badUtf8, c.badUtf8Count));
    if (c.firstPairEmpty && c.lines > 0)
        findings << QStringLiteral("У першій парі (рядки 1–2) порожній або відсутній рядок: "
                                   "тренажер покаже її як є.");
    if (c.stop) {
        const TaskCheck::Stop &s = *c.stop;
        QString text =
            s.missing
                ? QStringLiteral("Рядок %1 — останній і не має пари: тренажер його не покаже.")
                      .arg(s.line)
                : QStringLiteral("Рядок %1 порожній: вправа закінчиться на ньому, після %2.")
                      .arg(s.line)
                      .arg(count(c.shownPairs, "пари", "пар", "пар"));
        if (!s.missing || s.unreadLines > 1 || s.firstUnread != s.line)
            text += QStringLiteral(" Учень не побачить %1 з текстом, від рядка %2: «%3».")
                        .arg(lines(s.unreadLines))
                        .arg(s.firstUnread)
                        .arg(excerpt(s.firstUnreadText));
        findings << text;
    }
    if (c.sameLinesCount)
        findings << (c.sameLinesCount == 1
                         ? QStringLiteral("Рядок з помилками такий самий, як правильний (пара з "
                                          "рядка %1): учень пройде її одним Enter.")
                         : QStringLiteral("Рядок з помилками такий самий, як правильний (пари з "
                                          "рядків %1): учень пройде їх одним Enter."))
                        .arg(listOf(c.sameLines, c.sameLinesCount));
    for (const auto &[line, length] : c.tooLong)
        findings << QStringLiteral("Рядок %1 має %2: тренажер покаже лише перші %3.")
                        .arg(line)
                        .arg(count(length, "символ", "символи", "символів"))
                        .arg(MaxLineLength);
    if (c.tooLongCount > qint64(c.tooLong.size()))
        findings << QStringLiteral("Інших задовгих рядків: %1.")
                        .arg(c.tooLongCount - qint64(c.tooLong.size()));
    for (const QString &u : untypable)
        findings << QStringLiteral("Цього не набрати на українській, російській чи англійській "
                                   "розкладці: %1.")
                        .arg(u);
    if (untypableCount > qint64(untypable.size()))
        findings << QStringLiteral("Інших символів, яких не набрати: %1.")
                        .arg(untypableCount - qint64(untypable.size()));
    for (const Wide &w : wide)
        findings << QStringLiteral("Рядок %1 ширший за поле тренажера: %2 при %3 доступних. "
                                   "Кінець рядка учень побачить, лише дійшовши до нього "
                                   "курсором.")
                        .arg(w.line)
                        .arg(count(w.width, "піксель", "пікселі", "пікселів"))
                        .arg(room);
    if (wideCount > qint64(wide.size()))
        findings << QStringLiteral("Інших рядків, ширших за поле: %1.")
                        .arg(wideCount - qint64(wide.size()));
    if (!typable)
        out(QStringLiteral("  (Розкладок клавіатури в системі не знайдено: символи не "
                           "перевірено.)"));

    for (const QString &f : findings)
        out(QStringLiteral("  Зауваження: %1").arg(f));
    if (findings.isEmpty()) {
        out(QStringLiteral("  Усе гаразд: вправу буде прочитано до кінця."));
        return Good;
    }
    return c.openError.isEmpty() ? Findings : Failed;
}

Status check(const QStringList &files) {
    Field field;
    const std::optional<QSet<char32_t>> typable = typableCharacters();
    Status worst = Good;
    for (const QString &file : files) {
        worst = std::max(worst, report(file, field, typable));
    }
    return worst;
}

Status convert(const QString &in, const QString &outName) {
    const TaskConversion c = convertTask(in, outName);
    using Outcome = TaskConversion::Outcome;
    switch (c.outcome) {
    case Outcome::CannotRead:
        err(QStringLiteral("Не вдалося прочитати %1: %2.").arg(in, c.error));
        return Failed;
    case Outcome::CannotWrite:
        err(QStringLiteral("Не вдалося записати %1: %2. Файл не змінено.").arg(outName, c.error));
        return Failed;
    case Outcome::Utf16:
        err(QStringLiteral("%1 збережено в UTF-16: збережіть його як UTF-8 і перетворіть ще раз. "
                           "Файл %2 не записано.")
                .arg(in, outName));
        return Findings;
    case Outcome::NotUtf8:
        err(QStringLiteral("%1 не в UTF-8 (рядок %2, байт %3). Файл %4 не записано. Якщо це вже "
                           "файл вправи у Windows-1251, перетворювати його не треба: перевірте "
                           "його командою lorvin-task check.")
                .arg(in)
                .arg(c.badLine)
                .arg(c.badColumn)
                .arg(outName));
        return Findings;
    case Outcome::NoText:
        err(QStringLiteral("У %1 немає жодного рядка з текстом: файл %2 не записано.")
                .arg(in, outName));
        return Findings;
    case Outcome::Unconvertible:
        err(QStringLiteral("Символів, яких немає у Windows-1251 і яким немає заміни, у %1: %2. "
                           "Файл %3 не записано. Замініть їх і перетворіть ще раз:")
                .arg(in)
                .arg(c.unconvertibleCount)
                .arg(outName));
        for (const TaskConversion::Place &p : c.unconvertible)
            err(QStringLiteral("  рядок %1, символ %2: %3")
                    .arg(p.line)
                    .arg(p.column)
                    .arg(p.character == 26 ? QStringLiteral("байт 26 (Ctrl-Z), що закінчив би "
                                                            "вправу")
                                           : shownAs(p.character)));
        if (c.unconvertibleCount > qint64(c.unconvertible.size()))
            err(QStringLiteral("  і ще %1")
                    .arg(c.unconvertibleCount - qint64(c.unconvertible.size())));
        return Findings;
    case Outcome::Written:
        break;
    }
    out(QStringLiteral("Записано %1: %2, Windows-1251, кінці рядків CR LF.")
            .arg(outName, lines(c.lines)));
    for (const auto &[from, times] : c.replaced) {
        const QString stand = standIn(from);
        out(stand.isEmpty() ? QStringLiteral("  Вилучено %1: %2.")
                                  .arg(shownAs(from))
                                  .arg(count(times, "раз", "рази", "разів"))
                            : QStringLiteral("  %1 замінено на %2: %3.")
                                  .arg(shownAs(from), shownAs(stand[0].unicode()))
                                  .arg(count(times, "раз", "рази", "разів")));
    }
    out(QString());
    out(QStringLiteral("Перевірка записаного файлу:"));
    check({outName});
    return Good;
}

void usage(bool toError) {
    const QString text = QStringLiteral(
        "Використання:\n"
        "  lorvin-task check ФАЙЛ...\n"
        "      як тренажер прочитає кожен файл вправи: кодування, кінці рядків, кількість пар,\n"
        "      де вправа закінчиться раніше, символи, яких не набрати, і задовгі рядки\n"
        "  lorvin-task convert ВХІДНИЙ ВИХІДНИЙ\n"
        "      перетворює текст у UTF-8 (з позначкою BOM чи без, кінці рядків LF чи CR LF) на\n"
        "      файл вправи у Windows-1251 з кінцями рядків CR LF\n"
        "Стан виходу: 0 — усе гаразд; 1 — є зауваження (check) або файл не записано (convert);\n"
        "2 — файл не вдалося прочитати чи записати, або команду задано неправильно.\n"
        "Докладніше: man lorvin, /usr/share/doc/lorvin/guide.uk.html");
    if (toError)
        err(text);
    else
        out(text);
}

} // namespace

int main(int argc, char **argv) {
    // No window is shown: the edit line's metrics need no display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own notes (a missing runtime folder, say) are in English and about nothing the
    // teacher asked; its errors still show.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            err(text);
    });
    QApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    if (!args.isEmpty() &&
        (args[0] == QStringLiteral("--help") || args[0] == QStringLiteral("-h"))) {
        usage(false);
        return Good;
    }
    if (args.size() >= 2 && args[0] == QStringLiteral("check"))
        return check(args.mid(1));
    if (args.size() == 3 && args[0] == QStringLiteral("convert"))
        return convert(args[1], args[2]);
    usage(true);
    return Failed;
}

/*
 * Turns the results of checking, converting and making exercise files into Ukrainian sentences for
 * the user. Nothing here opens or writes a file, decides an outcome or keeps state between calls:
 * each function takes a finished result and returns text. checkWords, conversionWords and
 * madeWords first deal with an outcome that stopped the work, returning its message alone, and
 * only then report the details of a success. remarkText words a single remark and serves both
 * checkWords and madeWords, so a file gets the same advice whether it was checked or just made.
 * Numbers with nouns go through plural, and characters that may be invisible go through shownAs.
 */
#include "TaskWords.h"

namespace {

using Kind = TaskRemark::Kind;

// Four hexadecimal digits are the least, not the most: 0xA0 gives U+00A0, while 0x1F600 keeps its
// five digits as U+1F600.
QString codeOf(char32_t c) {
    return QStringLiteral("U+") +
           QStringLiteral("%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
}

// The limit counts QString units. A text of exactly 40 passes whole; one of 41 is cut to its first
// 40 and gets the ellipsis, so the result is never longer than 41.
QString excerpt(const QString &text) {
    constexpr qsizetype Most = 40;
    return text.size() <= Most ? text : text.left(Most) + QStringLiteral("…");
}

// Column 0 means that the remark is about the whole line, so no character is named. A real column
// therefore has to be above 0.
QString lineWord(const TaskRemark &r) {
    return r.column ? QStringLiteral("Рядок %1, символ %2").arg(r.line).arg(r.column)
                    : QStringLiteral("Рядок %1").arg(r.line);
}

// The byte order mark is asked about first, so a file with both flags set is named with its mark.
// Windows-1251 is what remains when neither flag is set.
QString encodingOf(const TaskCheck &c) {
    if (c.format.bom)
        return QStringLiteral("UTF-8 з позначкою порядку байтів (BOM)");
    if (c.format.utf8)
        return QStringLiteral("UTF-8");
    return QStringLiteral("Windows-1251");
}

// The three counts are independent, so a file with mixed line ends names each kind it has: 3 CR LF
// and 1 lone LF give two entries joined by a semicolon. If all three are zero, the file has no
// line end at all.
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

// The same remark for the lines left out of the list.
QString moreText(Kind kind, qint64 more) {
    // The number stands after a colon in these sentences, so the noun need not agree with it and
    // plural is not used. A kind without a case of its own gets the general wording of the
    // default.
    const QString n = QString::number(more);
    switch (kind) {
    case Kind::TooWide:
        return QStringLiteral("Інших рядків, ширших за поле: %1.").arg(n);
    case Kind::Untypable:
        return QStringLiteral("Інших символів, яких не набрати: %1.").arg(n);
    case Kind::TooLong:
        return QStringLiteral("Інших задовгих рядків: %1.").arg(n);
    case Kind::SameLines:
        return QStringLiteral("Інших пар без помилок: %1.").arg(n);
    default:
        return QStringLiteral("Інших таких зауважень: %1.").arg(n);
    }
}

} // namespace

// Picks the noun form that agrees with n by its last two digits. 11 to 14 must be tested first, as
// their last digit would mislead: 112 has tens 12 and takes `many`, though it ends in 2, while 22
// takes `few` and 21 takes `one`. 0 and 5 fall through to `many`. The forms are UTF-8 and may be
// in any grammatical case, so the caller passes those that its sentence needs. n is expected not
// to be negative, since the remainders would then be negative too.
QString plural(qint64 n, const char *one, const char *few, const char *many) {
    const qint64 tens = n % 100;
    const qint64 units = n % 10;
    const char *word = tens >= 11 && tens <= 14   ? many
                       : units == 1               ? one
                       : units >= 2 && units <= 4 ? few
                                                  : many;
    return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(word));
}

// Names a character so that it can be recognised even when it can't be seen, with its code point
// added for lookup. The characters with a name of their own come first. The no-break space needs
// this because it counts as printable and would otherwise appear as a blank between quotes.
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
    // Control and format characters, and code points that are unassigned or for private use, are
    // given by code alone: U+200B would leave the quotes looking empty.
    if (c < 0x20 || c == 0x7F || !QChar::isPrint(c) || (c >= 0x80 && c < 0xA0))
        return QStringLiteral("невидимий символ %1").arg(codeOf(c));
    // A combining mark has no letter to stand on here and would attach itself to the opening
    // quote, so only its code is shown: 0x301 becomes U+0301.
    if (QChar::category(c) == QChar::Mark_NonSpacing)
        return QStringLiteral("знак над літерою %1").arg(codeOf(c));
    return QStringLiteral("«%1» (%2)").arg(text, codeOf(c));
}

// Words one remark. `c` must be the check that `r` came from, as several sentences take the error,
// the stop, the pair count or the width from it. `details` adds code points, byte counts and
// pixels; without it the placeholder is filled with an empty string and the sentence still reads
// whole. r.amount changes its meaning with the kind: bytes left after Ctrl-Z, the full length of a
// line that is too long, or the number of characters by which a line is too wide.
QString remarkText(const TaskRemark &r, const TaskCheck &c, bool details) {
    switch (r.kind) {
    case Kind::ReadFailed:
        return QStringLiteral("Файл не вдалося дочитати: %1. Скопіюйте його ще раз.")
            .arg(c.openError);
    case Kind::Empty:
        return QStringLiteral("Файл порожній: вправа закінчиться з першою ж клавішею. Напишіть "
                              "у нього пари рядків.");
    case Kind::Utf16:
        return QStringLiteral("Файл збережено в UTF-16: тренажер покаже з нього незрозумілі "
                              "символи. Перетворіть його командою lorvin-task convert.");
    case Kind::TextAfterEnd:
        // The bracketed part is complete, with its own %1 already filled, before it is put into
        // the outer sentence. Without details %2 becomes empty, and no stray space is left because
        // the space belongs to the bracketed part.
        return QStringLiteral("Після рядка %1 стоїть символ Ctrl-Z: решту файлу%2 тренажер не "
                              "прочитає. Вилучіть цей символ.")
            .arg(r.line)
            .arg(details ? QStringLiteral(" (%1 після байта 26)")
                               .arg(plural(r.amount, "байт", "байти", "байтів"))
                         : QString());
    case Kind::FirstPairEmpty:
        return QStringLiteral("%1 порожній або відсутній, а це перша пара: тренажер покаже її "
                              "як є. Допишіть рядок.")
            .arg(lineWord(r));
    case Kind::Stop: {
        // c.stop is dereferenced without a test, so a remark of this kind may exist only in a
        // check whose stop is set.
        const TaskCheck::Stop &s = *c.stop;
        // When one unread line is all that is lost, a single sentence says everything. Otherwise
        // the message is put together from three parts: why the reading ends, how much text stays
        // unseen and from which line, and what to do about it.
        if (s.missing && s.unreadLines == 1)
            return QStringLiteral("Рядок %1 — останній і не має пари: тренажер його не покаже. "
                                  "Допишіть під ним рядок з помилками або вилучіть його.")
                .arg(s.line);
        // The count follows the word for "after", which asks for the genitive, so the forms differ
        // from the usual ones: 1 or 21 takes «пари», and both 2 and 5 take «пар».
        QString text = s.missing ? QStringLiteral("Рядок %1 — останній і не має пари.").arg(s.line)
                                 : QStringLiteral("Рядок %1 порожній: вправа закінчиться на "
                                                  "ньому, після %2.")
                                       .arg(s.line)
                                       .arg(plural(c.shownPairs, "пари", "пар", "пар"));
        // The excerpt of the user's text goes in last, so a percent sign with a digit inside it is
        // not taken for a placeholder by a later arg.
        text += QStringLiteral(" Учень не побачить %1 з текстом, від рядка %2: «%3». ")
                    .arg(plural(s.unreadLines, "рядок", "рядки", "рядків"))
                    .arg(s.firstUnread)
                    .arg(excerpt(s.firstUnreadText));
        text += s.missing ? QStringLiteral("Допишіть рядок з помилками під останнім.")
                          : QStringLiteral("Вилучіть порожній рядок.");
        return text;
    }
    case Kind::LfInside:
        return QStringLiteral("%1: тут у файлі кінець рядка, якого тренажер не побачить (у файлі "
                              "змішано кінці рядків Windows і Linux), тож покаже два рядки як "
                              "один. Перетворіть файл командою lorvin-task convert.")
            .arg(lineWord(r));
    case Kind::BadUtf8:
        return QStringLiteral("%1: тут є байти, що не є текстом UTF-8, і учень побачить замість "
                              "них «\uFFFD». Збережіть файл в UTF-8 ще раз.")
            .arg(lineWord(r));
    case Kind::SameLines:
        return QStringLiteral("Рядки %1 і %2 однакові: у рядку з помилками немає помилок, і "
                              "учень пройде пару одним Enter. Внесіть у рядок %2 помилки.")
            .arg(r.line)
            .arg(r.line + 1);
    case Kind::TooLong:
        return QStringLiteral("Рядок %1 має %2, а тренажер покаже лише перші %3. Розбийте його "
                              "на коротші.")
            .arg(r.line)
            .arg(plural(r.amount, "символ", "символи", "символів"))
            .arg(MaxLineLength);
    case Kind::Untypable:
        // With details the character goes through shownAs, which adds its code and can describe
        // one that is invisible; without them it is simply put in quotes.
        return QStringLiteral("%1: %2 — цей символ не набрати на українській, російській чи "
                              "англійській розкладці, а учень мусить його набрати. Замініть "
                              "його або залиште його й у рядку з помилками.")
            .arg(lineWord(r), details
                                  ? shownAs(r.character)
                                  : QStringLiteral("«%1»").arg(QString::fromUcs4(&r.character, 1)));
    case Kind::LeadingSpace:
        return QStringLiteral("%1: пробіл на початку рядка, якого учень не побачить. Вилучіть "
                              "його.")
            .arg(lineWord(r));
    case Kind::TrailingSpace:
        return QStringLiteral("%1: пробіл у кінці рядка, якого учень не побачить. Вилучіть його.")
            .arg(lineWord(r));
    case Kind::DoubledSpace:
        return QStringLiteral("%1: другий пробіл поспіль, якого учень не розгледить. Залиште "
                              "один пробіл.")
            .arg(lineWord(r));
    case Kind::NoBreakSpace:
        return QStringLiteral("%1: нерозривний пробіл%2, який учень не відрізнить від звичайного "
                              "і не набере. Замініть на звичайний пробіл.")
            .arg(lineWord(r),
                 details ? QStringLiteral(" (%1)").arg(codeOf(r.character)) : QString());
    case Kind::ZeroWidth:
        return QStringLiteral("%1: невидимий символ%2 (пробіл нульової ширини). Вилучіть його.")
            .arg(lineWord(r), details ? QStringLiteral(" %1").arg(codeOf(r.character)) : QString());
    case Kind::Tab:
        return QStringLiteral("%1: табуляція, якої учень не набере (клавіша Tab переходить до "
                              "іншого поля). Замініть на звичайний пробіл.")
            .arg(lineWord(r));
    case Kind::LostCharacter:
        return QStringLiteral("%1: «?» між двома літерами — мабуть, символ, загублений під час "
                              "збереження (так Windows-1251 зберігає апостроф ʼ). Поставте на "
                              "його місце потрібний символ, наприклад апостроф ’.")
            .arg(lineWord(r));
    case Kind::OtherScript:
        // The Cyrillic block starts at U+0400, so a character below it is taken as Latin. The
        // three choices must turn on the same test: a Latin a (U+0061) is called Latin among
        // Cyrillic letters and is to be typed on the Ukrainian layout, while a Cyrillic а (U+0430)
        // gives the reverse. The layout named is that of the surrounding letters, not of the
        // character found.
        return QStringLiteral("%1: «%2» — %3 літера серед %4, на вигляд така сама, як потрібна. "
                              "Наберіть її на %5 розкладці.")
            .arg(lineWord(r), QString::fromUcs4(&r.character, 1),
                 r.character < 0x400 ? QStringLiteral("латинська") : QStringLiteral("кирилична"),
                 r.character < 0x400 ? QStringLiteral("кириличних") : QStringLiteral("латинських"),
                 r.character < 0x400 ? QStringLiteral("українській")
                                     : QStringLiteral("англійській"));
    case Kind::TooWide:
        // The excess is given in characters, which the user can act on, and the pixels appear only
        // with details. For a width of 512 and room for 500 the bracket reads "512 пікселів при
        // 500 доступних"; 512 takes the `many` form because it ends in 12.
        return QStringLiteral("Рядок %1 не вміщається в поле тренажера: він довший на %2%3, і "
                              "кінець рядка учень побачить, лише дійшовши до нього курсором. "
                              "Скоротіть рядок або перенесіть частину в нову пару.")
            .arg(r.line)
            .arg(plural(r.amount, "символ", "символи", "символів"))
            .arg(details ? QStringLiteral(" (%1 при %2 доступних)")
                               .arg(plural(r.width, "піксель", "пікселі", "пікселів"))
                               .arg(c.room)
                         : QString());
    }
    // The switch has no default, so a compiler that warns about unhandled enum values can point at
    // a kind added without a text. Such a kind would come here and give an empty string.
    return {};
}

// Gives the lines of a report in reading order: the facts about the file if details are wanted,
// the number of pairs, what could not be checked, the remarks, and the closing line when all is
// well.
QStringList checkWords(const TaskCheck &c, bool details) {
    QStringList out;
    // A file that did not open has no format, counts or remarks to speak of, so the error is the
    // whole report.
    if (!c.opened) {
        out << QStringLiteral("Не вдалося відкрити: %1. Тренажер його не відкриє і закриється.")
                   .arg(c.openError);
        return out;
    }
    if (details) {
        out << QStringLiteral("Кодування: %1.").arg(encodingOf(c));
        out << QStringLiteral("Кінці рядків у файлі: %1.").arg(lineEndsOf(c));
        out << (c.format.lfLines ? QStringLiteral("Рядок закінчується на LF: у файлі немає "
                                                  "жодного CR.")
                                 : QStringLiteral("Рядок закінчується на CR; LF одразу після CR "
                                                  "— частина кінця рядка, будь-який інший LF — "
                                                  "частина самого рядка."));
        out << QStringLiteral("Рядків: %1.").arg(c.lines);
        // The room means something only if the lines were measured, so it is left out otherwise.
        if (c.measured)
            out << QStringLiteral("Поле тренажера вміщає %1.")
                       .arg(plural(c.room, "піксель", "пікселі", "пікселів"));
    }
    out << QStringLiteral("Пар, які покаже вправа: %1.").arg(c.shownPairs);
    // This is said even without details: a report with no remark about untypable characters would
    // otherwise look as if they had been checked.
    if (!c.typed)
        out << QStringLiteral("Розкладок клавіатури в системі не знайдено, тож не перевірено, "
                              "чи можна набрати кожен символ.");
    for (const TaskRemark &r : c.remarks)
        out << remarkText(r, c, details);
    // These sentences speak of "other" lines and characters, so they have to follow the remarks
    // that were listed in full.
    for (const auto &[kind, more] : c.notKept)
        out << moreText(kind, more);
    if (c.good())
        out << QStringLiteral("Усе гаразд: вправу буде прочитано до кінця.");
    return out;
}

// Words the result of a conversion. Each failure adds its message and returns, and the messages
// say that the output was not written or not changed; only Written goes on to the list of what was
// altered. `in` and `outName` are used just for display.
QStringList conversionWords(const TaskConversion &c, const QString &in, const QString &outName) {
    using Outcome = TaskConversion::Outcome;
    QStringList out;
    switch (c.outcome) {
    case Outcome::CannotRead:
        out << QStringLiteral("Не вдалося прочитати %1: %2.").arg(in, c.error);
        return out;
    case Outcome::CannotWrite:
        out << QStringLiteral("Не вдалося записати %1: %2. Файл не змінено.").arg(outName, c.error);
        return out;
    case Outcome::Utf16:
        out << QStringLiteral("%1 збережено в UTF-16, але деякі символи в ньому пошкоджено: "
                              "збережіть його ще раз і перетворіть знову. Файл %2 не записано.")
                   .arg(in, outName);
        return out;
    case Outcome::NotUtf8:
        out << QStringLiteral("%1 не в UTF-8 (рядок %2, байт %3). Файл %4 не записано. Якщо це "
                              "вже файл вправи у Windows-1251, перетворювати його не треба: "
                              "перевірте його командою lorvin-task check.")
                   .arg(in)
                   .arg(c.badLine)
                   .arg(c.badColumn)
                   .arg(outName);
        return out;
    case Outcome::NoText:
        out << QStringLiteral("У %1 немає жодного рядка з текстом: файл %2 не записано.")
                   .arg(in, outName);
        return out;
    case Outcome::Unconvertible:
        out << QStringLiteral("Символів, яких немає у Windows-1251 і яким немає заміни, у %1: "
                              "%2. Файл %3 не записано. Замініть їх і перетворіть ще раз:")
                   .arg(in)
                   .arg(c.unconvertibleCount)
                   .arg(outName);
        // Ctrl-Z is worded separately because Windows-1251 does have this byte: it is refused for
        // ending the exercise early, and shownAs would merely call it an invisible character.
        for (const TaskConversion::Place &p : c.unconvertible)
            out << QStringLiteral("  рядок %1, символ %2: %3")
                       .arg(p.line)
                       .arg(p.column)
                       .arg(p.character == 26
                                ? QStringLiteral("символ Ctrl-Z (байт 26), що закінчив би вправу")
                                : shownAs(p.character));
        // The list of places may be shorter than the full count, and the rest is given as a
        // number: 25 found and 20 listed give "і ще 5". The size is cast to a signed type so that
        // the comparison and the subtraction stay signed.
        if (c.unconvertibleCount > qint64(c.unconvertible.size()))
            out << QStringLiteral("  і ще %1")
                       .arg(c.unconvertibleCount - qint64(c.unconvertible.size()));
        return out;
    case Outcome::Written:
        break;
    }
    out << QStringLiteral("Записано %1: %2, Windows-1251, кінці рядків CR LF.")
               .arg(outName, plural(c.lines, "рядок", "рядки", "рядків"));
    for (const TaskConversion::Place &p : c.mended) {
        const QString at = QStringLiteral("  Рядок %1, символ %2: ").arg(p.line).arg(p.column);
        // The original character tells what was done with it: a space was removed from the end of
        // a correct line, a tab or a no-break space became an ordinary space, and whatever is left
        // was removed as invisible. A new kind of mending needs its own case here, or it will be
        // reported as a removal.
        switch (p.character) {
        case U' ':
            out << at + QStringLiteral("пробіл на кінці правильного рядка вилучено.");
            break;
        case U'\t':
            out << at + QStringLiteral("табуляцію замінено звичайним пробілом.");
            break;
        case 0xA0:
        case 0x2007:
        case 0x202F:
            out << at + QStringLiteral("нерозривний пробіл замінено звичайним.");
            break;
        default:
            out << at + QStringLiteral("невидимий символ %1 вилучено.").arg(codeOf(p.character));
            break;
        }
    }
    for (const auto &[from, times] : c.replaced) {
        // The result holds only the character and how many times it occurred, so its replacement
        // is looked up again with standIn. An empty one means that the character was dropped, and
        // it must be tested before stand[0] is read.
        const QString stand = standIn(from);
        out << (stand.isEmpty() ? QStringLiteral("  Вилучено %1: %2.")
                                      .arg(shownAs(from))
                                      .arg(plural(times, "раз", "рази", "разів"))
                                : QStringLiteral("  %1 замінено на %2: %3.")
                                      .arg(shownAs(from), shownAs(stand[0].unicode()))
                                      .arg(plural(times, "раз", "рази", "разів")));
    }
    return out;
}

namespace {

// A space is given as a word, since between quotes it would be hard to notice.
QString quoted(char32_t c) {
    if (c == U' ')
        return QStringLiteral("пробіл");
    return QStringLiteral("«%1»").arg(QString::fromUcs4(&c, 1));
}

// "зайва літера «р»", "зайвий пробіл"; `missing`: "пропущено кому".
QString named(char32_t c, bool missing) {
    // Space and comma have nouns of different gender in Ukrainian, so each needs its own ending
    // for "extra", and "missing" takes the accusative. They are handled before the general test,
    // which would call both of them a symbol.
    if (c == U' ')
        return missing ? QStringLiteral("пропущено пробіл") : QStringLiteral("зайвий пробіл");
    if (c == U',')
        return missing ? QStringLiteral("пропущено кому") : QStringLiteral("зайва кома");
    // The apostrophe ʼ (U+02BC) is a modifier letter in Unicode, so isLetter accepts it, and it
    // has to be singled out to be called a symbol. The apostrophe ’ (U+2019) is punctuation and
    // comes here without help.
    if (!QChar::isLetter(c) || c == U'ʼ')
        return (missing ? QStringLiteral("пропущено символ ") : QStringLiteral("зайвий символ ")) +
               quoted(c);
    return (missing ? QStringLiteral("пропущено літеру ") : QStringLiteral("зайва літера ")) +
           quoted(c);
}

// The line and column are those of the source text, not of the exercise, where the text has been
// split and each line doubled; the wording says so, to keep the two numberings apart.
QString mendedText(const MendedSpace &m) {
    const QString where = QStringLiteral("Рядок %1 тексту, символ %2: ").arg(m.line).arg(m.column);
    switch (m.what) {
    case MendedSpace::What::Leading:
        return where + QStringLiteral("пробіл на початку рядка вилучено.");
    case MendedSpace::What::Trailing:
        return where + QStringLiteral("пробіл у кінці рядка вилучено.");
    case MendedSpace::What::Doubled:
        return where + QStringLiteral("зайвий пробіл між словами вилучено.");
    case MendedSpace::What::Tab:
        return where + QStringLiteral("табуляцію замінено звичайним пробілом.");
    case MendedSpace::What::NoBreak:
        return where + QStringLiteral("нерозривний пробіл замінено звичайним.");
    case MendedSpace::What::ZeroWidth:
        return where + QStringLiteral("невидимий символ (пробіл нульової ширини) вилучено.");
    }
    return {};
}

} // namespace

// Returns the bare name; the callers put the quotes around it.
QString kindName(ExerciseKind kind) {
    switch (kind) {
    case ExerciseKind::Superfluous:
        return QStringLiteral("Вилучити зайвий");
    case ExerciseKind::Missing:
        return QStringLiteral("Вставити пропущений");
    case ExerciseKind::Wrong:
        return QStringLiteral("Замінити неправильний");
    case ExerciseKind::Mixed:
        return QStringLiteral("Виправити помилки");
    }
    return {};
}

// Words the result of making an exercise. made.word and made.line depend on the outcome: a word
// and its line in the text for WordTooWide, the whole line and its number in the exercise for
// NoRoom, and the first character that can't be converted, with its line, for Unconvertible.
QStringList madeWords(const MadeExercise &made, const MakeOptions &options, const QString &in,
                      const QString &out) {
    using Outcome = MadeExercise::Outcome;
    QStringList words;
    switch (made.outcome) {
    case Outcome::NotText:
        words << QStringLiteral("%1 — не текст: у ньому є біті символи UTF-16. Збережіть його як "
                                "UTF-8. Файл %2 не записано.")
                     .arg(in, out);
        return words;
    case Outcome::NoText:
        words << QStringLiteral("У %1 немає жодного рядка з текстом: файл %2 не записано.")
                     .arg(in, out);
        return words;
    case Outcome::WordTooWide:
        // The word and the file name go into one arg call after the number, so a placeholder-like
        // sequence in the word is not replaced by the name.
        words << QStringLiteral("Рядок %1 тексту: слово «%2» саме не вміщається в поле "
                                "тренажера. Скоротіть його або розбийте. Файл %3 не записано.")
                     .arg(made.line)
                     .arg(made.word, out);
        return words;
    case Outcome::NoRoom:
        words << QStringLiteral("Рядок %1 вправи («%2») закороткий для помилок вправи «%3». "
                                "Допишіть його або з’єднайте з сусіднім. Файл %4 не записано.")
                     .arg(made.line)
                     .arg(made.word, kindName(options.kind), out);
        return words;
    case Outcome::Unconvertible:
        // toUcs4 joins a surrogate pair, so a first character outside the basic plane is shown
        // whole and not as half a pair. An empty word is shown as a question mark.
        words << QStringLiteral("У %1 є символи, яких немає у Windows-1251 і яким немає заміни "
                                "(%2, перший — %3 у рядку %4). Замініть їх або зробіть вправу в "
                                "UTF-8 (--utf8). Файл %5 не записано.")
                     .arg(in)
                     .arg(made.unconvertibleCount)
                     .arg(shownAs(made.word.isEmpty() ? U'?' : made.word.toUcs4().value(0)))
                     .arg(made.line)
                     .arg(out);
        return words;
    case Outcome::Remarks:
        words << QStringLiteral("Вправа з %1 не пройшла перевірки, тож файл %2 не записано. "
                                "Виправте текст:")
                     .arg(in, out);
        // The remarks are worded against made.check, the check they belong to, and without
        // details. Their line numbers are those of the exercise file, not of the source text.
        for (const TaskRemark &r : made.check.remarks)
            words << QStringLiteral("  ") + remarkText(r, made.check, false);
        return words;
    case Outcome::Made:
        break;
    }
    for (const MendedSpace &m : made.mended)
        words << mendedText(m);
    words << QStringLiteral("Записано %1: вправа «%2», %3, %4.")
                 .arg(out, kindName(options.kind),
                      plural(qint64(made.pairs.size()), "пара", "пари", "пар"),
                      options.utf8 ? QStringLiteral("UTF-8, кінці рядків LF")
                                   : QStringLiteral("Windows-1251, кінці рядків CR LF"));
    // One arg fills both places of %1. The seed is always reported, because together with the same
    // text and options it is what repeats the exercise.
    words << QStringLiteral("Зерно: %1 (з --seed %1 вийде та сама вправа).").arg(options.seed);
    return words;
}

// Writes the key for the teacher: for each pair its lines, the fewest keys, the correct line, the
// faulty line with marks and the faults in words, then the total. The outcome is not tested here,
// so call it for an exercise that was made; without pairs it would give only the heading and the
// totals.
QStringList answerKey(const MadeExercise &made, const MakeOptions &options) {
    QStringList words;
    words << QStringLiteral("Ключ до вправи «%1», зерно %2.")
                 .arg(kindName(options.kind))
                 .arg(options.seed);
    qint64 line = 1;
    for (const MadePair &pair : made.pairs) {
        words << QString();
        words << QStringLiteral("Рядки %1–%2: найменше клавіш — %3.")
                     .arg(line)
                     .arg(line + 1)
                     .arg(pair.fewestKeys);
        words << QStringLiteral("  правильний:  ") + pair.correct;
        // The faulty line with each fault in brackets; ⁁ where a character is missing.
        const QList<uint> f = pair.faulty.toUcs4();
        QString marked;
        QStringList faults;
        std::size_t next = 0;
        for (qsizetype i = 0; i <= f.size(); ++i) {
            bool missing = false;
            for (std::size_t k = next; k < pair.faults.size() && pair.faults[k].at == i; ++k)
                if (pair.faults[k].type == MadeFault::Type::Missing)
                    missing = true;
            if (missing)
                marked += QStringLiteral("[⁁]");
            // The last round, with i equal to f.size(), stands after the final character, where
            // there is nothing to read; the loop has to end before f[i].
            if (i == f.size())
                break;
            const char32_t ch = f[i];
            // Added and replaced characters are both present in the faulty line and are bracketed
            // in place: «кіит» with an added character at 2 becomes «кі[и]т».
            bool wrong = false;
            for (const MadeFault &fault : pair.faults)
                if (fault.at == i && fault.type != MadeFault::Type::Missing)
                    wrong = true;
            marked += wrong ? QStringLiteral("[%1]").arg(QString::fromUcs4(&ch, 1))
                            : QString::fromUcs4(&ch, 1);
        }
        for (const MadeFault &fault : pair.faults) {
            // Faults count characters from 0 and the key from 1, so a fault at 2 is shown as
            // character 3. The position is in the faulty line, which is the one the student edits.
            const QString at = QStringLiteral("символ %1: ").arg(fault.at + 1);
            // Each type has its own field to read: an added character is in `wrong`, a missing one
            // in `right`, and only a replacement needs both. The field that a type does not use is
            // 0 by default and has nothing to show.
            switch (fault.type) {
            case MadeFault::Type::Added:
                faults << at + named(fault.wrong, false);
                break;
            case MadeFault::Type::Missing:
                faults << at + named(fault.right, true);
                break;
            case MadeFault::Type::Replaced:
                faults << at + quoted(fault.wrong) + QStringLiteral(" замість ") +
                              quoted(fault.right);
                break;
            }
        }
        words << QStringLiteral("  з помилками: ") + marked;
        words << QStringLiteral("  помилки: ") + faults.join(QStringLiteral("; "));
        line += 2;
    }
    words << QString();
    // The best result is the key count plus the one that the trainer adds: 57 keys give 58, and
    // the seconds spent come on top.
    words << QStringLiteral(
                 "Найменше клавіш на всю вправу: %1. Найкращий можливий результат — %2 "
                 "(клавіші й одиниця, яку тренажер додає завжди) і секунди, витрачені на "
                 "вправу.")
                 .arg(made.fewestKeys)
                 .arg(made.fewestKeys + 1);
    words << QStringLiteral("(Клавішею рахується кожен набраний символ, Backspace і Enter; "
                            "Delete, стрілки й Insert не рахуються.)");
    return words;
}

// The printable page of `lorvin-task results --html`: a section per pupil with a table of the
// exercises and a chart of the completed runs' scores over time, drawn in SVG in the page.
#include "Results.h"

#include <algorithm>
#include <limits>

namespace {

// Turns <, >, & and the double quote into entities, so that names and folders taken from outside
// do not act as markup.
QString escaped(const QString &text) {
    return text.toHtmlEscaped();
}

// One colour and one mark per exercise, told apart in grey print too.
const char *const Colours[] = {"#1f5fa8", "#c0392b", "#2e8b3a", "#7d3c98"};
// The legend's signs follow the shapes that mark() draws, exercise by exercise: circle, square,
// triangle, diamond. A change in one place needs the same change in the other, and in the order of
// the colours.
const char *const MarkSigns[] = {"●", "■", "▲", "◆"};

// One decimal is enough for the drawing, and QString::number writes a point whatever the locale,
// as SVG needs: 90.25 never comes out with a comma, which would split a coordinate pair.
QString num(double v) {
    return QString::number(v, 'f', 1);
}

// Draws the shape centred around (x, y), where the score's line passes. An exercise outside 2 to 4
// gets the circle.
QString mark(int exercise, double x, double y, const char *colour) {
    const QString fill = QStringLiteral("fill=\"%1\"").arg(QLatin1String(colour));
    switch (exercise) {
    case 2:
        // x and y name a rectangle's upper left corner, so half of its side of 7 is taken off
        // both.
        return QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"7\" height=\"7\" %3/>")
            .arg(num(x - 3.5), num(y - 3.5), fill);
    case 3:
        // %4 is used twice, because both lower corners of the triangle are at the same height, y +
        // 3.5.
        return QStringLiteral("<polygon points=\"%1,%2 %3,%4 %5,%4\" %6/>")
            .arg(num(x), num(y - 4.5), num(x - 4.5), num(y + 3.5), num(x + 4.5), fill);
    case 4:
        return QStringLiteral("<polygon points=\"%1,%2 %3,%4 %1,%5 %6,%4\" %7/>")
            .arg(num(x), num(y - 4.5), num(x + 4.5), num(y), num(y + 4.5), num(x - 4.5), fill);
    default:
        return QStringLiteral("<circle cx=\"%1\" cy=\"%2\" r=\"3.5\" %3/>")
            .arg(num(x), num(y), fill);
    }
}

// The scores of one pupil's exercises over time: time to the right, score upwards (lower is
// better, as the caption says). Empty when there is no completed run.
QString chart(const QString &pupil, const std::vector<const PupilExercise *> &exercises) {
    // The margins leave a plot of 488 by 152: x runs from 56 to 544 and y from 14 to 166. The left
    // one holds the score labels, the bottom one the dates and the caption.
    constexpr int Width = 560, Height = 200;
    constexpr int Left = 56, Right = 16, Top = 14, Bottom = 34;
    // Each range starts inside out, with the greatest value as its minimum. The first point sets
    // both ends, and t0 > t1 afterwards means there was no point at all.
    qint64 t0 = std::numeric_limits<qint64>::max(), t1 = std::numeric_limits<qint64>::min();
    std::int32_t s0 = std::numeric_limits<std::int32_t>::max();
    std::int32_t s1 = std::numeric_limits<std::int32_t>::min();
    for (const PupilExercise *e : exercises)
        for (const ScorePoint &p : e->scores) {
            t0 = std::min(t0, p.moment.toSecsSinceEpoch());
            t1 = std::max(t1, p.moment.toSecsSinceEpoch());
            s0 = std::min(s0, p.score);
            s1 = std::max(s1, p.score);
        }
    if (t0 > t1)
        return QString();
    // Equal scores would make the range zero and y() divide by it. It is widened by 1 each way:
    // with every score at 40 it becomes 39 to 41, and the points lie halfway up, at y = 14 + 152 /
    // 2 = 90.
    const double low = s0 == s1 ? s0 - 1.0 : s0;
    const double high = s0 == s1 ? s1 + 1.0 : s1;
    const double plotW = Width - Left - Right, plotH = Height - Top - Bottom;
    const auto x = [&](qint64 t) {
        // When all runs have the same moment there is no time range to divide by, so they stand in
        // the middle, at 56 + 244 = 300.
        return t1 > t0 ? Left + plotW * double(t - t0) / double(t1 - t0) : Left + plotW / 2;
    };
    // SVG counts y downwards, so the distance is taken from the high end. With scores from 20 to
    // 60, 60 lands at 14, 40 at 90 and 20 at 166.
    const auto y = [&](double s) { return Top + plotH * (high - s) / (high - low); };

    QString svg = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"chart\" "
                                 "width=\"%1\" height=\"%2\" viewBox=\"0 0 %1 %2\" role=\"img\">\n")
                      .arg(Width)
                      .arg(Height);
    svg += QStringLiteral("<title>Бали з часом (менше — краще): %1</title>\n").arg(escaped(pupil));
    svg += QStringLiteral("<path d=\"M%1,%2 V%3 H%4\" stroke=\"#444\" fill=\"none\"/>\n")
               .arg(Left)
               .arg(Top)
               .arg(Height - Bottom)
               .arg(Width - Right);
    const auto label = [&svg](double lx, double ly, const QString &text, const char *anchor) {
        svg += QStringLiteral("<text x=\"%1\" y=\"%2\" font-size=\"11\" text-anchor=\"%3\">%4"
                              "</text>\n")
                   .arg(num(lx), num(ly), QLatin1String(anchor), escaped(text));
    };
    // A text's y is its baseline, so 4 more brings the middle of the 11-pixel digits about level
    // with the score they name.
    label(Left - 6, y(high) + 4, QString::number(qint64(high)), "end");
    label(Left - 6, y(low) + 4, QString::number(qint64(low)), "end");
    label(Left, Height - Bottom + 16,
          QDateTime::fromSecsSinceEpoch(t0).toString(QStringLiteral("dd.MM.yyyy")), "start");
    // With a single moment the second date would only repeat the first, away from the point in the
    // middle.
    if (t1 > t0)
        label(Width - Right, Height - Bottom + 16,
              QDateTime::fromSecsSinceEpoch(t1).toString(QStringLiteral("dd.MM.yyyy")), "end");
    label(Left, Height - 4, QStringLiteral("бали (менше — краще) за часом спроби"), "start");

    for (const PupilExercise *e : exercises) {
        if (e->scores.empty())
            continue;
        // The mask keeps the index within the four colours for any exercise number: 4 gives 3, and
        // 5 gives 4 & 3 = 0, the first colour again.
        const char *colour = Colours[(e->exercise - 1) & 3];
        QStringList points;
        for (const ScorePoint &p : e->scores)
            points << num(x(p.moment.toSecsSinceEpoch())) + u',' + num(y(p.score));
        // The points are joined in the order the summary holds them, so the line runs steadily to
        // the right only if that order is by time.
        svg += QStringLiteral("<polyline class=\"exercise-%1\" points=\"%2\" fill=\"none\" "
                              "stroke=\"%3\" stroke-width=\"1.5\"/>\n")
                   .arg(QString::number(e->exercise), points.join(u' '), QLatin1String(colour));
        // The marks come after the line so that they lie on top of it. They are also what shows an
        // exercise with one run, as a polyline of one point has no length to draw.
        for (const ScorePoint &p : e->scores)
            svg += mark(e->exercise, x(p.moment.toSecsSinceEpoch()), y(p.score), colour) + u'\n';
    }
    return svg + QStringLiteral("</svg>\n");
}

// Escapes the text itself, so callers pass it raw; escaping it before would show the entities as
// letters. The class n sets numbers to the right in the page's style.
QString cell(const QString &text, bool number = false) {
    return (number ? QStringLiteral("<td class=\"n\">") : QStringLiteral("<td>")) + escaped(text) +
           QStringLiteral("</td>");
}

// A dash marks a missing score, so that it is not mistaken for a real 0.
QString scoreText(const std::optional<std::int32_t> &n) {
    return n ? QString::number(*n) : QStringLiteral("—");
}

// A section per pupil, with a heading of `level`.
QString pupilSections(const std::vector<PupilExercise> &summary, int level) {
    if (summary.empty())
        return QStringLiteral("<p>Жодної спроби не знайдено.</p>\n");
    QString page;
    // A section per pupil, in the summary's order of logins.
    for (size_t i = 0; i < summary.size();) {
        // These point into summary, which must stay unchanged while the section is built.
        std::vector<const PupilExercise *> exercises;
        const QString login = summary[i].login;
        QString name;
        // Takes all neighbouring rows of one login and moves the outer loop's i past them. Rows of
        // one pupil must therefore stand together, or the pupil would get several sections. The
        // first row always matches its own login, so each round advances.
        for (; i < summary.size() && summary[i].login == login; ++i) {
            exercises.push_back(&summary[i]);
            // The last row with a name decides, so a row without one does not wipe out a name
            // found earlier.
            if (!summary[i].fullName.isEmpty())
                name = summary[i].fullName;
        }
        const QString pupil = name.isEmpty() ? login : QStringLiteral("%1 (%2)").arg(name, login);
        page += QStringLiteral("<section class=\"pupil\">\n<h%1>%2</h%1>\n")
                    .arg(QString::number(level), escaped(pupil));
        page += QStringLiteral("<table>\n<thead><tr><th>Вправа</th><th>Спроб</th>"
                               "<th>Завершено</th><th>Найкращий</th><th>Останній</th>"
                               "<th>Зміна від першої</th><th>Остання спроба</th></tr></thead>\n"
                               "<tbody>\n");
        for (const PupilExercise *e : exercises)
            page += QStringLiteral("<tr>") +
                    cell(QString::number(e->exercise) + QStringLiteral(". ") +
                         ExerciseName(e->exercise)) +
                    cell(QString::number(e->runs), true) +
                    cell(QString::number(e->completed), true) + cell(scoreText(e->best), true) +
                    cell(scoreText(e->latest), true) + cell(e->changeText(), true) +
                    cell(e->lastRun.toString(QStringLiteral("dd.MM.yyyy HH:mm"))) +
                    QStringLiteral("</tr>\n");
        page += QStringLiteral("</tbody>\n</table>\n");
        // The chart gets the bare name and escapes it itself. An empty answer means that no run of
        // this pupil has a score to draw, and the table then stands with a sentence instead.
        const QString drawn = chart(pupil, exercises);
        page += drawn.isEmpty() ? QStringLiteral("<p>Завершених спроб немає.</p>\n") : drawn;
        page += QStringLiteral("</section>\n");
    }
    return page;
}

} // namespace

QByteArray ResultsPage(const std::vector<ResultsPageSet> &sets, const ResultsPageInfo &info) {
    // The namespace and the closed meta tag let the page be read both as HTML and as XML, so
    // whatever is added here must close its tags too. The break-inside rules ask the printer to
    // keep a pupil's table and chart on one sheet.
    QString page = QStringLiteral(
        "<!DOCTYPE html>\n"
        "<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"uk\" xml:lang=\"uk\">\n"
        "<head>\n<meta charset=\"utf-8\"/>\n<title>Результати вправ LORVIN</title>\n"
        "<style>\n"
        "body { font-family: \"DejaVu Sans\", \"Liberation Sans\", sans-serif; margin: 1.5em; "
        "color: #000; }\n"
        "table { border-collapse: collapse; margin: 0.5em 0; }\n"
        "th, td { border: 1px solid #888; padding: 0.2em 0.5em; }\n"
        "td.n { text-align: right; }\n"
        "section { break-inside: avoid; page-break-inside: avoid; margin-bottom: 1.5em; }\n"
        ".legend span { margin-right: 1.2em; }\n"
        "@media print { body { margin: 0; } }\n"
        "</style>\n</head>\n<body>\n<h1>Результати вправ</h1>\n");
    page += QStringLiteral("<p>Тека: %1. Записів у журналі: %2")
                .arg(escaped(info.folder))
                .arg(info.rows);
    if (info.skipped > 0)
        page += QStringLiteral("; пошкоджених рядків пропущено: %1").arg(info.skipped);
    page += QStringLiteral(". Складено %1.")
                .arg(info.made.toString(QStringLiteral("dd.MM.yyyy HH:mm")));
    if (!info.filter.isEmpty())
        page += QStringLiteral(" Відбір: %1.").arg(escaped(info.filter));
    page += QStringLiteral("</p>\n<p class=\"legend\">");
    // k is the exercise's number, while the arrays start at 0, hence k - 1.
    for (int k = 1; k <= 4; ++k)
        page += QStringLiteral("<span style=\"color: %1\">%2 %3 — %4</span>")
                    .arg(QLatin1String(Colours[k - 1]), QString::fromUtf8(MarkSigns[k - 1]),
                         QString::number(k), escaped(ExerciseName(k)));
    page += QStringLiteral("</p>\n");
    for (const ResultsPageSet &set : sets) {
        // Across sets each set has a heading of its own, and its pupils' headings go a level down.
        if (!set.name.isEmpty())
            page += QStringLiteral("<h2 class=\"set\">Набір «%1»</h2>\n").arg(escaped(set.name));
        // An unnamed set has no heading of its own, so its pupils take level 2, straight under the
        // page's title; under a set's h2 they take level 3.
        page += pupilSections(set.summary, set.name.isEmpty() ? 2 : 3);
    }

    page += QStringLiteral("</body>\n</html>\n");
    return page.toUtf8();
}

// One folder's page is the page of a single unnamed set, so it has no set heading.
QByteArray ResultsPage(const std::vector<PupilExercise> &summary, const ResultsPageInfo &info) {
    return ResultsPage({ResultsPageSet{QString(), summary}}, info);
}

#pragma once
// A reader of report prose: what a methods section must never show. An empty slot leaves a blank
// before a stop or a comma, two blanks, empty brackets or quotes; a slot that repeats its own
// sentence's word doubles it ("level level"); a value that did not come through stays as its
// placeholder ("$[Key]") or its red undefined name; a run variable stands in brackets ("[Name]") or,
// emphasised, right before a unit ("Contrast %", "Tilt deg") where a number belongs; one of a count
// takes a plural ("1 element sets"); a stored word for "none" stands as a value ("undefined s"); a
// line ends on a comma or a colon with nothing after it; a count stands as a code ("(#4)") or a
// stored kind as a unit ("Relative steps"); a setting's stored word stands for what the run did
// ("(Troughs)", "Play until"), a range of 0 is given, or a jitter lacks its unit; an aside follows
// another, or the same aside comes twice in a line.

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace tp::test {

// The text of a report as a reader sees it, line by line as the template wrote it: pictures and
// tags removed, line breaks kept, blanks not collapsed.
inline QStringList reportProseLines(QString html)
{
    static const QRegularExpression picture(QStringLiteral("<img[^>]*>"));
    static const QRegularExpression lineBreak(QStringLiteral("<br\\s*/?>|</p>|</li>|</h\\d>"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    html.remove(picture);
    html.replace(lineBreak, QStringLiteral("\n"));
    html.remove(tag);
    html.replace(QStringLiteral("&nbsp;"), QStringLiteral("\u00A0"));
    html.replace(QStringLiteral("&times;"), QStringLiteral("\u00D7"));
    html.replace(QStringLiteral("&sup2;"), QStringLiteral("\u00B2"));
    html.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    html.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    html.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    html.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    // A character given by its number ("&#91;" for "[", which a variable's name would otherwise claim).
    static const QRegularExpression numbered(QStringLiteral("&#(\\d+);"));
    for (QRegularExpressionMatch match = numbered.match(html); match.hasMatch(); match = numbered.match(html))
        html.replace(match.capturedStart(), match.capturedLength(), QChar(match.captured(1).toInt()));
    html.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    QStringList lines;
    for (const QString& line : html.split(u'\n')) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty())
            lines.append(trimmed);
    }
    return lines;
}

// Each fault of a report, with the line or passage it was found in; empty for sound prose.
inline QStringList reportProseFaults(const QString& html)
{
    QStringList faults;
    const auto fault = [&faults](const QString& what, const QString& where) {
        faults.append(QStringLiteral("%1 in: %2").arg(what, where));
    };
    if (html.contains(QLatin1String("$[")))
        fault(QStringLiteral("a placeholder left"), html.mid(html.indexOf(QLatin1String("$[")), 60));
    if (html.contains(QLatin1String("<font color=\"red\">")))
        fault(QStringLiteral("an undefined placeholder"), html.mid(html.indexOf(QLatin1String("<font color")), 80));
    if (html.contains(QLatin1String("Missing description")))
        fault(QStringLiteral("an event without its template"), html.mid(html.indexOf(QLatin1String("Missing")) - 80, 120));
    // An emphasised variable name right before a unit stands where its value belongs.
    static const QRegularExpression variableBeforeUnit(
        QStringLiteral("<em>([^<]*)</em>\\s*(%|deg\\b|s\\b|ms\\b|mm\\b|Hz\\b|cycles|cd/m|pixels)"));
    for (auto match = variableBeforeUnit.globalMatch(html); match.hasNext();)
        fault(QStringLiteral("a variable where a value belongs"), match.next().captured(0));

    static const char* const emptySlots[] = {"  ", " .", " ,", " ;", " :", "( ", " )", "()", "''", ",,", ", .", ",.", ".."};
    static const QRegularExpression doubledWord(QStringLiteral("\\b(\\w+)\\s+\\1\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
    // A count of one with a plural noun, or a value the sheets store for "none" written as a value.
    static const QRegularExpression oneOfMany(QStringLiteral(
        "(^|[^\\d.])1 (\\w+ ){0,2}(sets|levels|trials|reversals|sides|columns|rows|wedges|rings|intervals|times|"
        "dots|elements|thresholds|slopes|blocks|conditions|responses|cycles)\\b"));
    static const QRegularExpression storedNone(QStringLiteral("\\b(undefined|infinity \\w+)\\b"));
    static const QRegularExpression storedCode(QStringLiteral("\\(#\\d+\\)|\\b(Relative|Absolute) steps\\b"));
    // A setting's stored word standing for what the run did with it ("(Troughs)", "(Fused, Normal
    // order, Play until)"), a range of nothing, a level named twice, or a jitter without its unit.
    static const QRegularExpression settingWord(QStringLiteral(
        "\\((Troughs|Peaks|Fused|Temporal Frequency|Contrast Reversal|On-Off)\\b|\\b(Normal|Back and Forth) order\\b|"
        "\\bPlay (until|once)\\b|Its steps \\(|\\(range 0\\b|range 0,|between -0 and 0\\b|levels of the stimulus level|"
        "jitter of -?\\d+(\\.\\d+)?(?![\\d.]| deg)"));
    // An aside of words (not the argument of a function: "abs(Coherence) (in %)" is sound).
    static const QRegularExpression aside(QStringLiteral("\\(([^()]{12,})\\)"));
    static const QRegularExpression asideAfterAside(QStringLiteral("\\([^()]{12,}\\) \\("));
    static const QRegularExpression bracketedName(QStringLiteral("\\[\\s*[A-Za-z_$][\\w]*\\s*(:[^\\]]*)?\\]"));
    for (const QString& line : reportProseLines(html)) {
        for (const char* slot : emptySlots)
            if (line.contains(QLatin1String(slot)))
                fault(QStringLiteral("'%1'").arg(QLatin1String(slot)), line);
        if (const QRegularExpressionMatch match = doubledWord.match(line); match.hasMatch())
            fault(QStringLiteral("'%1' doubled").arg(match.captured(1)), line);
        if (const QRegularExpressionMatch match = oneOfMany.match(line); match.hasMatch())
            fault(QStringLiteral("'%1' of one").arg(match.captured(0).trimmed()), line);
        if (const QRegularExpressionMatch match = storedNone.match(line); match.hasMatch())
            fault(QStringLiteral("'%1' as a value").arg(match.captured(0)), line);
        if (const QRegularExpressionMatch match = bracketedName.match(line); match.hasMatch())
            fault(QStringLiteral("'%1' in brackets").arg(match.captured(0)), line);
        if (const QRegularExpressionMatch match = settingWord.match(line); match.hasMatch())
            fault(QStringLiteral("'%1' for what the run did").arg(match.captured(0)), line);
        if (line.endsWith(u',') || line.endsWith(u':'))
            fault(QStringLiteral("a clause left open"), line);
        if (const QRegularExpressionMatch match = storedCode.match(line); match.hasMatch())
            fault(QStringLiteral("'%1' as words").arg(match.captured(0)), line);
        // One aside right after another, or the same aside twice: a gloss said once is enough.
        if (const QRegularExpressionMatch match = asideAfterAside.match(line); match.hasMatch())
            fault(QStringLiteral("two asides back to back"), line);
        QStringList asides;
        for (auto match = aside.globalMatch(line); match.hasNext();) {
            const QString text = match.next().captured(1);
            if (asides.contains(text))
                fault(QStringLiteral("'(%1)' twice").arg(text), line);
            asides.append(text);
        }
    }
    return faults;
}

// Keeps the report as <name>.html in the folder TP_PICTURES names, for a look in a browser beside
// the pictures of the panels; nothing without it.
inline void keepReport(const QString& html, const QString& name)
{
    const QString folder = qEnvironmentVariable("TP_PICTURES");
    if (folder.isEmpty())
        return;
    QFile file(QDir(folder).filePath(name + QStringLiteral(".html")));
    if (file.open(QIODevice::WriteOnly))
        file.write(QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body>%1</body></html>").arg(html).toUtf8());
}

}  // namespace tp::test

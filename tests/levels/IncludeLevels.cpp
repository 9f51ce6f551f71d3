/*
 * Reads the #include lines of a project's files as plain text and collects every breach of its
 * layering as a fault. checkIncludeLevels hands one Checker the folders in the order sources,
 * tests, benchmarks, and the faults keep that order. The Checker first reads each subsystem's
 * CMake file for its links and folder order, then judges each include by level, folder and
 * privacy. Its maps carry over between the steps: the links and orders must be read before the
 * source files are judged, and the helpers found in the tests also count for the benchmarks.
 */
#include "levels/IncludeLevels.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <optional>

namespace tp::test {

namespace {

const QStringList kCheckedFiles = {QStringLiteral("*.h"), QStringLiteral("*.cpp"), QStringLiteral("*.c")};

struct Include {
    int line;
    QString path;
};

// The levels by subsystem name. A name listed twice keeps its first level, and level() throws for
// an unknown name, so callers ask contains() first.
class LevelTable {
public:
    explicit LevelTable(std::span<const SubsystemLevel> levels)
    {
        for (const SubsystemLevel& entry : levels)
            table.emplace(QString::fromLatin1(entry.subsystem), entry.level);
    }
    bool contains(const QString& subsystem) const { return table.count(subsystem) != 0; }
    int level(const QString& subsystem) const { return table.at(subsystem); }

private:
    std::map<QString, int> table;
};

// The files to check below a folder, as paths relative to it, in a stable order.
QStringList filesBelow(const QString& root)
{
    QStringList files;
    const QDir base(root);
    QDirIterator it(root, kCheckedFiles, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << base.relativeFilePath(it.next());
    // The iterator promises no order; sorting makes the faults come out in the same sequence on
    // every run, which lets a test compare them by position.
    files.sort();
    return files;
}

// Works line by line without a preprocessor, so an include inside an #if counts whatever the
// condition. A file that cannot be opened yields no includes.
std::vector<Include> readIncludes(const QString& path)
{
    // Takes quotes or angle brackets and blanks around the #: "  #  include <runner/Trial.h>"
    // captures runner/Trial.h.
    static const QRegularExpression directive(QStringLiteral(R"(^\s*#\s*include\s*[<"]([^">]+)[">])"));
    std::vector<Include> includes;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return includes;
    QTextStream in(&file);
    for (int line = 1; !in.atEnd(); ++line) {
        const QRegularExpressionMatch match = directive.match(in.readLine());
        if (match.hasMatch())
            includes.push_back({line, match.captured(1)});
    }
    return includes;
}

// "model/Value.h" gives "model". A path without a slash, such as "Run.h", or with a leading one
// gives an empty string, which names no subsystem, so the checks pass over it.
QString firstFolder(const QString& path)
{
    const qsizetype slash = path.indexOf(QLatin1Char('/'));
    return slash > 0 ? path.left(slash) : QString();
}

// The slash before internal is required: "presentation/internal/Detail.h" is private, a path that
// starts with "internal/" is not.
bool isPrivateHeader(const QString& path)
{
    return path.endsWith(QLatin1String("_p.h")) || path.contains(QLatin1String("/internal/"));
}

// The subsystem a file of tests/ belongs to: tests/<subsystem>/... and tests/support/<subsystem>/...
QString testOwner(const QString& relative, const LevelTable& table)
{
    // "presentation/gl/LoopTest.cpp" belongs to presentation and
    // "support/presentation/StateFixture.h" too, but "support/Fixture.h" has only two parts and
    // belongs to none.
    const QStringList parts = relative.split(QLatin1Char('/'));
    if (parts.size() > 1 && table.contains(parts[0]))
        return parts[0];
    if (parts.size() > 2 && parts[0] == QLatin1String("support") && table.contains(parts[1]))
        return parts[1];
    return {};
}

// The arguments of the file's tp_subsystem call, without comments; empty when it makes none.
std::optional<QString> subsystemCall(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    QString text;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // Without a # the index is -1, and left(-1) keeps the whole line. The newline is put back
        // so that words on neighbouring lines do not run together.
        text += line.left(line.indexOf(QLatin1Char('#'))) + QLatin1Char('\n');
    }
    static const QRegularExpression call(QStringLiteral(R"(\btp_subsystem\s*\()"));
    const QRegularExpressionMatch found = call.match(text);
    if (!found.hasMatch())
        return std::nullopt;
    // The match has already taken the opening parenthesis, so the depth starts at 1. The loop
    // stops one past the closing one, hence the -1 below: for "tp_subsystem(x)" the arguments
    // start at 13, end stops at 15, and one character is taken.
    int depth = 1;
    qsizetype end = found.capturedEnd();
    for (; end < text.size() && depth > 0; ++end) {
        if (text[end] == QLatin1Char('('))
            ++depth;
        else if (text[end] == QLatin1Char(')'))
            --depth;
    }
    return text.mid(found.capturedEnd(), end - 1 - found.capturedEnd());
}

// The order of the subsystem's folders, from the first comment line of its CMake file that chains
// them with "->" ("# gl -> clock -> display, payloads -> loop"): the folders of each place, lowest
// first; empty when the file declares none.
std::vector<QStringList> folderOrder(const QString& path)
{
    std::vector<QStringList> order;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return order;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        // Only the first comment line with an arrow counts, so another comment containing "->"
        // must not stand above the order.
        if (!line.startsWith(QLatin1Char('#')) || !line.contains(QLatin1String("->")))
            continue;
        // "# gl -> display, text -> loop" becomes three places: gl, then display with text, then
        // loop.
        for (const QString& group : line.mid(1).split(QStringLiteral("->"))) {
            QStringList folders;
            for (const QString& folder : group.split(QLatin1Char(',')))
                folders << folder.trimmed();
            order.push_back(folders);
        }
        break;
    }
    return order;
}

// Each folder's place in an order, the lowest 0.
std::map<QString, int> placesOf(const std::vector<QStringList>& order)
{
    std::map<QString, int> places;
    for (int place = 0; place < int(order.size()); ++place)
        for (const QString& folder : order[place])
            places.emplace(folder, place);
    return places;
}

// The folder of a file inside its subsystem ("presentation/loop/Loop.h" → "loop"); empty for a
// file at the subsystem's top.
QString innerFolder(const QString& path)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    return parts.size() > 2 ? parts[1] : QString();
}

// The subsystems of the table listed after LINKS as tp_<subsystem>.
QStringList linkedSubsystems(const QString& arguments, const LevelTable& table)
{
    static const QRegularExpression space(QStringLiteral(R"(\s+)"));
    const QStringList words = arguments.split(space, Qt::SkipEmptyParts);
    QStringList linked;
    // The target's own name, as in "tp_model LINKS tp_platform", stands before LINKS and is left
    // out. Without LINKS the loop starts at the end and the list stays empty.
    const qsizetype links = words.indexOf(QStringLiteral("LINKS"));
    for (qsizetype i = links < 0 ? words.size() : links + 1; i < words.size(); ++i) {
        const QString& word = words[i];
        if (word.startsWith(QLatin1String("tp_")) && table.contains(word.mid(3)))
            linked << word.mid(3);
    }
    return linked;
}

// Holds what the passes share and writes its results into the caller's IncludeCheck, which must
// outlive it.
class Checker {
public:
    Checker(std::span<const SubsystemLevel> levels, IncludeCheck& check) : table(levels), check(check) {}

    void checkSources(const QString& root)
    {
        const QDir sources(root);
        const QString name = sources.dirName();
        sourcesName = name;
        // A full pass over the subsystems before any file is judged: checkLevel and checkFolder
        // look up what readSubsystem stores. Faults of whole folders therefore come before those
        // of single includes.
        for (const QString& subsystem : sources.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            readSubsystem(root, name, subsystem);
        for (const QString& relative : filesBelow(root)) {
            const QString owner = firstFolder(relative);
            // Skips files directly in the root and those of a folder outside the table, which
            // readSubsystem has already reported once; neither is counted.
            if (!table.contains(owner))
                continue;
            ++check.sourceFiles;
            const QString file = name + QLatin1Char('/') + relative;
            for (const Include& include : readIncludes(sources.filePath(relative))) {
                // The checks are independent, so one include can give two faults, such as a
                // private header of a higher level.
                checkLevel(file, owner, include);
                checkFolder(file, owner, relative, include);
                checkPrivate(file, owner, include);
            }
        }
    }

    // Files of tests/ belong to a subsystem by their folder; files of bench/ to none.
    void checkOthers(const QString& root, bool ownedByFolder)
    {
        const QDir base(root);
        // Must come before the loop, because checkPrivate looks the helpers up. They stay known
        // for a later call on the benchmarks.
        if (ownedByFolder)
            findOpeningHelpers(root);
        for (const QString& relative : filesBelow(root)) {
            ++check.otherFiles;
            // An empty owner matches no subsystem, so a benchmark may not include a private header
            // even from a folder named after its subsystem.
            const QString owner = ownedByFolder ? testOwner(relative, table) : QString();
            const QString file = base.dirName() + QLatin1Char('/') + relative;
            for (const Include& include : readIncludes(base.filePath(relative)))
                checkPrivate(file, owner, include);
        }
    }

private:
    void readSubsystem(const QString& root, const QString& name, const QString& subsystem)
    {
        const QString folder = name + QLatin1Char('/') + subsystem;
        if (!table.contains(subsystem)) {
            fault(folder, 0, QStringLiteral("a subsystem folder without a level: add it to the table of levels"));
            return;
        }
        const QString cmake = QStringLiteral("%1/%2/CMakeLists.txt").arg(root, subsystem);
        const std::optional<QString> call = subsystemCall(cmake);
        if (!call) {
            fault(folder + QStringLiteral("/CMakeLists.txt"), 0,
                  QStringLiteral("no tp_subsystem call to read the subsystem's LINKS from"));
            return;
        }
        // Stored even when the list is empty, so a missing entry means that the call could not be
        // read.
        check.links[subsystem] = linkedSubsystems(*call, table);
        const std::vector<QStringList> order = folderOrder(cmake);
        // Declaring no order is not a fault here; checkFolder then leaves the subsystem alone.
        if (order.empty())
            return;
        const std::map<QString, int> places = placesOf(order);
        orders[subsystem] = places;
        check.orderedSubsystems << subsystem;
        check.folderOrders[subsystem] = order;
        const QDir inside(QStringLiteral("%1/%2").arg(root, subsystem));
        // Only folders that exist directly inside the subsystem are compared; a place whose folder
        // does not exist is not reported.
        for (const QString& inner : inside.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            if (places.count(inner) == 0)
                fault(folder + QLatin1Char('/') + inner, 0,
                      QStringLiteral("a folder without a place in the folder order of %1/CMakeLists.txt").arg(folder));
    }

    // Inside a subsystem that orders its folders, a file includes its own folder and folders placed
    // before it, never one placed after it or beside it. The files at the subsystem's top, in no
    // folder (main.cpp), stand above every folder: they include any, and no folder includes them.
    void checkFolder(const QString& file, const QString& owner, const QString& relative, const Include& include)
    {
        // Includes that lead to another subsystem are left to checkLevel.
        const auto order = orders.find(owner);
        if (order == orders.end() || firstFolder(include.path) != owner)
            return;
        const QString from = innerFolder(relative);
        const QString to = innerFolder(include.path);
        if (from.isEmpty() || from == to)
            return;
        if (to.isEmpty()) {
            fault(file, include.line,
                  QStringLiteral("includes \"%1\": in the folder order of %2, the files at the top of %2 (in no "
                                 "folder) stand above every folder, and %3 may include only folders placed before it")
                      .arg(include.path, owner, from));
            return;
        }
        const auto fromPlace = order->second.find(from);
        const auto toPlace = order->second.find(to);
        // A folder without a place passes here, since readSubsystem reports it as a folder. The
        // comparison is strict: with display and text both at 1, neither may include the other,
        // while gl at 0 is open to both.
        if (fromPlace == order->second.end() || toPlace == order->second.end() || toPlace->second < fromPlace->second)
            return;
        fault(file, include.line,
              QStringLiteral("includes \"%1\": in the folder order of %2, %3 may include only folders placed before "
                             "it, and %4 is not")
                  .arg(include.path, owner, from, to));
    }

    // The helpers of a subsystem's tests (tests/support/<subsystem>/) that include one of its private
    // headers, directly or through another such helper, open its private state like the header.
    void findOpeningHelpers(const QString& testsRoot)
    {
        const QDir base(testsRoot);
        std::map<QString, std::vector<Include>> helpers;
        for (const QString& relative : filesBelow(testsRoot))
            if (relative.startsWith(QLatin1String("support/")) && !testOwner(relative, table).isEmpty())
                helpers[relative] = readIncludes(base.filePath(relative));
        // Repeats until a pass adds nothing, as a helper may come before the one it includes. If
        // LoopFixture.h includes StateFixture.h, which includes a private header, the first pass
        // finds only StateFixture.h, the second LoopFixture.h, and the third ends the loop. It
        // must end, because each helper is added once at most.
        for (bool grew = true; grew;) {
            grew = false;
            for (const auto& [relative, includes] : helpers) {
                const QString owner = testOwner(relative, table);
                if (opening.count(relative) != 0)
                    continue;
                for (const Include& include : includes) {
                    const bool opens = (firstFolder(include.path) == owner && isPrivateHeader(include.path))
                                       || opening.count(include.path) != 0;
                    if (opens) {
                        opening.emplace(relative, owner);
                        grew = true;
                        break;
                    }
                }
            }
        }
    }

    void checkLevel(const QString& file, const QString& owner, const Include& include)
    {
        const QString target = firstFolder(include.path);
        // Own headers and paths outside the table, such as system headers, have no level to
        // compare.
        if (target == owner || !table.contains(target))
            return;
        const int from = table.level(owner);
        const int to = table.level(target);
        // With devices at 1 and runner at 2, devices may not include runner, and no link changes
        // that. Links matter only between equal levels; a lower level is open without one.
        if (to > from) {
            fault(file, include.line,
                  QStringLiteral("includes \"%1\": %2 (level %3) may not include %4 (level %5), a higher level")
                      .arg(include.path, owner)
                      .arg(from)
                      .arg(target)
                      .arg(to));
        } else if (to == from && !links(owner).contains(target)) {
            fault(file, include.line,
                  QStringLiteral("includes \"%1\": %2 and %3 share level %4, and the LINKS of %5/%2/CMakeLists.txt "
                                 "do not name tp_%3")
                      .arg(include.path, owner, target)
                      .arg(from)
                      .arg(sourcesName));
        }
    }

    void checkPrivate(const QString& file, const QString& owner, const Include& include)
    {
        // A helper that opens private state is judged before the plain header rule, and the return
        // keeps it to one fault.
        if (const auto helper = opening.find(include.path); helper != opening.end() && helper->second != owner) {
            fault(file, include.line,
                  QStringLiteral("includes \"%1\", a helper of %2's tests that opens a private header of %2: only "
                                 "%2's tests may include it")
                      .arg(include.path, helper->second));
            return;
        }
        const QString target = firstFolder(include.path);
        if (target == owner || !table.contains(target) || !isPrivateHeader(include.path))
            return;
        fault(file, include.line,
              QStringLiteral("includes \"%1\", a private header of %2: only %2's own files and its tests "
                             "(tests/%2/, tests/support/%2/) may include it")
                  .arg(include.path, target));
    }

    QStringList links(const QString& subsystem) const
    {
        // A subsystem whose call could not be read counts as linking nothing, so each of its
        // sideways includes is a fault.
        const auto found = check.links.find(subsystem);
        return found == check.links.end() ? QStringList() : found->second;
    }
    void fault(const QString& file, int line, const QString& reason) { check.faults.push_back({file, line, reason}); }

    LevelTable table;
    QString sourcesName;
    IncludeCheck& check;
    std::map<QString, std::map<QString, int>> orders;  // by subsystem, for those that declare one
    std::map<QString, QString> opening;                // helper as included → the subsystem it opens
};

}  // namespace

QString IncludeFault::text() const
{
    return line > 0 ? QStringLiteral("%1:%2: %3").arg(file).arg(line).arg(reason)
                    : QStringLiteral("%1: %2").arg(file, reason);
}

QString IncludeCheck::report() const
{
    QStringList lines;
    for (const IncludeFault& fault : faults)
        lines << fault.text();
    return lines.join(QLatin1Char('\n'));
}

IncludeCheck checkIncludeLevels(std::span<const SubsystemLevel> levels, const ProjectFolders& folders)
{
    // The Checker fills this through a reference, so it is declared first.
    IncludeCheck check;
    Checker checker(levels, check);
    if (!folders.sources.isEmpty())
        checker.checkSources(folders.sources);
    if (!folders.tests.isEmpty())
        checker.checkOthers(folders.tests, true);
    if (!folders.bench.isEmpty())
        checker.checkOthers(folders.bench, false);
    return check;
}

}  // namespace tp::test

// The program's includes against its levels, and the checker itself on small made-up trees.
#include "levels/IncludeLevels.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace tp::test {
namespace {

// The levels of the subsystems, lowest first. A subsystem includes its own level and the ones below;
// one of its own level only when its target links it.
constexpr SubsystemLevel kLevels[] = {
    {"platform", 0}, {"model", 0},   {"widgets", 1},     {"presentation", 1}, {"devices", 1}, {"runner", 2},
    {"stimuli", 3},  {"methods", 3}, {"calibration", 4}, {"data", 4},         {"editors", 5}, {"app", 6},
};

// Runs the checker on the real tree. The TP_ macros must expand to string literals, because
// QStringLiteral takes nothing else.
TEST(IncludeLevels, TheProgramKeepsItsLevelsAndItsPrivateHeaders)
{
    const ProjectFolders folders{QStringLiteral(TP_SOURCE_ROOT), QStringLiteral(TP_TESTS_ROOT),
                                 QStringLiteral(TP_BENCH_ROOT)};
    // A subsystem renamed or moved would otherwise leave the table without anyone noticing.
    for (const SubsystemLevel& entry : kLevels)
        EXPECT_TRUE(QFileInfo(folders.sources + QLatin1Char('/') + QLatin1String(entry.subsystem)).isDir())
            << entry.subsystem;
    const IncludeCheck check = checkIncludeLevels(kLevels, folders);
    // These counts keep the test from passing on nothing: a wrong path would give no files and
    // therefore no faults.
    EXPECT_GT(check.sourceFiles, 0);
    EXPECT_GT(check.otherFiles, 0);
    // Only subsystems of the table get an entry, and only when their tp_subsystem call was read,
    // so equal sizes mean that none of the twelve is missing.
    EXPECT_EQ(check.links.size(), std::size(kLevels)) << "every subsystem's LINKS are read";
    // An order that is not recognised gives no fault, it only switches the folder check off; this
    // makes such a loss visible.
    for (const char* ordered : {"presentation", "widgets", "app"})
        EXPECT_TRUE(check.orderedSubsystems.contains(QLatin1String(ordered))) << ordered << "'s folder order is read";
    EXPECT_TRUE(check.faults.empty()) << check.report().toStdString();
}

// The checker accepts a subsystem without a folder order, so the demand that each one declares an
// order is made here. The empty paths leave out the tests and benchmarks, which have no part in
// it.
TEST(IncludeLevels, EverySubsystemOrdersItsFolders)
{
    const IncludeCheck check = checkIncludeLevels(kLevels, {QStringLiteral(TP_SOURCE_ROOT), {}, {}});
    for (const SubsystemLevel& entry : kLevels) {
        EXPECT_TRUE(check.orderedSubsystems.contains(QLatin1String(entry.subsystem)))
            << entry.subsystem << " declares no folder order in its CMakeLists.txt";
    }
}

// A project of a few files in a temporary folder, its subsystems' CMake files first.
class MadeUpProject {
public:
    // Five of the table's subsystems are enough: the checker walks the folders it finds and does
    // not ask for the others. As it stands the project has no faults and no folder orders, so a
    // test sees only the faults of what it adds.
    MadeUpProject()
    {
        add("src/platform/CMakeLists.txt", "tp_subsystem(tp_platform LINKS Qt6::Core)\n");
        add("src/model/CMakeLists.txt", "tp_subsystem(tp_model LINKS tp_platform Qt6::Core)\n");
        // The comment names tp_presentation on purpose: if comments were read as links, the
        // sideways include from devices to presentation would wrongly pass.
        add("src/devices/CMakeLists.txt", "# Not tp_presentation: a comment names no link.\n"
                                          "tp_subsystem(tp_devices LINKS tp_model)\n");
        // The call runs over two lines, so that links after a line break are covered as well.
        add("src/presentation/CMakeLists.txt", "tp_subsystem(tp_presentation LINKS tp_model\n"
                                               "             tp_devices PkgConfig::EPOXY)\n");
        add("src/runner/CMakeLists.txt", "tp_subsystem(tp_runner LINKS tp_presentation tp_devices)\n");
    }

    // Creates the folders on the way and replaces a file that is already there, which lets a test
    // swap one of the CMake files above for its own.
    void add(const QString& relative, const QByteArray& text) const
    {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        // In a helper function the assertion records a fatal failure but leaves only add; the
        // calling test goes on.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    IncludeCheck check() const
    {
        // The tests and bench folders may not exist; they then hold no files and give no faults.
        return checkIncludeLevels(kLevels, {dir.filePath("src"), dir.filePath("tests"), dir.filePath("bench")});
    }

private:
    // Deletes the folder with the object. The result of check() holds its own strings and stays
    // usable afterwards.
    QTemporaryDir dir;
};

// Each subsystem's own declared order, planted with a file of its lowest folder that includes its
// highest folder and one at its top, and with the includes the order allows.
TEST(IncludeLevels, EverySubsystemsOrderCatchesAnUpwardInclude)
{
    const QString sources = QStringLiteral(TP_SOURCE_ROOT);
    const IncludeCheck program = checkIncludeLevels(kLevels, {sources, {}, {}});
    // Without any order the loop below would not run once and the test would pass unproven.
    ASSERT_FALSE(program.folderOrders.empty());
    for (const auto& [subsystem, order] : program.folderOrders) {
        SCOPED_TRACE(subsystem.toStdString());
        // With a single place low and high would be the same folder, and the planted include would
        // break no rule.
        ASSERT_GE(order.size(), 2u) << "an order of one place orders nothing";
        const QString low = order.front().front();
        const QString high = order.back().front();
        QFile cmake(QStringLiteral("%1/%2/CMakeLists.txt").arg(sources, subsystem));
        ASSERT_TRUE(cmake.open(QIODevice::ReadOnly));
        MadeUpProject project;
        const QString in = QStringLiteral("src/") + subsystem + QLatin1Char('/');
        // The copy of the real CMake file replaces the made-up one or adds a new subsystem, so the
        // order under test is the one the program declares.
        project.add(in + QStringLiteral("CMakeLists.txt"), cmake.readAll());
        const auto include = [name = subsystem](const QString& path) {
            return QStringLiteral("#include \"%1/%2\"\n").arg(name, path).toUtf8();
        };
        project.add(in + low + QStringLiteral("/Low.cpp"),
                    include(high + QStringLiteral("/High.h")) + include(QStringLiteral("Top.h")));
        // This include and the next are allowed, from a higher folder down to the lowest and from
        // the top into any folder. A third fault would mean that the check is too strict.
        project.add(in + high + QStringLiteral("/High.cpp"), include(low + QStringLiteral("/Low.h")));
        project.add(in + QStringLiteral("Top.cpp"), include(high + QStringLiteral("/High.h")));
        const IncludeCheck check = project.check();
        // Stops this test when the count is off, since the lines below index both faults. They
        // come in line order because they are in one file.
        ASSERT_EQ(check.faults.size(), 2u) << check.report().toStdString();
        // Adds the whole report to the message of any expectation that fails below.
        SCOPED_TRACE(check.report().toStdString());
        const QString planted = in + low + QStringLiteral("/Low.cpp:");
        EXPECT_TRUE(check.faults[0].text().startsWith(planted + QStringLiteral("1: ")));
        // Matches the end of the message in checkFolder, so a change of wording there has to be
        // made here too.
        EXPECT_TRUE(check.faults[0].reason.contains(QStringLiteral("and %1 is not").arg(high)));
        EXPECT_TRUE(check.faults[1].text().startsWith(planted + QStringLiteral("2: ")));
        EXPECT_TRUE(check.faults[1].reason.contains(QLatin1String("stand above every folder")));
    }
}

TEST(IncludeLevels, TheLinksAreReadFromEachSubsystemsCall)
{
    // The temporary project lives until the end of this statement, long enough for its files to be
    // read.
    const IncludeCheck check = MadeUpProject().check();
    // Qt6::Core is dropped because it lacks the tp_ prefix, and tp_model itself because it stands
    // before LINKS.
    EXPECT_EQ(check.links.at("model"), QStringList{"platform"});
    EXPECT_EQ(check.links.at("devices"), QStringList{"model"});
    // The links keep the order of the call, which the comparison of whole lists depends on.
    EXPECT_EQ(check.links.at("presentation"), (QStringList{"model", "devices"}));
    EXPECT_EQ(check.links.at("runner"), (QStringList{"presentation", "devices"}));
}

// Each case plants files in a fresh made-up project and lists the exact faults expected. A case
// without faults matters as much as the others: it shows that an allowed include is not reported.
TEST(IncludeLevels, EachIncludeIsJudgedByItsLevelItsLinksAndItsPrivacy)
{
    struct File {
        const char* path;
        const char* text;
    };
    const struct {
        const char* what;
        // A CMakeLists.txt among these replaces the one the project starts with, so it must repeat
        // the links that the case needs.
        std::vector<File> files;
        std::vector<const char*> faultsAt;  // "file:line": src/, tests/, then bench/, each by path
        // One text has to fit all faults of a case, so breaches with different messages belong in
        // separate cases. It stays empty where no fault is expected, as it is then never compared.
        const char* reason;                 // what every fault's message says
    } cases[] = {
        {"lower levels",
         {{"src/runner/Run.cpp", "#include \"model/Value.h\"\n#include \"presentation/Window.h\"\n"
                                 "#include <QString>\n#include \"Run.h\"\n"}},
         {},
         ""},
        {"an upward include",
         {{"src/devices/Box.cpp", "#include \"model/Value.h\"\n\n#include \"runner/Run.h\"\n"
                                  "  #  include <runner/Trial.h>\n"}},
         {"src/devices/Box.cpp:3", "src/devices/Box.cpp:4"},
         "devices (level 1) may not include runner (level 2), a higher level"},
        {"a sideways include its target does not link",
         {{"src/devices/usb/Box.h", "#pragma once\n#include \"presentation/Window.h\"\n"}},
         {"src/devices/usb/Box.h:2"},
         "devices and presentation share level 1, and the LINKS of src/devices/CMakeLists.txt do not name "
         "tp_presentation"},
        {"sideways includes their targets link",
         {{"src/presentation/loop/Loop.cpp", "#include \"devices/Box.h\"\n"},
          {"src/model/Value.cpp", "#include \"platform/Kit.h\"\n"}},
         {},
         ""},
        {"a private header from outside its subsystem",
         {{"src/runner/Run.cpp", "#include \"presentation/display/State_p.h\"\n"},
          {"tests/runner/RunTest.cpp", "#include \"runner/Run.h\"\n#include \"presentation/display/State_p.h\"\n"},
          {"tests/model/ValueTest.cpp", "#include \"presentation/internal/Detail.h\"\n"},
          {"tests/fakes/FakeWindow.h", "#include \"presentation/display/State_p.h\"\n"},
          {"tests/support/Fixture.h", "#include \"presentation/display/State_p.h\"\n"},
          {"bench/presentation/LoopBench.cpp", "#include \"presentation/display/State_p.h\"\n"}},
         {"src/runner/Run.cpp:1", "tests/fakes/FakeWindow.h:1", "tests/model/ValueTest.cpp:1",
          "tests/runner/RunTest.cpp:2", "tests/support/Fixture.h:1", "bench/presentation/LoopBench.cpp:1"},
         "a private header of presentation: only presentation's own files and its tests (tests/presentation/, "
         "tests/support/presentation/) may include it"},
        {"a private header from its own subsystem and its tests",
         {{"src/presentation/loop/Loop.cpp",
           "#include \"presentation/display/State_p.h\"\n#include \"presentation/internal/Detail.h\"\n"},
          {"tests/presentation/StateTest.cpp", "#include \"presentation/display/State_p.h\"\n"},
          {"tests/presentation/gl/LoopTest.cpp", "#include \"presentation/internal/Detail.h\"\n"},
          {"tests/support/presentation/StateFixture.h", "#include \"presentation/display/State_p.h\"\n"}},
         {},
         ""},
        {"a folder order kept",
         {{"src/presentation/CMakeLists.txt", "# gl -> display, text -> loop\ntp_subsystem(tp_presentation LINKS "
                                              "tp_model tp_devices)\n"},
          {"src/presentation/loop/Loop.cpp",
           "#include \"presentation/gl/Gl.h\"\n#include \"presentation/text/Text.h\"\n"
           "#include \"presentation/loop/Loop.h\"\n"},
          {"src/presentation/Top.cpp", "#include \"presentation/loop/Loop.h\"\n#include \"presentation/Top.h\"\n"},
          {"src/presentation/display/Display.cpp", "#include \"presentation/gl/Gl.h\"\n"},
          {"src/presentation/gl/Gl.cpp", "#include \"model/Value.h\"\n"},
          {"src/presentation/text/Text.cpp", ""}},
         {},
         ""},
        {"a folder-order breach: upward and beside",
         {{"src/presentation/CMakeLists.txt", "# gl -> display, text -> loop\ntp_subsystem(tp_presentation LINKS "
                                              "tp_model tp_devices)\n"},
          {"src/presentation/gl/Gl.cpp", "#include \"presentation/loop/Loop.h\"\n"},
          {"src/presentation/display/Display.cpp",
           "#include \"presentation/gl/Gl.h\"\n#include \"presentation/text/Text.h\"\n"},
          {"src/presentation/loop/Loop.cpp", ""},
          {"src/presentation/text/Text.cpp", ""}},
         {"src/presentation/display/Display.cpp:2", "src/presentation/gl/Gl.cpp:1"},
         "may include only folders placed before it"},
        {"the application's sheets reaching back to the designer that holds them",
         {{"src/app/CMakeLists.txt", "# common -> structure -> sheets -> designer -> shell\ntp_subsystem(tp_app LINKS "
                                     "tp_editors)\n"},
          {"src/app/sheets/Sheet.cpp",
           "#include \"app/sheets/SheetsHost_p.h\"\n#include \"app/designer/AppController.h\"\n"},
          {"src/app/designer/AppController.cpp",
           "#include \"app/sheets/Sheet.h\"\n#include \"app/common/Log.h\"\n#include \"app/shell/App.h\"\n"},
          {"src/app/common/Log.cpp", "#include \"app/structure/Kinds.h\"\n"},
          {"src/app/structure/Kinds.cpp", ""},
          {"src/app/shell/App.cpp", "#include \"app/designer/AppController.h\"\n"}},
         {"src/app/common/Log.cpp:1", "src/app/designer/AppController.cpp:3", "src/app/sheets/Sheet.cpp:2"},
         "may include only folders placed before it"},
        {"the files at a subsystem's top, above every folder",
         {{"src/app/CMakeLists.txt", "# common -> sheets -> shell\ntp_subsystem(tp_app LINKS tp_editors)\n"},
          {"src/app/main.cpp", "#include \"app/shell/App.h\"\n#include \"app/common/Log.h\"\n#include \"app/Module.h\"\n"},
          {"src/app/shell/App.cpp", "#include \"app/sheets/Sheet.h\"\n#include \"app/Module.h\"\n"},
          {"src/app/common/Log.cpp", "#include \"app/main.h\"\n"}},
         {"src/app/common/Log.cpp:1", "src/app/shell/App.cpp:2"},
         "the files at the top of app (in no folder) stand above every folder"},
        {"a folder without a place in the order",
         {{"src/presentation/CMakeLists.txt",
           "# gl -> loop\ntp_subsystem(tp_presentation LINKS tp_model tp_devices)\n"},
          {"src/presentation/gl/Gl.cpp", ""},
          {"src/presentation/extra/Extra.cpp", "#include \"presentation/gl/Gl.h\"\n"}},
         {"src/presentation/extra"},
         "a folder without a place in the folder order"},
        {"a test helper that opens a private header, from another subsystem's test",
         {{"tests/support/presentation/StateFixture.h", "#include \"presentation/display/State_p.h\"\n"},
          {"tests/support/presentation/LoopFixture.h", "#include \"support/presentation/StateFixture.h\"\n"},
          {"tests/presentation/LoopTest.cpp", "#include \"support/presentation/LoopFixture.h\"\n"},
          {"tests/runner/RunTest.cpp", "#include \"support/presentation/LoopFixture.h\"\n"},
          {"bench/runner/RunBench.cpp", "#include \"support/presentation/StateFixture.h\"\n"}},
         {"tests/runner/RunTest.cpp:1", "bench/runner/RunBench.cpp:1"},
         "a helper of presentation's tests that opens a private header of presentation"},
        {"a subsystem folder missing from the table",
         {{"src/extras/Extra.cpp", "#include \"model/Value.h\"\n"}},
         {"src/extras"},
         "a subsystem folder without a level"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, so that files of one case cannot cause faults in the next.
        MadeUpProject project;
        for (const File& file : c.files)
            project.add(QString::fromLatin1(file.path), file.text);
        const IncludeCheck check = project.check();
        // Compares the counts first: an unexpected fault fails here with the full report, and the
        // loop can then index both lists alike.
        ASSERT_EQ(check.faults.size(), c.faultsAt.size()) << check.report().toStdString();
        for (std::size_t i = 0; i < c.faultsAt.size(); ++i) {
            const QString text = check.faults[i].text();
            EXPECT_TRUE(text.startsWith(QLatin1String(c.faultsAt[i]) + QLatin1Char(':'))) << text.toStdString();
            EXPECT_TRUE(text.contains(QLatin1String(c.reason))) << text.toStdString();
        }
    }
}

}  // namespace
}  // namespace tp::test

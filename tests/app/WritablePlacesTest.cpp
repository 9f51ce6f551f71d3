// The place that keeps the program from writing, as the start names it to the user: the folder or
// file whose permissions are in the way, whatever the rights of the user the test runs as.
#include "app/shell/start/WritablePlaces_p.h"

#include "support/WithoutFileOverride.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace tp;

namespace {

constexpr QFileDevice::Permissions readOnlyFolder = QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                                    | QFileDevice::ReadGroup | QFileDevice::ExeGroup;

struct PlaceCase {
    const char* name;
    PlaceKind kind;
    const char* path;      // under the temporary folder
    const char* folder;    // made first, when given
    const char* file;      // written first, when given
    const char* readOnly;  // its write permission taken away, when given
    const char* toMend;    // the place named, or nullptr when the program can write
    const char* reason;
};

const PlaceCase placeCases[] = {
    {"a folder that can be written", PlaceKind::DataFolder, "data", "data", nullptr, nullptr, nullptr, nullptr},
    {"a folder to be made under one that can be written", PlaceKind::DataFolder, "new/deeper", nullptr, nullptr,
     nullptr, nullptr, nullptr},
    {"a read-only folder", PlaceKind::SupportFolder, "Tessaphorine", "Tessaphorine", nullptr, "Tessaphorine",
     "Tessaphorine", "Permission denied"},
    {"a folder to be made under a read-only one", PlaceKind::DataFolder, "Desktop/MyExperiments", "Desktop",
     nullptr, "Desktop", "Desktop", "Permission denied"},
    {"a file where the folder should be", PlaceKind::SupportFolder, "Tessaphorine", nullptr, "Tessaphorine",
     nullptr, "Tessaphorine", "it is a file, not a folder"},
    {"a folder to be made below a file", PlaceKind::DataFolder, "notes/data", nullptr, "notes", nullptr, "notes",
     "it is a file, not a folder"},
    {"a database that can be written", PlaceKind::Database, "Subjects.stspx", nullptr, "Subjects.stspx", nullptr,
     nullptr, nullptr},
    {"a read-only database", PlaceKind::Database, "Subjects.stspx", nullptr, "Subjects.stspx", "Subjects.stspx",
     "Subjects.stspx", "Permission denied"},
    {"a database not made yet", PlaceKind::Database, "Subjects.stspx", nullptr, nullptr, nullptr, nullptr, nullptr},
};

}  // namespace

TEST(WritablePlaces, ThePlaceInTheWayIsNamedWithWhatTheSystemSaid)
{
    for (const PlaceCase& c : placeCases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        const QDir at(root.path());
        if (c.folder) {
            ASSERT_TRUE(at.mkpath(QLatin1String(c.folder)));
        }
        if (c.file) {
            QFile file(at.filePath(QLatin1String(c.file)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        const QString readOnly = c.readOnly ? at.filePath(QLatin1String(c.readOnly)) : QString();
        if (c.readOnly)
            QFile::setPermissions(readOnly, readOnlyFolder);
        std::optional<UnwritablePlace> found;
        {
            test::WithoutFileOverride asAUser;
            found = findUnwritablePlace(c.kind, at.filePath(QLatin1String(c.path)));
        }
        if (c.readOnly)
            QFile::setPermissions(readOnly, readOnlyFolder | QFileDevice::WriteOwner);
        if (!c.toMend) {
            EXPECT_FALSE(found.has_value()) << found->toMend.toStdString();
            continue;
        }
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(found->kind, c.kind);
        EXPECT_EQ(found->path, at.filePath(QLatin1String(c.path)));
        EXPECT_EQ(found->toMend, at.filePath(QLatin1String(c.toMend)));
        EXPECT_EQ(found->reason, QLatin1String(c.reason));
    }
}

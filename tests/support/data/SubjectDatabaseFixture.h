#pragma once
// A subject database in a temporary home, with the dialog service answered by a script and the
// clock of its dates and ages under the test's control (one second further at each reading), and
// helpers that make entries the way the panel and the session sheet make them.

#include "data/database/DataController.h"
#include "data/database/SubjectDatabase.h"
#include "model/files/Paths.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEnvironment.h"

#include <QDir>

#include <gtest/gtest.h>

namespace tp::test {

class SubjectDatabaseFixture {
public:
    SubjectDatabaseFixture()
    {
        controller.setClock([this] { return clock = clock.addSecs(1); });
    }

    QString storePath() const
    {
        return QDir(paths::applicationSupport()).filePath(QLatin1String(DataController::storeFileName));
    }
    SubjectDatabase& store() { return *controller.managedObjectContext(); }

    SubjectEntry subject(const QString& name)
    {
        std::optional<SubjectEntry> entry = controller.addSubject();
        EXPECT_TRUE(entry.has_value());
        entry->name = name;
        EXPECT_TRUE(controller.changeSubject(*entry));
        return *controller.subject(entry->id);
    }
    GroupEntry group(const QString& name)
    {
        std::optional<GroupEntry> entry = controller.addGroup();
        EXPECT_TRUE(entry.has_value());
        entry->name = name;
        EXPECT_TRUE(controller.changeGroup(*entry));
        return *controller.group(entry->id);
    }
    ExperimentEntry experiment(const QString& expid, const QString& title)
    {
        const std::optional<ExperimentEntry> entry =
            controller.fetchExperimentWithAttributes(Dictionary{{"expid", expid}, {"name", title}});
        EXPECT_TRUE(entry.has_value());
        return entry.value_or(ExperimentEntry{});
    }
    std::optional<SessionEntry> session(const SubjectEntry& subject, const GroupEntry& group,
                                        const ExperimentEntry& experiment, qint64 index,
                                        const QString& path = QStringLiteral("/nowhere/S_1"))
    {
        return controller.createNewSessionWithSubject(
            subject, group, experiment, Dictionary{{"index", index}, {"notes", ""}, {"path", path}});
    }
    // The subject's sessions of every experiment and group.
    std::vector<SessionRow> sessionsOf(const SubjectEntry& subject)
    {
        return store().sessionsOfSubjects({subject.id});
    }

    TemporaryHome home;
    ScriptedDialogs dialogs;
    QDateTime clock = QDateTime(QDate(2024, 3, 1), QTime(9, 0), Qt::UTC);
    DataController controller;
};

}  // namespace tp::test

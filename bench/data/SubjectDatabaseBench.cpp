// The subject database is asked at every session sheet and every visit of the subjects panel: a
// lab's store of 10 000 sessions of 1 000 subjects, 200 experiments and 20 groups must answer each
// of those queries well inside 50 ms, its look-ups no slower at 10 000 sessions than at 1 000, a
// committed change (read back before it commits) inside 2 ms and the open with its schema check and
// SQLite's check of every page inside 20 ms for a lab of 200 subjects and 5 000 sessions (its cost
// grows with the file: the open is also measured at 100 000 sessions of 5 000 subjects).
#include "data/database/SubjectDatabase.h"
#include "GuiApplication.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <map>
#include <memory>
#include <utility>

namespace {

using namespace tp;

constexpr int kSubjects = 1000;
constexpr int kExperiments = 200;
constexpr int kGroups = 20;

// A store of the given number of sessions, spread over the subjects, experiments and groups; made
// once per size, in one transaction through a connection of its own.
class LabStore {
public:
    LabStore(int sessions, int subjects)
    {
        path = folder.filePath(QStringLiteral("DefaultSubjects.stspx"));
        {
            SubjectDatabase store(path);
            store.open();
        }
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("filler"));
            db.setDatabaseName(path);
            db.open();
            db.transaction();
            QSqlQuery query(db);
            query.prepare("INSERT INTO Subject (name, name_key, gender, handedness) VALUES (?, ?, 'Female', 'Right')");
            for (int s = 1; s <= subjects; ++s) {
                const QString name = QStringLiteral("Subject %1").arg(s);
                query.bindValue(0, name);
                query.bindValue(1, name.toCaseFolded());
                query.exec();
            }
            query.prepare("INSERT INTO \"Group\" (name, name_key) VALUES (?, ?)");
            for (int g = 1; g <= kGroups; ++g) {
                const QString name = QStringLiteral("Group %1").arg(g);
                query.bindValue(0, name);
                query.bindValue(1, name.toCaseFolded());
                query.exec();
            }
            query.prepare("INSERT INTO Experiment (expid, expid_key, name, name_key) VALUES (?, ?, ?, ?)");
            for (int e = 1; e <= kExperiments; ++e) {
                const QString id = QStringLiteral("%1").arg(e, 5, 10, QChar(u'0'));
                const QString title = QStringLiteral("Experiment %1").arg(e);
                query.bindValue(0, id);
                query.bindValue(1, id.toCaseFolded());
                query.bindValue(2, title);
                query.bindValue(3, title.toCaseFolded());
                query.exec();
            }
            query.prepare("INSERT INTO Session (subject, \"group\", experiment, \"index\", date, notes, path)"
                          " VALUES (?, ?, ?, ?, ?, '', ?)");
            for (int i = 0; i < sessions; ++i) {
                const int subject = 1 + i % subjects;
                query.bindValue(0, subject);
                query.bindValue(1, 1 + subject % kGroups);
                query.bindValue(2, 1 + (i / subjects) % kExperiments);
                query.bindValue(3, 1 + i / (subjects * kExperiments));
                query.bindValue(4, qint64(1700000000000) + i);
                query.bindValue(5, QStringLiteral("/data/Exp/SUBJECT_%1").arg(i));
                query.exec();
            }
            db.commit();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("filler"));
        store = std::make_unique<SubjectDatabase>(path);
        store->open();
    }

    QTemporaryDir folder;
    QString path;
    std::unique_ptr<SubjectDatabase> store;
};

// Each size is filled once and kept across runs; the benchmarks' main closes the stores while Qt
// SQL's own objects still exist.
LabStore& lab(int sessions, int subjects = kSubjects)
{
    static std::map<std::pair<int, int>, LabStore*> stores;
    LabStore*& made = stores[{sessions, subjects}];
    if (!made) {
        auto store = std::make_shared<LabStore>(sessions, subjects);
        made = store.get();
        bench::keepUntilEndOfRuns(std::move(store));
    }
    return *made;
}

const ExperimentEntry someExperiment{0, QStringLiteral("00007"), QStringLiteral("Experiment 7")};

void BM_SubjectListWithCounts(benchmark::State& state)
{
    SubjectDatabase& store = *lab(int(state.range(0))).store;
    for (auto _ : state)
        benchmark::DoNotOptimize(store.subjectsWithSessionCounts());
}
BENCHMARK(BM_SubjectListWithCounts)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_NextSessionIndex(benchmark::State& state)
{
    SubjectDatabase& store = *lab(int(state.range(0))).store;
    qint64 subject = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(store.largestSessionIndex(1 + (subject++ % kSubjects), someExperiment));
}
BENCHMARK(BM_NextSessionIndex)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_IdentifierLookUp(benchmark::State& state)
{
    SubjectDatabase& store = *lab(int(state.range(0))).store;
    for (auto _ : state)
        benchmark::DoNotOptimize(store.experimentsWithID(QStringLiteral("00123"), -1));
}
BENCHMARK(BM_IdentifierLookUp)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_SessionMatch(benchmark::State& state)
{
    SubjectDatabase& store = *lab(int(state.range(0))).store;
    for (auto _ : state)
        benchmark::DoNotOptimize(store.matchingSessions(8, someExperiment, QStringLiteral("group 9"), 1));
}
BENCHMARK(BM_SessionMatch)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_SubjectsSessions(benchmark::State& state)
{
    SubjectDatabase& store = *lab(int(state.range(0))).store;
    qint64 subject = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(store.sessionsOfSubjects({1 + (subject++ % kSubjects)}));
}
BENCHMARK(BM_SubjectsSessions)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// One committed change, synchronised to the disk: a session's import flag turned over.
void BM_CommittedChange(benchmark::State& state)
{
    SubjectDatabase& store = *lab(10000).store;
    SessionEntry session = *store.session(42);
    for (auto _ : state) {
        session.selected = !session.selected;
        if (!store.updateSession(session))
            state.SkipWithError("the change was not committed");
    }
}
BENCHMARK(BM_CommittedChange)->Unit(benchmark::kMillisecond);

// Arguments: sessions, subjects.
void BM_OpenWithChecks(benchmark::State& state)
{
    LabStore& filled = lab(int(state.range(0)), int(state.range(1)));
    // As at a start after the shutdown's checkpoint: the changes of other benchmarks are not left
    // in the write-ahead log for the check to read through.
    if (!filled.store->checkpoint()) {
        state.SkipWithError("the store's write-ahead log could not be checkpointed");
        return;
    }
    const QString path = filled.path;
    for (auto _ : state) {
        SubjectDatabase store(path);
        if (store.open().outcome != SubjectDatabase::OpenOutcome::Opened)
            state.SkipWithError("the store did not open");
    }
}
BENCHMARK(BM_OpenWithChecks)
    ->Args({5000, 200})
    ->Args({10000, 1000})
    ->Args({100000, 5000})
    ->Unit(benchmark::kMillisecond);

}  // namespace

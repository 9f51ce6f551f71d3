#pragma once
// What a whole run call meets besides its tree: an application that records what the run tells it
// (suspended applications, the running status, the text-data preference), the analysis side's results
// view and the session sheet's data source as fakes, the "Session" dictionary the designer writes, and
// calibrations that leave the set-up nothing to warn about.

#include "fakes/FakeRunApplication.h"
#include "runner/session/ResultsView.h"
#include "runner/session/SessionInformationSource.h"

#include <QDateTime>

#include <map>

namespace tp::test {

class SessionApplication : public FakeRunApplication {
public:
    bool suspending = true;
    bool textData = false;
    int reportMode = 0;
    float relativeIOTiming = 0.0f;  // the preference's share of a frame for each response poll
    Array stopped{Dictionary{{"App", "Browser"}}};
    std::vector<Array> resumed;
    std::vector<bool> runningStatus;
    int suspensions = 0;

    bool isSuspendingApps() const override { return suspending; }
    float getSuspendPercentResources() const override { return 25.0f; }
    Array getRunningApps(float) override
    {
        ++suspensions;
        return stopped;
    }
    void setRunningApps(const Array& apps) override { resumed.push_back(apps); }
    void setRunningStatus(bool running) override { runningStatus.push_back(running); }
    bool saveTextDataFile() const override { return textData; }
    int getTheCreateEventsReport() const override { return reportMode; }
    float getRelativeIOTiming() const override { return relativeIOTiming; }
    // The user defaults, kept in a map.
    Value getPrefsForKey(const QString& key) const override
    {
        const auto it = prefs.find(key);
        return it == prefs.end() ? Value() : it->second;
    }
    void setPrefsObject(const Value& object, const QString& key) override
    {
        if (object.isNull())
            prefs.erase(key);
        else
            prefs[key] = object.deepMutableCopy();
    }
    std::map<QString, Value> prefs;
};

class RecordingResultsView : public ResultsView {
public:
    Array reported;
    std::vector<Array> results;
    std::vector<Dictionary> headers;
    QStringList textPaths;
    QStringList removed;

    Dictionary generateReport(const Array& reports) override
    {
        reported = reports;
        return {};
    }
    void setResultsListWith(const Array& list, const Dictionary& header, const Dictionary&) override
    {
        results.push_back(list);
        headers.push_back(header);
    }
    void saveSessionDataForPath(const QString& path) override { textPaths << path; }
    void removeSession(const QString& basePath) override { removed << basePath; }
};

class CountingSessionSource : public SessionInformationSource {
public:
    int cleans = 0;
    int begun = 0;
    void cleanSessionInformation() override { ++cleans; }
    void sessionBegan() override { ++begun; }
};

// Colour matrices and a reference white in the calibration source: a set-up without colour warnings.
inline void quietColourCalibration(FakeCalibrationSource& calibrations)
{
    calibrations.matrix = std::array<double, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1};
    calibrations.white = std::array<double, 3>{0.95, 1.0, 1.09};
}

// The session of subject "Ann", group "Controls", number 3, in the folder.
inline Dictionary sessionIn(const QString& folder)
{
    return Dictionary{{"Session", "3"},
                      {"Subject", Dictionary{{"Name", "Ann"}}},
                      {"Group", "Controls"},
                      {"Path", folder},
                      {"Date", QDateTime(QDate(2024, 5, 6), QTime(10, 30))}};
}

}  // namespace tp::test

#pragma once
// Faults of the program (model/files/ProgramFaults.h) in the tests. Every test program fails the
// test that reaches one (TestMain installs the handler); a test that plants a misspelt name on
// purpose collects the faults instead, or lets the program answer them as the user's program does,
// in the application log.

#include "model/files/ProgramFaults.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QStringList>

#include <functional>
#include <utility>

namespace tp::test {

// While alive, the faults reported are collected as "Error in <operation>: <detail>" lines.
class CollectedProgramFaults {
public:
    CollectedProgramFaults()
        : previous(setProgramFaultHandler([this](const QString& operation, const QString& detail) {
              collected << QStringLiteral("Error in %1: %2").arg(operation, detail);
          }))
    {
    }
    ~CollectedProgramFaults() { setProgramFaultHandler(std::move(previous)); }
    CollectedProgramFaults(const CollectedProgramFaults&) = delete;
    CollectedProgramFaults& operator=(const CollectedProgramFaults&) = delete;

    const QStringList& lines() const { return collected; }
    // Forgets the faults so far.
    QStringList take() { return std::exchange(collected, {}); }

private:
    QStringList collected;
    ProgramFaultHandler previous;
};

// While alive, the faults go where the user's program puts them: the application log.
class FaultsAsInTheProgram {
public:
    FaultsAsInTheProgram() : previous(setProgramFaultHandler({})) {}
    ~FaultsAsInTheProgram() { setProgramFaultHandler(std::move(previous)); }
    FaultsAsInTheProgram(const FaultsAsInTheProgram&) = delete;
    FaultsAsInTheProgram& operator=(const FaultsAsInTheProgram&) = delete;

private:
    ProgramFaultHandler previous;
};

// The failures that the action adds to the running test, intercepted (the test itself does not
// fail by them), as their messages.
inline QStringList failuresOf(const std::function<void()>& action)
{
    ::testing::TestPartResultArray results;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
        action();
    }
    QStringList messages;
    for (int i = 0; i < results.size(); ++i)
        if (results.GetTestPartResult(i).failed())
            messages << QString::fromStdString(results.GetTestPartResult(i).message());
    return messages;
}

}  // namespace tp::test

#pragma once
// A run without variables, as the device controllers and the presentation records see it: values
// for trigger data texts from a table (any other text comes back as itself, as the run gives plain
// text), the devices enabled for the experiment from a list, and every warning and error logged (no
// repeat is dropped).

#include "model/services/RunServices.h"

#include <QString>
#include <QStringList>

#include <map>

namespace tp::test {

class FakeDeviceRun final : public RunServices {
public:
    // The value the run gives for a data text, as it stores it (a number for "[TRIAL]").
    std::map<QString, Value> values;
    QStringList warnings;
    QStringList errors;
    QStringList devices;

    Value evaluateVariableFormat(const QString& text, TrialContext*, float, EventContext*) override
    {
        const auto it = values.find(text);
        return it == values.end() ? Value(text) : it->second;
    }

    std::optional<Dictionary> getVariableFormat(const Value&) override { return std::nullopt; }
    Value getTag(const QString&) const override { return {}; }
    float getCopyVariable(const QString&) override { return 0.0f; }
    float getFloatVariable(const QString&) override { return 0.0f; }
    QString getStringVariable(const QString&) const override { return {}; }
    void setVariableWithFloatValue(const QString&, float) override {}
    void setVariableWithStringValue(const QString&, const QString&) override {}
    bool IsError() const override { return !errors.isEmpty(); }
    void LogError(const QString& text) override { errors << text; }
    void LogWarning(const QString& text) override { warnings << text; }
    bool isPreviewMode() const override { return false; }
    QStringList getIODevicesList() const override { return devices; }
};

}  // namespace tp::test

#pragma once
// A run without variables that records the warnings it is given (every one: it drops no repeats)
// and answers the devices enabled for the experiment from a list.

#include "model/services/RunServices.h"

namespace tp::test {

class FakeRun : public RunServices {
public:
    std::optional<Dictionary> getVariableFormat(const Value&) override { return std::nullopt; }
    Value getTag(const QString&) const override { return {}; }
    float getCopyVariable(const QString&) override { return 0; }
    float getFloatVariable(const QString&) override { return 0; }
    QString getStringVariable(const QString&) const override { return {}; }
    void setVariableWithFloatValue(const QString&, float) override {}
    void setVariableWithStringValue(const QString&, const QString&) override {}
    bool IsError() const override { return false; }
    void LogError(const QString&) override {}
    void LogWarning(const QString& text) override { warnings << text; }
    bool isPreviewMode() const override { return false; }
    QStringList getIODevicesList() const override { return devices; }

    QStringList warnings;
    QStringList devices;
};

}  // namespace tp::test

#pragma once
// Application services that keep the user defaults in a map, registered while alive; also with a
// display rate of the test's choice.

#include "model/services/AppServices.h"

#include <map>

namespace tp::test {

class PreferenceValues : public AppServices {
public:
    PreferenceValues() { setAppServices(this); }
    ~PreferenceValues() override { setAppServices(nullptr); }
    PreferenceValues(const PreferenceValues&) = delete;
    PreferenceValues& operator=(const PreferenceValues&) = delete;

    Value getPrefsForKey(const QString& key) const override
    {
        const auto it = stored.find(key);
        return it == stored.end() ? Value() : it->second;
    }
    void setPrefsObject(const Value& object, const QString& key) override
    {
        if (object.isNull())
            stored.erase(key);
        else
            stored[key] = object;
    }

    std::map<QString, Value> stored;
};

// The user defaults in a map, with the application's display at a fixed refresh rate.
class DisplayRatePreferences : public PreferenceValues {
public:
    explicit DisplayRatePreferences(int rate) : rate(rate) {}
    int displayHZ() const override { return rate; }

private:
    int rate;
};

}  // namespace tp::test

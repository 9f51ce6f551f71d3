// The lower levels read the preferences through AppServices; before the application registers its
// own (and in every test that registers none) the interface's defaults answer, and they are the
// preferences' own defaults.
#include "app/preferences/PreferenceKeys_p.h"
#include "model/services/AppServices.h"

#include <gtest/gtest.h>

using namespace tp;

TEST(AppServicesDefaults, AreThePreferencesDefaults)
{
    const AppServices none;
    const auto numberDefault = [](const char* key) {
        const PreferenceKey* row = findPreferenceKey(QLatin1String(key));
        return row ? row->byDefault.numeric : -1.0;
    };
    EXPECT_FLOAT_EQ(none.getRelativeIOTiming(), float(numberDefault("RelativeIOTiming")));
    EXPECT_FLOAT_EQ(none.getPrecisionFrameDuration(), float(1.0 + numberDefault("PrecisionFrameDuration") / 100.0));
    const PreferenceKey* font = findPreferenceKey(QStringLiteral("DefaultFont"));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(none.getDefaultFont(), QLatin1String(font->byDefault.literal));
}

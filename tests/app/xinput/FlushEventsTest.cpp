// Keys typed at the keyboard while a run holds the screen must not reach the designer afterwards:
// a subject's answers would otherwise land in whatever field had the focus. The keys are injected
// with XTest into a focused field while the main thread is busy, as it is during a run.
#include "app/preferences/Preferences_p.h"
#include "model/files/Log.h"
#include "model/settings/UserDefaults.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

// Last: the X headers define macros such as None and Bool.
#include "support/XTestKeys.h"

using namespace tp;

namespace {

// The letters this test types; only they count in what the field shows.
constexpr char typed[] = "qwk";

QString typedLetters(const QString& text)
{
    QString letters;
    for (const QChar c : text)
        if (QByteArrayView(typed).contains(char(c.unicode())))
            letters += c;
    return letters;
}

unsigned flushedCount(const LogCapture& log)
{
    static const QRegularExpression line(QStringLiteral("^Flushed (\\d+) events that occurred during OpenGL flying$"));
    for (const QString& text : log.lines())
        if (const QRegularExpressionMatch match = line.match(text); match.hasMatch())
            return match.captured(1).toUInt();
    return 0;
}

class FlushEvents : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb") || !typist)
            GTEST_SKIP() << "no X server";
        auto* layout = new QVBoxLayout(&window);
        field = new QLineEdit(&window);
        layout->addWidget(field);
        window.show();
    }
    // Another test's window may take the focus at any moment: take it back first.
    bool focusField()
    {
        window.activateWindow();
        field->setFocus();
        return QTest::qWaitForWindowActive(&window, 2000) && field->hasFocus();
    }

    tp::test::TemporaryHome home;
    UserDefaults prefs;
    Preferences preferences{prefs};
    QWidget window;
    QLineEdit* field = nullptr;
    tp::test::XTestInjector typist;
};

}  // namespace

TEST_F(FlushEvents, KeysTypedWhileNotRunningReachTheFocusedField)
{
    bool arrived = false;
    for (int attempt = 0; attempt < 3 && !arrived; ++attempt) {
        field->clear();
        ASSERT_TRUE(focusField());
        typist.type(typed);
        arrived = QTest::qWaitFor([&] { return typedLetters(field->text()) == QLatin1String(typed); }, 2000);
    }
    EXPECT_TRUE(arrived);
}

TEST_F(FlushEvents, KeysTypedDuringARunAreDroppedAndCounted)
{
    unsigned flushed = 0;
    for (int attempt = 0; attempt < 3 && flushed < 6; ++attempt) {
        ASSERT_TRUE(focusField());
        field->clear();
        preferences.setRunningStatus(true);
        typist.type(typed);  // the main thread handles no event meanwhile, as in a run
        LogCapture log;
        preferences.setRunningStatus(false);
        EXPECT_FALSE(preferences.getRunningStatus());
        EXPECT_EQ(field->text(), QString());
        flushed = flushedCount(log);
        QTest::qWait(200);  // nothing of the run arrives later either
        EXPECT_EQ(typedLetters(field->text()), QString());
    }
    // Three keys pressed and released: at least six events were dropped.
    EXPECT_GE(flushed, 6u);
}

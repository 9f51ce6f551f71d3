// A whole session on Xvfb as the designer starts one, with the creators registered as at start-up:
// an experiment of two plates, one among the visual stimuli and one among the miscellaneous ones,
// each presented twice, paced by a fixed 60 Hz refresh; the subject presses Escape through XTest to
// start and to leave the end message. The events report written into the session folder and the
// entries handed to the analysis side hold the figure each presentation drew.

#include <gtest/gtest.h>

#include "runner/startup/RunnerStartUp.h"
#include "stimuli/startup/StimuliStartUp.h"

#include <QFile>
#include <QRegularExpression>

#include "support/runs/KeyboardSession.h"
#include "support/runs/SessionSubject.h"

namespace tp {
namespace {

using Node = std::shared_ptr<SimpleTreeNode>;

Node plateNode(const char* category, const char* subKindKey, const QString& name, const char* target)
{
    const Dictionary white{{"Name", "RGB"}, {"Val1", "1"}, {"Val2", "1"}, {"Val3", "1"}};
    return test::treeNode(category, name,
                          {{subKindKey, "Ishihara"},
                           {"Duration", "0.2"},
                           {"PositionXR", "0"},
                           {"PositionYTheta", "0"},
                           {"PositionCoordinates", "Cartesian"},
                           {"ContrastLuminanceType", "Light Luminance"},
                           {"LightLuminance", "70"},
                           {"DarkLuminance", "40"},
                           {"LightLuminanceColorSpace", white},
                           {"DarkLuminanceColorSpace", white},
                           {"GroundSize", "6"},
                           {"TargetSize", "4"},
                           {"GroundVar", "10"},
                           {"TargetVar", "10"},
                           {"Target", target},
                           {"Background", "Square"}});
}

using PlateSession = test::KeyboardSession;

TEST_F(PlateSession, PlatesRunFromTheStartKeyToTheEventsReportWithTheirFigures)
{
    {
        test::ScopedEventCreators restoreCreators;
        startUpRunner();
        startUpStimuli();

        test::SessionRun session;
        ASSERT_TRUE(session.folder.isValid());
        const Node node = session.experiment(keyboard, "Plates", "Two plates");
        int at = 0;
        for (int round = 0; round < 2; ++round) {
            node->insertChild(plateNode("Visual Stimulus", "VisualName", "Digits", "Single Digit"), at++);
            node->insertChild(plateNode("Misc Stimulus", "MiscName", "Letters", "Sloan"), at++);
        }
        const int status = session.present(node, "Letters", 2);
        EXPECT_EQ(status, 0) << session.document.toPlainText().toStdString();
        EXPECT_TRUE(session.document.toPlainText().endsWith("Experiment ended with 0 Warnings, 0 Errors\n"));
        const test::RecordingResultsView& view = session.view;

        // Each presentation reported the figure it drew: a digit, then a Sloan letter.
        ASSERT_EQ(view.reported.count(), 4);
        const QRegularExpression figures[2] = {QRegularExpression("^[0-9]$"), QRegularExpression("^[CDHKNORSVZ]$")};
        QStringList drawn;
        for (int i = 0; i < view.reported.count(); ++i) {
            const Dictionary entry = view.reported.at(i).toDictionary();
            EXPECT_EQ(entry.stringValue("Kind"), i % 2 ? "Misc Stimulus" : "Visual Stimulus");
            const QString figure = entry.stringValue("Selection");
            EXPECT_TRUE(figures[i % 2].match(figure).hasMatch()) << figure.toStdString();
            drawn << figure;
        }

        QFile report(session.file("Ann_3.rtspx"));
        ASSERT_TRUE(report.open(QIODevice::ReadOnly));
        const QString records = QString::fromUtf8(report.readAll());
        qsizetype from = 0;
        for (const QString& figure : drawn) {
            const qsizetype found = records.indexOf(QStringLiteral("Selection = %1;").arg(figure), from);
            ASSERT_GE(found, from) << figure.toStdString();
            from = found + 1;
        }
    }
}

}  // namespace
}  // namespace tp

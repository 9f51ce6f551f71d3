// A whole session on Xvfb, as the designer starts one: an experiment tree with a windowed display, the
// X server's keyboard and a "Session" in a temporary folder, holding a text event and a staircase of
// three trials over a forced-choice procedure that presents a text event and a sequential list of the
// pictures of a folder. The runner's own creators are registered as at start-up; the method and
// procedure are stand-ins until their subsystem lands. The texts and pictures are shown through the
// real frame loop, paced by a fixed 60 Hz refresh; the subject presses Escape through XTest to start
// and to leave the end message. The call's status, the events report, the session data file, the
// header handed to the analysis side and the run log are read back.

#include <gtest/gtest.h>

#include "runner/startup/RunnerStartUp.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include "support/runs/KeyboardSession.h"
#include "support/runs/SessionSubject.h"

namespace tp {
namespace {

using test::coreKeyboardName;
using test::StandInMethod;
using test::StandInProcedure;
using test::standInCreator;
using test::textNode;
using test::treeNode;
using Node = std::shared_ptr<SimpleTreeNode>;

using SessionEndToEnd = test::KeyboardSession;

TEST_F(SessionEndToEnd, ATextAndAStaircaseRunFromTheStartKeyToTheirFiles)
{
    {
        test::ScopedEventCreators restoreCreators;
        startUpRunner();
        eventCreators().add("Procedure", "nAFC", standInCreator<StandInProcedure>(EventType::NAFC, nullptr));
        eventCreators().add("Method", "Staircase", standInCreator<StandInMethod>(EventType::Staircase, nullptr, 1, 3));

        test::SessionRun sessionRun;
        const Node node = sessionRun.experiment(keyboard, "E2E", "Texts and a staircase");
        // A folder of pictures, taken in name order whatever order they were written in.
        const QString folder = sessionRun.file("pictures");
        ASSERT_TRUE(QDir().mkpath(folder));
        QImage picture(8, 8, QImage::Format_RGB888);
        picture.fill(Qt::white);
        for (const char* name : {"b.png", "a.png", "c.png"})
            ASSERT_TRUE(picture.save(QDir(folder).filePath(QLatin1String(name))));
        const Node pictures = treeNode("Multimedia", "Pictures",
                                       {{"MultimediaName", "Image"},
                                        {"Duration", "0.1"},
                                        {"PresentationMode", "Sequential"},
                                        {"ImageList", Array{Dictionary{{"ImageType", "Folder"},
                                                                       {"ImageName", "pictures"},
                                                                       {"ImagePath", folder},
                                                                       {"PositionXR", "0"},
                                                                       {"PositionYTheta", "0"}}}}});
        const Node procedure = treeNode("Procedure", "Choice", {{"ProcedureName", "nAFC"}},
                                        {textNode("Target", "X"), pictures});
        const Node method =
            treeNode("Method", "Stairs", {{"MethodName", "Staircase"}, {"NameLevel", "Contrast"}}, {procedure});
        node->insertChild(textNode("Welcome", "Hello"), 0);
        node->insertChild(method, 1);

        const int status = sessionRun.present(node, "Pictures", 3);
        const QTextDocument& document = sessionRun.document;
        const test::RecordingResultsView& view = sessionRun.view;

        EXPECT_EQ(status, 0) << document.toPlainText().toStdString();
        EXPECT_TRUE(document.toPlainText().endsWith("Experiment ended with 0 Warnings, 0 Errors\n"));

        EXPECT_EQ(test::validity(pictures), 4) << "built from the runner's registered creator";

        // The events report, written at the end, holds the entries in tree order: the text, the
        // method's trials, then the procedure's, then the target's presentations, then the pictures'
        // with the picture each showed.
        QFile report(sessionRun.file("Ann_3.rtspx"));
        ASSERT_TRUE(report.open(QIODevice::ReadOnly));
        const QString records = QString::fromUtf8(report.readAll());
        qsizetype at = 0;
        for (const char* name : {"Name = Welcome;", "Name = Stairs;", "Name = Stairs;", "Name = Stairs;",
                                 "Name = Choice;", "Name = Choice;", "Name = Choice;", "Name = Target;",
                                 "Name = Target;", "Name = Target;", "Selection = a;", "Selection = b;",
                                 "Selection = c;"}) {
            const qsizetype found = records.indexOf(QLatin1String(name), at);
            ASSERT_GE(found, at) << name;
            at = found + 1;
        }
        // Each text took its quarter of a second and each picture its tenth, in whole frames of the
        // 60 Hz refresh.
        int texts = 0;
        int shown = 0;
        for (const Value& value : view.reported) {
            const Dictionary entry = value.toDictionary();
            if (entry.stringValue("Kind") != "Multimedia")
                continue;
            const bool picture = entry.stringValue("Name") == "Pictures";
            ++(picture ? shown : texts);
            EXPECT_NEAR(entry.doubleValue("Duration"), picture ? 6.0 / 60.0 : 0.25, 1e-6)
                << entry.stringValue("Name").toStdString();
        }
        EXPECT_EQ(texts, 4);
        EXPECT_EQ(shown, 3);

        const std::optional<Dictionary> session = sessionRun.sessionData();
        ASSERT_TRUE(session.has_value());
        EXPECT_EQ(session->value("Experiment"), arrayFromItems({node}).first());
        const Array results = session->arrayValue("Data");
        ASSERT_EQ(results.count(), 2);
        const Dictionary methodRecord = results.at(0).toDictionary();
        EXPECT_EQ(methodRecord.value("MethodName"), Value("Stairs"));
        EXPECT_EQ(methodRecord.value("Variables"), Value(Dictionary{{"[Level]", "1"}}));
        const Dictionary procedureRecord = results.at(1).toDictionary();
        EXPECT_EQ(procedureRecord.value("MethodName"), Value("Choice"));
        EXPECT_EQ(procedureRecord.dictionaryValue("Measurements").dictionaryValue("Trial Index").value("Data"),
                  Value(Array{1, 2, 3}));

        ASSERT_EQ(view.headers.size(), 1u);
        EXPECT_EQ(view.headers[0], (Dictionary{{"Subject", "Ann"},
                                               {"Group", "Controls"},
                                               {"Session", "3"},
                                               {"Date", test::sessionIn(sessionRun.folder.path()).value("Date")},
                                               {"ExpID", "E2E"},
                                               {"ExpTitle", "Texts and a staircase"},
                                               {"SessionPath", QDir::cleanPath(sessionRun.folder.path()) + "/Ann_3"}}));
        EXPECT_EQ(sessionRun.sessions.cleans, 0);
    }
}

}  // namespace
}  // namespace tp

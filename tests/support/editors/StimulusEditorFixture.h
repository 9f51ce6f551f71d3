#pragma once
// What the stimulus editors' tests share: a calibrated display of known geometry (the previews turn
// degrees into pixels on it), the recording designer, the log, a temporary folder, and helpers that
// act on a pane as the user does.

#include "model/files/Log.h"
#include "model/services/AppServices.h"
#include "model/values/PropertyList.h"
#include "support/editors/FixtureCalibration.h"
#include "support/editors/RecordingDesignerServices.h"
#include "widgets/controls/ValueStepper.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTest>

namespace tp::test {

// The user default "GLSL" on.
struct GLSLOn : AppServices {
    bool isGLSLEnabled() const override { return true; }
};

class StimulusEditorTest : public ::testing::Test {
protected:
    // Types the text into the field as the user does and ends the edit with Return.
    static void typeInto(QLineEdit* field, const QString& text)
    {
        field->selectAll();
        field->setFocus();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    static QImage shownPreview(const QLabel* view)
    {
        return view->pixmap().toImage().convertToFormat(QImage::Format_RGBA8888);
    }

    // A contrast stimulus of 100 % about the mid grey background.
    static Dictionary fullContrast(std::initializer_list<std::pair<QString, Value>> entries)
    {
        Dictionary event(entries);
        event.addEntries(Dictionary{{"ContrastLuminanceType", "Contrast"}, {"Contrast", "100"}, {"Duration", "1"}});
        return event;
    }

    FixtureCalibration calibration;
    LogCapture log;
    RecordingDesignerServices designer;
    QTemporaryDir folder;
};

// One screen, or two (the editor's own GLSL view is then the target).
inline int oneScreen()
{
    return 1;
}
inline int twoScreens()
{
    return 2;
}

}  // namespace tp::test

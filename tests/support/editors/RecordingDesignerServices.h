/*
 * Stands in for the designer in two ways. Methods that act append a line to calls, while plain
 * getters return a public field and leave no trace there. The setters for duration, progress and
 * the preview window also update their field, so a later getter or a test sees the new state.
 */
#pragma once
// The designer's services as the editors' tests answer them: every call is recorded in order (its
// name and arguments as one text), and the answers are fields the test sets.

#include "editors/base/DesignerServices.h"

#include <QStringList>

#include <map>

namespace tp::test {

class RecordingDesignerServices : public DesignerServices {
public:
    // "name(argument, ...)" per call, in order.
    QStringList calls;

    QString backgroundColor = QStringLiteral("0.500000;0.500000;0.500000;1.000000");
    int chromaticMode = 0;
    QString eventDuration;
    bool locked = false;
    QStringList variables;
    QStringList systemVariables{"TIME", "DURATION", "SELECTION", "TRIAL", "NFC", "NFCINDEX", "NYQ", "FRATE",
                                "WFOV", "HFOV", "XFIXPOS", "YFIXPOS", "XMOUSEPIX", "YMOUSEPIX", "XMOUSEDEG",
                                "YMOUSEDEG"};
    // These pointers are not owned and stay null until a test sets them; whatever they point to
    // must outlive its use by the editor under test.
    MathEditorPanel* mathEditor = nullptr;
    CalibrationController* calibrationController = nullptr;
    GLSLView* glslView = nullptr;
    bool glslWindowShown = false;
    bool progressShown = false;
    // The values the edited experiment starts its variables with, by name.
    std::map<QString, VariableStart> starts;

    // A null codec or file name and an absent quality are written as "none", so size 200, scaling
    // 1 and rate 60 with nothing else give "runEventPreview(200, 1, 60, none, none, none)". An
    // empty but non-null string is written as empty text instead.
    void runEventPreview(int size, float scaling, float frameRate, const QString& codec,
                         std::optional<long> quality, const QString& fileName) override
    {
        calls << QStringLiteral("runEventPreview(%1, %2, %3, %4, %5, %6)")
                     .arg(size)
                     .arg(scaling)
                     .arg(frameRate)
                     .arg(codec.isNull() ? QStringLiteral("none") : codec)
                     .arg(quality ? QString::number(*quality) : QStringLiteral("none"))
                     .arg(fileName.isNull() ? QStringLiteral("none") : fileName);
    }
    QString getCurrentBackgroundColor() const override { return backgroundColor; }
    int getChromaticMode() const override { return chromaticMode; }
    void setEventDuration(const QString& duration) override
    {
        calls << QStringLiteral("setEventDuration(%1)").arg(duration);
        eventDuration = duration;
    }
    QString getEventDuration() const override { return eventDuration; }
    bool arePropertiesLocked() const override { return locked; }
    QStringList getTheVariablesList() const override { return variables; }
    QStringList getSystemVariablesList() const override { return systemVariables; }
    // Looks only in starts: a name listed in variables but not entered there has no start value.
    // Using find keeps the lookup from inserting an entry.
    std::optional<VariableStart> startOfVariable(const QString& name) const override
    {
        const auto found = starts.find(name);
        return found == starts.end() ? std::nullopt : std::optional<VariableStart>(found->second);
    }
    MathEditorPanel* getMathEditor() override { return mathEditor; }
    // Records the bare name, so calls cannot tell which sender or view was involved.
    void toggleAttachedProperties(QWidget* sender, QWidget* view) override
    {
        (void)sender;
        (void)view;
        calls << QStringLiteral("toggleAttachedProperties");
    }
    CalibrationController* getCalibrationController() override { return calibrationController; }
    void LogError(const QString& text) override { calls << QStringLiteral("LogError(%1)").arg(text); }
    // The flag is written as YES or NO, for example "setProgressShown(YES)", and tests must
    // compare against that spelling.
    void setProgressShown(bool shown) override
    {
        calls << QStringLiteral("setProgressShown(%1)").arg(shown ? "YES" : "NO");
        progressShown = shown;
    }
    GLSLView* glslWindowedView() override { return glslView; }
    // Takes ownership of the shader and lets it go when the call ends; only whether one was passed
    // is kept. Hiding without a shader gives "showGLSLPreviewWindow(NO, none)". The view returned
    // by glslWindowedView is not touched.
    void showGLSLPreviewWindow(bool show, std::unique_ptr<Shader> shader) override
    {
        calls << QStringLiteral("showGLSLPreviewWindow(%1, %2)")
                     .arg(show ? "YES" : "NO", shader ? "shader" : "none");
        glslWindowShown = show;
    }
    bool isGLSLPreviewWindowShown() const override { return glslWindowShown; }
};

}  // namespace tp::test

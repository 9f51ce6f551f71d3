#pragma once
// The editor of expression stimuli ("Custom" visual stimuli): the image is computed per pixel from a
// program of the expression language over the pixel's coordinates and a table of named parameters.
// The program is checked and coloured as it is typed; the preview can show the image or the
// magnitude or phase of its spectrum.

#include "editors/stimuli/preview/ExpressionParameters_p.h"
#include "editors/stimuli/ShaderStimulus.h"
#include "model/services/ConnectionScope.h"

#include <QSet>

class QHBoxLayout;
class QPlainTextEdit;
class QTableView;

namespace tp {

class ExpressionHighlighter;

class CustomStimulus : public ShaderStimulus {
    Q_OBJECT

public:
    static constexpr const char* kDefaultExpression = "z = f(x,y,r,theta)";
    // The image-file types the chooser offers.
    static const QStringList& imageFileTypes();

    explicit CustomStimulus(DesignerServices& designer, ScreenCount screenCount = screensOfTheDisplay,
                            QWidget* parent = nullptr);
    ~CustomStimulus() override;

    void setDefaultGUI(bool all) override;
    void setDefault(Dictionary& event) override;
    void setProperties(Dictionary& event) override;
    void getProperties(Dictionary& event) override;
    // Commits typed text and redraws the preview.
    void updateStimulusParameter(QObject* sender) override;
    void createStimulusPreview(int size, const QString& fileName) override;
    // Each frame's parameters are converted by CreateMovieParamsList; a frame whose evaluation
    // fails is left out and logged in the designer's log.
    bool createMoviePreview(int size, float frameRate, const QString& codec, std::optional<long> quality,
                            const QString& fileName) override;
    void updateGLSLPreview(float size, float scaling, bool fullScreen) override;
    // The pane has no slider that follows a drag.
    void enableContinuousPreview(bool continuous) override;
    QStringList modulationTypes() const override;

    // A new empty parameter list; the designer sends it before setDefault.
    void resetParamList();
    void addParam();
    void removeParam();
    // Asks for an image file for the row's parameter (pictures folder).
    void selectImageFileAtRow(int row);
    void openPanelDidEnd(int returnCode, const QString& path, int row);
    // Checks the program as typed (the text view, or null for it): white and a new preview when it
    // passes, red and the last preview kept when it does not; then colours it again.
    void textDidChange(QObject* sender);
    // Colours the program, except while the GLSL preview runs (the text is then GLSL code).
    void textStorageDidProcessEditing() override;

    // ---- State and controls, for the tests ----
    ExpressionParameters& parameters() { return params; }
    QPlainTextEdit* expressionTextView() const { return textView; }
    QTableView* paramsTableView() const { return table; }
    QLabel* expressionErrorLabel() const { return errorLabel; }
    bool isExpressionMarkedWrong() const { return markedWrong; }

protected:
    void prepareForEvent() override { resetParamList(); }

private:
    void buildControls();
    void buildExpressionView();
    void buildErrorLabel();
    void buildParameterTable();
    QHBoxLayout* buildParameterButtons();
    void setExpressionBackground(bool wrong);
    // The preview mode of the selected kind: -1 the image, 0 magnitude, 1 phase.
    long previewSpectrumMode() const;

    ExpressionParameters params;
    QSet<QString> keywords;
    QPlainTextEdit* textView;
    QTableView* table;
    QLabel* errorLabel;
    ExpressionHighlighter* highlighter;
    bool markedWrong = false;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp

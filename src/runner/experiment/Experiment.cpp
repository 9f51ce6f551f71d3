#include "runner/experiment/Experiment.h"

#include "model/files/Log.h"
#include "model/tree/SimpleTreeNode.h"
#include "presentation/input/InputOutput.h"
#include "presentation/clock/FrameClock.h"
#include "presentation/media/SoundPlayer.h"
#include "presentation/window/GLWindow.h"
#include "runner/experiment/ExperimentControlSettings.h"
#include "runner/experiment/ExperimentDevices.h"
#include "runner/experiment/ExperimentDisplay.h"
#include "runner/experiment/ExperimentLog.h"
#include "runner/experiment/ExperimentReport.h"
#include "runner/experiment/ExperimentTrialLoop.h"
#include "runner/experiment/ExperimentTriggers.h"
#include "runner/experiment/ExperimentWaits.h"
#include "runner/experiment/LogoAnimation.h"
#include "runner/experiment/RunVariables.h"
#include "runner/trial/stimulusTrial.h"

#include <QTimer>
#include <QWindow>

#include <cstdlib>
#include <ctime>

namespace tp {

Experiment::Experiment()
    : runLog(std::make_unique<ExperimentLog>()),
      eventsReport(std::make_unique<ExperimentReport>(*runLog)),
      variables(std::make_unique<RunVariables>(*runLog, state)),
      display(std::make_unique<ExperimentDisplay>(*runLog, state)),
      logo(std::make_unique<LogoAnimation>(*display)),
      devices(std::make_unique<ExperimentDevices>(*runLog, *display)),
      waits(std::make_unique<ExperimentWaits>(*runLog, state, *display, *logo)),
      triggers(std::make_unique<ExperimentTriggers>(*variables, *runLog)),
      controls(std::make_unique<ExperimentControlSettings>(*runLog, *display, *variables)),
      trialLoop(std::make_unique<ExperimentTrialLoop>(state, *runLog, *variables, controls->nextTrial(), *waits,
                                                      *display))
{
}

Experiment::~Experiment()
{
    appLog(QStringLiteral("dealloc Experiment"));
    cleanUp();
}

void Experiment::cleanUp()
{
    runLog->forgetLastMessages();
    trialLoop->setDefaultTrial(nullptr);
    waits->release();
    variables->clearTags();
    variables->clearDependentVariables();
    controls->release();
    resultsList = Array();
    grabbedImages.clear();
    devices->forgetOpenedDevices();
    display->release();
}

Dictionary Experiment::experimentProperties(const ExperimentNode& node)
{
    const SimpleNodeData* data = node ? simpleNodeData(node) : nullptr;
    return data ? data->properties() : Dictionary();
}

int Experiment::initExperiment(const ExperimentNode& node, bool withFullScreen)
{
    srandom(unsigned(std::time(nullptr)));
    InitStartTime();
    variables->clearTags();
    if (!state.preview)
        LogTitle(QStringLiteral("SETUP SUMMARY"));
    const Dictionary properties = experimentProperties(node);
    const Value session = properties.value(QStringLiteral("Session"));
    initEventsReport(session);

    if (const int code = initDisplay(node, withFullScreen))
        return failSetUp(node, withFullScreen, code);

    setTrialWith(Value(0));
    setnFCIndexWith(Value(0));
    setVariableWithFloatValue(QStringLiteral("[NYQ]"), getDisplayNyquist());
    setVariableWithFloatValue(QStringLiteral("[FRATE]"), float(getDisplayFrameRate()));
    setVariableWithFloatValue(QStringLiteral("[WFOV]"), getFOVWidthDeg());
    setVariableWithFloatValue(QStringLiteral("[HFOV]"), getFOVHeightDeg());

    appLog(QStringLiteral(" "));
    appLog(QStringLiteral("INITIALIZE I/O DEVICES"));
    appLog(QStringLiteral(" "));
    if (withFullScreen)
        ShowMessage("Checking I/O Devices...");
    if (const int code = devices->openExperimentDevices(properties.arrayValue(QStringLiteral("Devices"))))
        return failSetUp(node, withFullScreen, code);
    if (const int code = waits->attachEscapeKeyboards())
        return failSetUp(node, withFullScreen, code);

    if (const int code = setControlSettings(node)) {
        LogError(QStringLiteral(
            "The Control Settings of the experiment have not been correctly set up: Select the Experiment and press "
            "Apple-I!"));
        return failSetUp(node, withFullScreen, code);
    }
    trialLoop->setDefaultTrial(setDefaultTrial(node));
    addSessionVariables(properties.value(QStringLiteral("Parameters")));
    if (session.isDictionary())
        addSessionVariables(session.toDictionary()
                                .dictionaryValue(QStringLiteral("Subject"))
                                .value(QStringLiteral("Parameters")));
    resultsList = Array();
    variables->clearDependentVariables();
    return 0;
}

int Experiment::failSetUp(const ExperimentNode& node, bool fullScreen, int code)
{
    closeIODevices(node);
    restoreDisplay(fullScreen);
    closeLiveEventsReport();
    return code;
}

void Experiment::forgetWindowDevices()
{
    waits->forgetWindowDevices();
    controls->forgetWindowDevices();
    trialLoop->forgetWindow();
}


void Experiment::setLogView(QTextDocument* document) { runLog->setLogView(document); }
QTextDocument* Experiment::getLogView() const { return runLog->getLogView(); }

void Experiment::LogClean(const QString& experimentName) { runLog->LogClean(experimentName); }
void Experiment::LogTitle(const QString& message) { runLog->LogTitle(message); }
void Experiment::LogMsg(const QString& message) { runLog->LogMsg(message); }
void Experiment::LogError(const QString& message) { runLog->LogError(message); }
void Experiment::LogWarning(const QString& message) { runLog->LogWarning(message); }
void Experiment::LogFinish(MonotonicTime start) { runLog->LogFinish(start, grabbedImages.size()); }
void Experiment::appendTextToLog(const QString& text, const QColor& color, bool isBold)
{
    runLog->appendTextToLog(text, color, isBold);
}
bool Experiment::IsError() const { return runLog->IsError(); }
bool Experiment::IsWarning() const { return runLog->IsWarning(); }
int Experiment::errorCount() const { return runLog->errorCount(); }
int Experiment::warningCount() const { return runLog->warningCount(); }


void Experiment::initEventsReport(const Value& session) { eventsReport->initEventsReport(session); }
int Experiment::whenToCreateEventsReport() const { return eventsReport->whenToCreateEventsReport(); }
QIODevice* Experiment::getEventReportFile() const { return eventsReport->getEventReportFile(); }
void Experiment::LogReport(const Dictionary& entry) { eventsReport->LogReport(entry); }
Array Experiment::createReport(const EventList& events, bool saveToFile)
{
    return eventsReport->createReport(events, saveToFile);
}
void Experiment::closeLiveEventsReport() { eventsReport->closeLiveEventsReport(); }
Array Experiment::closeEventsReport(const EventList* events) { return eventsReport->closeEventsReport(events); }


std::optional<Dictionary> Experiment::getVariableFormat(const Value& text)
{
    return variables->getVariableFormat(text);
}
int Experiment::whatVariableTag(const QString& text) { return variables->whatVariableTag(text); }
QString Experiment::addDependentVariable(const QString& name, const QString& forDeclaringEvent)
{
    return variables->addDependentVariable(name, forDeclaringEvent);
}
void Experiment::removeDependentVariable(const QString& key) { variables->removeDependentVariable(key); }
bool Experiment::isUninitializedDependentVariable(const QString& key) const
{
    return variables->isUninitializedDependentVariable(key);
}
void Experiment::addVariableTag(const QString&, int) {}
void Experiment::setTrialWith(const Value& number) { variables->setTrialWith(number); }
Value Experiment::getTrial() const { return variables->getTrial(); }
void Experiment::setnFCWith(const Value& number) { variables->setnFCWith(number); }
Value Experiment::getnFC() const { return variables->getnFC(); }
void Experiment::setnFCIndexWith(const Value& object) { variables->setnFCIndexWith(object); }
void Experiment::setSelectionWith(const Value& object) { variables->setSelectionWith(object); }
Value Experiment::getSelection() const { return variables->getSelection(); }
Value Experiment::getTag(const QString& key) const { return variables->getTag(key); }
float Experiment::getCopyVariable(const QString& name) { return variables->getCopyVariable(name); }
float Experiment::getFloatVariable(const QString& name) { return variables->getFloatVariable(name); }
QString Experiment::getStringVariable(const QString& key) const { return variables->getStringVariable(key); }
void Experiment::setVariableWithFloatValue(const QString& name, float value)
{
    variables->setVariableWithFloatValue(name, value);
}
void Experiment::setVariableWithStringValue(const QString& name, const QString& text)
{
    variables->setVariableWithStringValue(name, text);
}
void Experiment::addSessionVariables(const Value& entries) { variables->addSessionVariables(entries); }
bool Experiment::addVariable(const QString& name, const QString& withValue)
{
    return variables->addVariable(name, withValue);
}
float Experiment::fixationDuration() const { return variables->fixationDuration(); }
float Experiment::fixationProbability() const { return variables->fixationProbability(); }
Dictionary Experiment::tagsList() const { return variables->tagsList(); }
Dictionary Experiment::dependentVariablesList() const { return variables->dependentVariablesList(); }


void Experiment::attachCalibrationController(CalibrationSource* controller)
{
    display->attachCalibrationController(controller);
}
CalibrationSource* Experiment::getCalibrationController() const { return display->getCalibrationController(); }
GLWindow* Experiment::getGLWindow() const { return display->getGLWindow(); }
int Experiment::getDisplayIndex() const { return display->getDisplayIndex(); }
double Experiment::getFrameDuration() const { return display->getFrameDuration(); }
int Experiment::getDisplayWidth() const { return display->getDisplayWidth(); }
int Experiment::getDisplayHeight() const { return display->getDisplayHeight(); }
long Experiment::getRenderingMode() const { return display->getRenderingMode(); }
long Experiment::getChromaticMode() const { return display->getChromaticMode(); }
void Experiment::getBackColor(float* rgba) const { display->getBackColor(rgba); }
QPointF Experiment::windowOrigin() const { return display->windowOrigin(); }
int Experiment::setDisplaySettings(const ExperimentNode& node)
{
    return display->setDisplaySettings(experimentProperties(node));
}
int Experiment::openWindow(bool fullScreen) { return display->openWindow(fullScreen, openglImages() != nullptr); }
int Experiment::initDisplay(const ExperimentNode& node, bool withFullScreen)
{
    return display->initDisplay(experimentProperties(node), withFullScreen, openglImages() != nullptr);
}
void Experiment::restoreDisplay(bool fullScreen)
{
    forgetWindowDevices();
    display->restoreDisplay(fullScreen);
}
void Experiment::blankMainDisplay(const std::optional<RGBAColor>& colour) { display->blankMainDisplay(colour); }
void Experiment::initGL() { display->initGL(); }
void Experiment::initDefaultGL() { display->initDefaultGL(); }
void Experiment::setupLogoAnimationRenderTimer() { logo->start(); }
void Experiment::updateLogoAnimation() { logo->update(); }
void Experiment::stopLogoAnimationRenderTimer() { logo->stop(); }
bool Experiment::isLogoAnimationRunning() const { return logo->isRunning(); }
void Experiment::setWindowFrameClock(FrameClock* clock) { display->setWindowFrameClock(clock); }
float Experiment::getDisplayWidthMM() const { return display->getDisplayWidthMM(); }
float Experiment::getDisplayHeightMM() const { return display->getDisplayHeightMM(); }
float Experiment::getViewingDistance() const { return display->getViewingDistance(); }
float Experiment::getFOVWidthDeg() const { return display->getFOVWidthDeg(); }
float Experiment::getFOVHeightDeg() const { return display->getFOVHeightDeg(); }
float Experiment::getDisplayNyquist() const { return display->getDisplayNyquist(); }
int Experiment::getDisplayFrameRate() const { return display->getDisplayFrameRate(); }
int Experiment::getDisplayBitsPerPixel() const { return display->getDisplayBitsPerPixel(); }
bool Experiment::isCursorShown() const { return display->isCursorShown(); }
QWindow* Experiment::getMainScreenWindow() const { return display->getMainScreenWindow(); }
int Experiment::setGammaSettings(const ExperimentNode& node)
{
    return display->setGammaSettings(experimentProperties(node));
}
void Experiment::ShowMessage(const char* message) { display->ShowMessage(message); }


QStringList Experiment::getIODevicesList() const { return devices->getIODevicesList(); }
void Experiment::closeIODevices(const ExperimentNode& node) { devices->closeIODevices(experimentProperties(node)); }
std::unique_ptr<stimulusTrial> Experiment::setDefaultTrial(const ExperimentNode& node)
{
    return devices->makeDefaultTrial(experimentProperties(node));
}

InputOutput* Experiment::GetKeyboardHID() { return waits->GetKeyboardHID(); }
bool Experiment::InitWithMessage(const char* message) { return waits->InitWithMessage(message); }
bool Experiment::CloseWithMessage(const char* message) { return waits->CloseWithMessage(message); }
bool Experiment::WaitEscape(float timeout) { return waits->WaitEscape(timeout); }
void Experiment::WaitEscape() { waits->WaitEscape(); }
void Experiment::WaitEscapeRelease() { waits->WaitEscapeRelease(); }
bool Experiment::checkEscape() { return waits->checkEscape(); }
void Experiment::WaitSpecial() { waits->WaitSpecial(); }
double Experiment::WaitUntilEvent(InputOutput* device) { return waits->WaitUntilEvent(device); }
void Experiment::WaitDuration(float seconds) { waits->WaitDuration(seconds); }
void Experiment::DisplayPatch(int size, const float* backColor, const float* foreColor)
{
    waits->DisplayPatch(size, backColor, foreColor);
}


std::optional<Dictionary> Experiment::getEvaluatedTriggerInfo(const std::optional<Dictionary>& settings,
                                                              TrialContext* trial, float duration,
                                                              EventContext* event)
{
    return triggers->getEvaluatedTriggerInfo(settings, *this, trial, duration, event);
}
Value Experiment::evaluateVariableFormat(const QString& text, TrialContext* trial, float duration,
                                         EventContext* event)
{
    return triggers->evaluateVariableFormat(text, trial, duration, event);
}


int Experiment::setControlSettings(const ExperimentNode& node)
{
    return controls->setControlSettings(experimentProperties(node));
}
char Experiment::CheckFixationMark(const QString& text) { return controls->CheckFixationMark(text); }
std::optional<QByteArray> Experiment::CheckMultipleFixationMarks(const QString& text)
{
    return controls->CheckMultipleFixationMarks(text);
}
void Experiment::recordMousePosition(InputOutput* device) { controls->recordMousePosition(device); }
void Experiment::initSound(const Dictionary& properties) { controls->initSound(properties); }
void Experiment::playSound(const QString& key) { controls->playSound(key); }
const SoundPlayer* Experiment::getSound(const QString& key) const { return controls->getSound(key); }
long Experiment::getNextTrialMode() const { return controls->nextTrial().mode; }
InputOutput* Experiment::getNextTrialHID() const { return controls->nextTrial().device; }
const QString& Experiment::getNextTrialInput() const { return controls->nextTrial().input; }
const WaitGenericInputEvent& Experiment::getNextTrialInputEvent() const { return controls->nextTrial().event; }


stimulusTrial* Experiment::getDefaultTrial() const { return trialLoop->getDefaultTrial(); }
Array Experiment::Run(const EventList& events) { return trialLoop->Run(events, std::nullopt, std::nullopt); }
Array Experiment::Run(const EventList& events, const std::optional<Dictionary>& withData,
                      const std::optional<Dictionary>& withInfo)
{
    return trialLoop->Run(events, withData, withInfo);
}
void Experiment::WaitNextTrial() { trialLoop->WaitNextTrial(); }

}  // namespace tp

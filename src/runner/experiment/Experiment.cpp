#include "runner/experiment/Experiment.h"

#include "model/files/Log.h"
#include "presentation/input/InputOutput.h"
#include "presentation/loop/FrameClock.h"
#include "presentation/media/SoundPlayer.h"
#include "presentation/window/GLWindow.h"
#include "runner/experiment/ExperimentLog.h"
#include "runner/experiment/ExperimentReport.h"
#include "runner/experiment/RunVariables.h"
#include "runner/trial/stimulusTrial.h"

#include <QTimer>
#include <QWindow>

namespace tp {

Experiment::Experiment()
    : runLog(std::make_unique<ExperimentLog>()),
      eventsReport(std::make_unique<ExperimentReport>(*runLog)),
      variables(std::make_unique<RunVariables>(*runLog, state))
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
    defaultTrial.reset();
    escapeHID = nullptr;
    escapeKeyboard.reset();
    NextTrialHID = nullptr;
    variables->clearTags();
    variables->clearDependentVariables();
    soundsList.clear();
    resultsList = Array();
    grabbedImages.clear();
    IODevicesList.clear();
    mainScreenWindow.reset();
    if (windowFrameClock && currentFrameClock() == windowFrameClock)
        setCurrentFrameClock(nullptr);
    window.reset();
}

double Experiment::getFrameDuration() const
{
    return window ? double(window->getFrameDuration()) : 0.0;
}

void Experiment::getBackColor(float* rgba) const
{
    rgba[0] = R;
    rgba[1] = G;
    rgba[2] = B;
    rgba[3] = A;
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


std::optional<Dictionary> Experiment::getVariableFormat(const Value& text) { return variables->getVariableFormat(text); }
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

}  // namespace tp

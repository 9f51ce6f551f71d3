#include "runner/experiment/Experiment.h"

#include "model/files/Log.h"
#include "presentation/input/InputOutput.h"
#include "presentation/loop/FrameClock.h"
#include "presentation/media/SoundPlayer.h"
#include "presentation/window/GLWindow.h"
#include "runner/trial/stimulusTrial.h"

#include <QFileDevice>
#include <QTimer>
#include <QWindow>

namespace tp {

Experiment::Experiment() = default;

Experiment::~Experiment()
{
    appLog(QStringLiteral("dealloc Experiment"));
    cleanUp();
}

void Experiment::cleanUp()
{
    lasterrormsg.clear();
    lastwarningmsg.clear();
    defaultTrial.reset();
    escapeHID = nullptr;
    escapeKeyboard.reset();
    NextTrialHID = nullptr;
    tags = Dictionary();
    dependentVariables = Dictionary();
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

}  // namespace tp

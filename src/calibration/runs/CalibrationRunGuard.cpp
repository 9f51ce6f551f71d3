/*
 * Snapshots the display state around a calibration run and undoes it in the destructor. The
 * constructor copies the texture gamma pairs, backUpTransfer reads the window's formula into kept,
 * and transferKept tells the restoring side whether kept holds anything. Each step asks the run
 * for its window again and skips the display work when there is none.
 */
#include "calibration/runs/CalibrationRunGuard_p.h"

#include "calibration/runs/CalibrationExperiment.h"
#include "model/files/Log.h"
#include "presentation/textures/HighPrecisionEncodings.h"
#include "presentation/window/GLWindow.h"

namespace tp {
namespace {

constexpr const char* kGunLines[3] = {"Red: %f, %f, %f", "Green: %f, %f, %f", "Blue: %f, %f, %f"};

void logFormula(const char* heading, const float formula[3][3])
{
    appLog(QString::fromLatin1(heading));
    for (int gun = 0; gun < 3; ++gun)
        appLog(QString::asprintf(kGunLines[gun], double(formula[gun][0]), double(formula[gun][1]),
                                 double(formula[gun][2])));
}

}  // namespace

CalibrationRunGuard::CalibrationRunGuard(CalibrationExperiment& run, bool fullScreen)
    : run(run), fullScreen(fullScreen), textureGamma(textureGammaValues())
{
}

CalibrationRunGuard::~CalibrationRunGuard()
{
    // The order matters: the formula and the gamma pairs are written through the window, which the
    // closing call takes away.
    if (transferKept)
        restoreTransfer();
    if (GLWindow* window = run.getGLWindow()) {
        // Regroups two parallel arrays into one pair per gun: pairs[0] becomes {gamma[0],
        // gain[0]}.
        double pairs[3][2];
        for (int gun = 0; gun < 3; ++gun) {
            pairs[gun][0] = double(textureGamma.gamma[gun]);
            pairs[gun][1] = double(textureGamma.gain[gun]);
        }
        window->setDisplayTransfer(pairs[0], pairs[1], pairs[2], 0);
    }
    run.closeCalibrationSetup(fullScreen);
}

void CalibrationRunGuard::backUpTransfer(const char* heading)
{
    GLWindow* window = run.getGLWindow();
    // On failure transferKept stays as it was, so a first failed backup leaves nothing to restore.
    if (!window || !window->getTransferByFormulaForRed(kept[0], kept[1], kept[2]))
        return;
    transferKept = true;
    logFormula(heading, kept);
}

void CalibrationRunGuard::logTransfer(const char* heading)
{
    float current[3][3] = {};
    if (GLWindow* window = run.getGLWindow(); window && window->getTransferByFormulaForRed(current[0], current[1], current[2]))
        logFormula(heading, current);
}

void CalibrationRunGuard::restoreTransfer()
{
    if (!transferKept)
        return;
    // Cleared first, so the destructor does not write the formula again after an explicit restore.
    transferKept = false;
    if (GLWindow* window = run.getGLWindow())
        window->setTransferByFormulaForRed(kept[0], kept[1], kept[2]);
}

}  // namespace tp

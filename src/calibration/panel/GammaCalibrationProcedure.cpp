/*
 * Carries out gamma measurements and correction checks and files their results in the current
 * calibration's gamma record. An action is split into one or more runs, each told whether to wait
 * for Escape at its start and at its end. The gun title gives a run its set key and run mode, the
 * port performs it, and the result must pass a precision test before its readings are stored and
 * the page is refreshed. A check builds its transfer from what earlier measurements filed in that
 * record, so those have to come first.
 */
#include "calibration/panel/GammaCalibrationProcedure_p.h"

#include "calibration/manager/CalibrationController.h"
#include "calibration/panel/GammaPageModel.h"
#include "calibration/records/CalibrationPages.h"
#include "calibration/records/CalibrationRecord.h"
#include "calibration/records/GammaRecord.h"
#include "calibration/runs/GammaRunReadings.h"
#include "model/files/Log.h"

#include <QDateTime>

#include <cmath>

namespace tp {

namespace {

// These texts are compared with the action the pop-up hands over, so they must stay equal to the
// item titles built in GammaCalibrationTab. The first two also serve as the kind of a run, which
// decides the transfer and where the readings are filed.
constexpr const char* kMeasurement = "Gamma Measurement";
constexpr const char* kChecking = "Correction Checking";
constexpr const char* kBothForCurrentGun = "Both for current gun";
constexpr const char* kBothForAllGuns = "Both for all guns";

// The measurement types of the single-step form, and the devices it knows ready.
constexpr const char* kSingleStepTypes[] = {"Readings", "Eye-One", "Spyder 2", "Spyder 3", "Gamma"};
constexpr const char* kSingleStepDevices[] = {"Eye-One Display", "Eye-One Pro", "Spyder 2", "Spyder 3"};

// "Gamma" is absent on purpose of the lookup: performGammaCalibration refuses it, and only the
// single-step form handles a typed gamma.
constexpr const char* kRunningTypes[] = {"Readings",  "Eye-One",  "i1 Display 2", "i1 Pro",
                                         "Spyder 2", "Spyder 3", "Spyder 4",     "ColorCal 2"};

// The guns of the all-guns chain in order. A gun's measurement is made when the gun takes part and
// the last run succeeded (the first gun's needs no run before it, and waits for Escape at its
// start); its check when the measurement succeeded.
struct ChainStep {
    GammaGun gun;
    bool first;
};
constexpr ChainStep kChain[] = {{GammaGun::Red, true}, {GammaGun::Green, false}, {GammaGun::Blue, false},
                                {GammaGun::White, false}};

// These two modes are exempt from both reading-count limits, and their checks take the corrections
// of red, green and blue rather than one of their own.
bool isBitStealing(int runMode)
{
    return runMode == GammaRunMode::MonoBitStealing108 || runMode == GammaRunMode::MonoBitStealing96;
}

// The array is taken by reference so that its length N is deduced; the comparison is exact and
// case-sensitive.
template <size_t N> bool listed(const char* const (&names)[N], const QString& name)
{
    for (const char* listedName : names)
        if (name == QLatin1String(listedName))
            return true;
    return false;
}

// False for "Readings", which needs no device, and also for "Gamma" and unknown types, because
// those are not among the running types. runAndFile relies on this to make a typed-gamma check
// without an instrument.
bool isInstrument(const QString& type)
{
    return type != QLatin1String("Readings") && GammaCalibrationProcedure::runsMeasurementType(type);
}

}  // namespace

GammaCalibrationProcedure::GammaCalibrationProcedure(CalibrationController& manager, GammaPageModel& page,
                                                     GammaRunPort& port)
    : manager(manager), page(page), port(port)
{
}

// An unknown title gives -1, which callers must test before they use the mode. Red, green and blue
// share one mode, so the set key, not the mode, tells their results apart.
int GammaCalibrationProcedure::runModeOfGun(const QString& guns)
{
    const std::optional<GammaGun> gun = GammaPageModel::gunOfTitle(guns);
    if (!gun)
        return -1;
    switch (*gun) {
    case GammaGun::White:
        return GammaRunMode::AllGuns;
    case GammaGun::Mono96:
        return GammaRunMode::MonoBitStealing96;
    case GammaGun::Mono108:
        return GammaRunMode::MonoBitStealing108;
    default:
        return GammaRunMode::OneGun;
    }
}

bool GammaCalibrationProcedure::runsMeasurementType(const QString& type)
{
    for (const char* running : kRunningTypes)
        if (type == QLatin1String(running))
            return true;
    return false;
}

// An empty result means that there is no current calibration or that the instrument is not ready.
// A type that is no instrument passes without asking the port, even an unknown one;
// performGammaCalibration turns that away later.
std::optional<Dictionary> GammaCalibrationProcedure::initGammaCalibration()
{
    std::optional<Dictionary> record = manager.getCurrentCalibration();
    if (!record)
        return std::nullopt;
    // The page is stored first, so that the gamma record read next holds the guns, reading count
    // and measurement type the user sees now.
    manager.pages().gamma.store(*record);
    Dictionary gammaRecord = record->dictionaryValue(QLatin1String(calibration::kGamma));
    const QString type = gammaRecord.stringValue(QLatin1String(gamma::kMeasurementType));
    if (!isInstrument(type))
        return gammaRecord;
    const std::optional<Dictionary> device = port.readyInstrument(type);
    if (!device || !device->boolValue(QStringLiteral("DeviceStatus")))
        return std::nullopt;
    return gammaRecord;
}

void GammaCalibrationProcedure::gammaCalibrate(const QString& action)
{
    if (std::optional<Dictionary> gammaRecord = initGammaCalibration()) {
        const QString device = gammaRecord->stringValue(QLatin1String(gamma::kMeasurementType));
        // The pair runs as one session: Escape starts the measurement and ends the check, with no
        // wait between them. The check is skipped when the measurement was not filed, since it
        // would have no new fit to test.
        if (action == QLatin1String(kBothForCurrentGun)) {
            if (performGammaCalibration(*gammaRecord, device, QLatin1String(kMeasurement), true, false))
                performGammaCalibration(*gammaRecord, device, QLatin1String(kChecking), false, true);
        } else if (action == QLatin1String(kBothForAllGuns)) {
            allGunsChain(*gammaRecord, device);
            // The chain leaves the page on the last gun it visited, so the page goes back to the
            // first enabled one, Red when all are enabled. The title has to be set before
            // changeGammaGun, which is given no gun and works from the page.
            for (GammaGun gun : {GammaGun::Red, GammaGun::Green, GammaGun::Blue, GammaGun::White})
                if (page.controls().gunEnabled[size_t(gun)]) {
                    page.page().guns = GammaPageModel::gunTitle(gun);
                    page.changeGammaGun();
                    break;
                }
        } else {
            // Here the action itself is the kind of the run. A text that is neither of the two
            // kinds gets no transfer and so makes no run.
            performGammaCalibration(*gammaRecord, device, action, true, true);
        }
    }
    // Outside the condition, so the table is saved even when the preparation failed or no run was
    // filed.
    manager.saveBitsSharpLUT();
}

// Goes through the guns in the order of kChain and carries the outcome of the latest run in
// "last", so one failed run stops the runs of the guns after it. With all four guns taking part
// and succeeding, that makes eight runs.
bool GammaCalibrationProcedure::allGunsChain(Dictionary gammaRecord, const QString& device)
{
    const auto takesPart = [this](GammaGun gun) { return page.controls().gunEnabled[size_t(gun)]; };
    bool last = false;
    for (const ChainStep& step : kChain) {
        if (!takesPart(step.gun))
            continue;
        // Both the record and the page get the gun: the run takes its key and mode from the
        // record, while the page shows which gun is in turn. This comes before the test of the
        // last run, so the title moves on even when the gun's runs are skipped.
        gammaRecord.setValue(QLatin1String(gamma::kGuns), GammaPageModel::gunTitle(step.gun));
        page.page().guns = GammaPageModel::gunTitle(step.gun);
        if (!step.first && !last)
            continue;
        // Only the first gun's measurement waits at its start, so a pause before White has to come
        // at the end of Blue's check. White's own check waits too, which keeps the last picture up
        // until Escape.
        const bool checkWaits = step.gun == GammaGun::White || (step.gun == GammaGun::Blue && takesPart(GammaGun::White));
        last = performGammaCalibration(gammaRecord, device, QLatin1String(kMeasurement), step.first, false);
        if (last)
            last = performGammaCalibration(gammaRecord, device, QLatin1String(kChecking), false, checkWaits);
    }
    return last;
}

// Returns three (exponent, maximum) pairs in the order red, green, blue, or nothing when a check
// lacks the fits it needs. A measurement gets 1.0 throughout, because it has to record the display
// without a correction.
std::optional<std::array<double, 6>> GammaCalibrationProcedure::transferFor(const Dictionary& gammaRecord,
                                                                            const QString& key, int runMode,
                                                                            const QString& kind) const
{
    std::array<double, 6> transfer{1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
    if (kind == QLatin1String(kMeasurement))
        return transfer;
    if (kind != QLatin1String(kChecking) || !gammaRecord.value(QLatin1String(gamma::kReadingSets)).isDictionary())
        return std::nullopt;
    const Dictionary sets = gammaRecord.dictionaryValue(QLatin1String(gamma::kReadingSets));
    // A set without fit data counts as not measured. That happens when the fit failed, since file
    // keeps the readings even then.
    const auto fitted = [&](const QString& setKey) -> std::optional<std::array<double, 2>> {
        const Value set = sets.value(setKey);
        if (!set.isDictionary() || !set.toDictionary().value(QLatin1String(gamma::kFitData)).isDictionary())
            return std::nullopt;
        return gammaCorrectionOf(set.toDictionary());
    };
    // A gun without a set of its own, such as White before its measurement, is checked with the
    // pairs of the three single guns, and all three must be fitted. Bit-stealing modes always go
    // this way: their set may hold nothing but an earlier correction, so it cannot be asked for a
    // fit.
    if (!sets.value(key).isDictionary() || isBitStealing(runMode)) {
        int gun = 0;
        for (const char* setKey : {gamma::kSetRed, gamma::kSetGreen, gamma::kSetBlue}) {
            const std::optional<std::array<double, 2>> pair = fitted(QLatin1String(setKey));
            if (!pair)
                return std::nullopt;
            // Gun 0 fills entries 0 and 1, gun 1 entries 2 and 3, gun 2 entries 4 and 5.
            transfer[size_t(2 * gun)] = (*pair)[0];
            transfer[size_t(2 * gun + 1)] = (*pair)[1];
            ++gun;
        }
        return transfer;
    }
    const std::optional<std::array<double, 2>> pair = fitted(key);
    if (!pair)
        return std::nullopt;
    // The gun's own correction is put on all three channels, so the pair does not depend on which
    // of them the run shows.
    for (size_t gun = 0; gun < 3; ++gun) {
        transfer[2 * gun] = (*pair)[0];
        transfer[2 * gun + 1] = (*pair)[1];
    }
    return transfer;
}

// Readings beyond what the display's gamma table can tell apart would be measured and then not
// filed: the count is lowered before the run instead, and no run is made.
bool GammaCalibrationProcedure::readingCountFits(Dictionary gammaRecord, int runMode)
{
    if (isBitStealing(runMode))
        return true;
    // A capacity of zero or less sets no limit, and the run goes ahead.
    const int capacity = port.gammaTableCapacity(manager.getCurrentCalibration().value_or(Dictionary()));
    if (capacity <= 0)
        return true;
    // Rounded up to whole bits: 256 entries give 8 bits and 256 readings, while 1000 entries give
    // 10 bits and 1024 readings. With 256 entries, a request for 300 is lowered to 256 and refused
    // once; the next attempt passes, as an equal count is allowed.
    const int gammaBits = int(std::ceil(std::log2(double(capacity))));
    const qint64 distinct = qint64(1) << gammaBits;
    if (gammaRecord.longLongValue(QLatin1String(gamma::kNbReadings)) <= distinct)
        return true;
    page.page().nbReadings = QString::number(distinct);
    gammaRecord.setValue(QLatin1String(gamma::kNbReadings), page.page().nbReadings);
    return false;
}

// Tests everything that can be known from the record before the screen or an instrument is
// touched: the type, the gun and the transfer. The result is true only when the readings were
// filed, which is what the chains use to decide on their next run.
bool GammaCalibrationProcedure::performGammaCalibration(Dictionary gammaRecord, const QString& device,
                                                        const QString& kind, bool escapeToStart,
                                                        bool escapeToFinish)
{
    const QString guns = gammaRecord.stringValue(QLatin1String(gamma::kGuns));
    const int runMode = runModeOfGun(guns);
    if (!runsMeasurementType(device) || runMode < 0)
        return false;
    const std::optional<std::array<double, 6>> transfer =
        transferFor(gammaRecord, GammaPageModel::setKeyOfGun(guns), runMode, kind);
    if (!transfer)
        return false;
    return runAndFile(gammaRecord, device, kind, escapeToStart, escapeToFinish, *transfer, true);
}

bool GammaCalibrationProcedure::runAndFile(Dictionary gammaRecord, const QString& device, const QString& kind,
                                           bool escapeToStart, bool escapeToFinish,
                                           const std::array<double, 6>& transfer, bool selfCalibration)
{
    const QString guns = gammaRecord.stringValue(QLatin1String(gamma::kGuns));
    const QString key = GammaPageModel::setKeyOfGun(guns);
    const int runMode = runModeOfGun(guns);
    // Tested before the progress display is switched on, so this early return has nothing to
    // switch off.
    if (runMode < 0 || !readingCountFits(gammaRecord, runMode))
        return false;

    port.setProgressShown(true);
    // Self-calibration has to be over before the run begins to measure. The single-step form
    // passes false and skips it.
    if (selfCalibration && port.needsSelfCalibration(device))
        port.selfCalibrate();
    std::optional<Dictionary> instrument;
    if (isInstrument(device))
        instrument = manager.getCalibrationDeviceInfo();
    // The correction flag is set for a check only; a measurement passes the neutral transfer with
    // the flag off.
    const std::optional<Dictionary> result =
        port.gammaRun(manager.getCurrentCalibration().value_or(Dictionary()), transfer, runMode, escapeToStart,
                      escapeToFinish, kind == QLatin1String(kChecking), instrument);
    // The instrument is stopped and the progress hidden before the result is tested, so a run that
    // gave nothing leaves neither of them on.
    if (isInstrument(device))
        port.stopInstrument(device);
    appLog(QStringLiteral("gammainfo: %1").arg(result ? describe(Value(*result)) : QStringLiteral("(null)")));
    port.setProgressShown(false);
    if (!result)
        return false;
    return file(gammaRecord, key, runMode, kind, *result);
}

// The page is stored before the type is read, as in initGammaCalibration. "Gamma" branches off
// before any instrument is looked for; the other types share transferFor and runAndFile with the
// newer actions.
bool GammaCalibrationProcedure::gammaCalibrateOld(const QString& kind)
{
    std::optional<Dictionary> record = manager.getCurrentCalibration();
    if (!record)
        return false;
    manager.pages().gamma.store(*record);
    Dictionary gammaRecord = record->dictionaryValue(QLatin1String(calibration::kGamma));
    const QString type = gammaRecord.stringValue(QLatin1String(gamma::kMeasurementType));
    if (!listed(kSingleStepTypes, type))
        return false;
    if (type == QLatin1String("Gamma"))
        return typedGammaStep(gammaRecord, kind);
    if (type != QLatin1String("Readings")) {
        // The type alone is not enough: the device that answers must also be one of the four known
        // names and report itself ready.
        const std::optional<Dictionary> device = port.readyInstrument(type);
        if (!device || !listed(kSingleStepDevices, device->stringValue(QStringLiteral("DeviceName")))
            || !device->boolValue(QStringLiteral("DeviceStatus")))
            return false;
    }
    const QString guns = gammaRecord.stringValue(QLatin1String(gamma::kGuns));
    const int runMode = runModeOfGun(guns);
    if (runMode < 0)
        return false;
    const std::optional<std::array<double, 6>> transfer =
        transferFor(gammaRecord, GammaPageModel::setKeyOfGun(guns), runMode, kind);
    if (!transfer)
        return false;
    return runAndFile(gammaRecord, type, kind, true, true, *transfer, false);
}

// The typed gamma is the set's whole content; its check runs with the correction it gives, without
// an instrument.
bool GammaCalibrationProcedure::typedGammaStep(Dictionary gammaRecord, const QString& kind)
{
    // An unknown gun has no key to file under, so nothing is changed for it.
    const QString key = GammaPageModel::setKeyOfGun(gammaRecord.stringValue(QLatin1String(gamma::kGuns)));
    if (key.isEmpty())
        return false;
    if (!gammaRecord.value(QLatin1String(gamma::kReadingSets)).isDictionary())
        gammaRecord.setValue(QLatin1String(gamma::kReadingSets), Dictionary());
    Dictionary sets = gammaRecord.dictionaryValue(QLatin1String(gamma::kReadingSets));
    if (kind == QLatin1String(kMeasurement)) {
        // The value becomes a divisor in the later check, so zero, negative and non-finite input
        // is refused here.
        const double typed = manager.pages().gamma.gammaValue;
        if (!std::isfinite(typed) || typed <= 0.0)
            return false;
        // The new set replaces the old one whole, so earlier readings, fit and correction of this
        // gun are gone. Without fit data it also cannot serve transferFor; the check below works
        // from the typed value instead.
        sets.setValue(key, Dictionary{{gamma::kGammaValue, typed}});
        page.updateGUIGammaValue(gammaRecord);
        port.refreshAfterRun(gammaRecord);
        return true;
    }
    if (kind != QLatin1String(kChecking) || !sets.value(key).isDictionary())
        return false;
    const Value typed = sets.dictionaryValue(key).value(QLatin1String(gamma::kGammaValue));
    // A set that came from readings may have no typed gamma; it then counts as 0 and is refused by
    // the next test.
    const double gammaValue = typed.isNull() ? 0.0 : typed.toDouble();
    if (!std::isfinite(gammaValue) || gammaValue <= 0.0)
        return false;
    // The correction is the inverse power with a maximum of 1: a gamma of 2.2 gives the exponent 1
    // / 2.2, about 0.4545, on each channel.
    std::array<double, 6> transfer{};
    for (size_t gun = 0; gun < 3; ++gun) {
        transfer[2 * gun] = 1.0 / gammaValue;
        transfer[2 * gun + 1] = 1.0;
    }
    return runAndFile(gammaRecord, QStringLiteral("Gamma"), kind, true, true, transfer, false);
}

// A run whose gamma precision cannot tell the asked readings apart is not filed: the count is
// lowered to what it can, for the next run.
bool GammaCalibrationProcedure::runToldReadingsApart(Dictionary gammaRecord, int runMode, const Dictionary& result)
{
    // Without a reported precision there is nothing to compare, so the run counts as good.
    if (isBitStealing(runMode) || !result.contains(QLatin1String(gamma::kGammaBits)))
        return true;
    const int gammaBits = result.intValue(QLatin1String(gamma::kGammaBits));
    // The shift below needs this range: 1 shifted by 62 is the highest power of two that a qint64
    // holds. A value outside it sets no limit.
    if (gammaBits < 0 || gammaBits > 62)
        return true;
    // With 8 bits there are 256 distinct steps, so 256 readings pass, while 300 are lowered to 256
    // and this run is dropped.
    const qint64 distinct = qint64(1) << gammaBits;
    if (gammaRecord.longLongValue(QLatin1String(gamma::kNbReadings)) <= distinct)
        return true;
    page.page().nbReadings = QString::number(distinct);
    gammaRecord.setValue(QLatin1String(gamma::kNbReadings), page.page().nbReadings);
    return false;
}

bool GammaCalibrationProcedure::file(Dictionary gammaRecord, const QString& key, int runMode, const QString& kind,
                                     const Dictionary& result)
{
    // The special bits take precedence whenever the run reports them.
    const Value gunBits = result.contains(QLatin1String(gamma::kSpecialBits)) ? result.value(QLatin1String(gamma::kSpecialBits))
                                                                               : result.value(QLatin1String(gamma::kGunBits));
    // The precision is recorded and shown before the tests below, so the page tells what the
    // display offered even when the readings are not filed.
    gammaRecord.setValue(QLatin1String(gamma::kGammaBits), result.value(QLatin1String(gamma::kGammaBits)));
    gammaRecord.setValue(QLatin1String(gamma::kGunBits), gunBits);
    page.controls().gammaBits = QStringLiteral("%1-bit Gamma correction").arg(result.intValue(QLatin1String(gamma::kGammaBits)));
    page.controls().gunBits = QStringLiteral("%1 bits per component").arg(describe(gunBits));
    if (!runToldReadingsApart(gammaRecord, runMode, result) || !result.contains(QLatin1String(gamma::kGunValues)))
        return false;

    Dictionary readings{{gamma::kGunValues, result.value(QLatin1String(gamma::kGunValues))},
                        {gamma::kLumValues, result.value(QLatin1String(gamma::kLumValues))},
                        {gamma::kMinLum, result.value(QLatin1String(gamma::kMinLum))},
                        {gamma::kMaxLum, result.value(QLatin1String(gamma::kMaxLum))},
                        {gamma::kDate, QDateTime::currentDateTimeUtc()}};
    if (!gammaRecord.value(QLatin1String(gamma::kReadingSets)).isDictionary())
        gammaRecord.setValue(QLatin1String(gamma::kReadingSets), Dictionary());
    Dictionary sets = gammaRecord.dictionaryValue(QLatin1String(gamma::kReadingSets));
    if (kind == QLatin1String(kMeasurement)) {
        readings.setValue(QLatin1String(gamma::kFitTag), gamma::kGainGammaPowerTag);
        // The fit may fail; the readings are kept all the same, but a later check of this gun is
        // refused until a measurement gives a fit.
        if (std::optional<Dictionary> fit = manager.fitGammaCalibration(readings)) {
            readings.setValue(QLatin1String(gamma::kFitData), *fit);
            appLog(QStringLiteral("Gamma Fitting: %1").arg(describe(Value(*fit))));
        }
        // Replaces the gun's whole set, which also drops an earlier correction check: it belonged
        // to the old fit.
        sets.setValue(key, readings);
    } else {
        // A bit-stealing check borrows the corrections of the single guns and may come before any
        // measurement of its own, so an empty set is made to hold the result.
        if (!sets.value(key).isDictionary() && isBitStealing(runMode))
            sets.setValue(key, Dictionary());
        if (sets.value(key).isDictionary())
            sets.dictionaryValue(key).setValue(QLatin1String(gamma::kCorrection), readings);
    }
    if (std::optional<Dictionary> record = manager.getCurrentCalibration())
        manager.updateDisplayName(*record);
    // Only after the set is filed, so that the page and the plot are brought up to date with the
    // new readings.
    page.updateGUIGammaValue(gammaRecord);
    port.refreshAfterRun(gammaRecord);
    return true;
}

}  // namespace tp

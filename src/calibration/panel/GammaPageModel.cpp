/*
 * Turns a calibration record into what the gamma page's controls show, and carries the user's
 * changes back into it. State sits in the record fetched from the manager, in the page values the
 * manager holds (reached through page()), and in the shown controls kept here. A record enters
 * through updateGammaCalibrationGUI, which ends in syncChromaticMode; that and a direct gun change
 * both run changeGammaGun, where the bit-stealing check comes before the page is stored and the
 * gun's values are shown. plotGammaCalibration reads the ticks and the selected gun left by those
 * calls, so it has to run after them.
 */
#include "calibration/panel/GammaPageModel.h"

#include "calibration/manager/CalibrationController.h"
#include "calibration/records/CalibrationPages.h"
#include "calibration/records/CalibrationRecord.h"
#include "calibration/records/GammaRecord.h"
#include "data/plot/PlotNames.h"
#include "model/files/Log.h"
#include "model/values/ValueStrings.h"

#include <cmath>

namespace tp {

namespace {

// Indexed by GammaGun, like kSetKeys below: a title's position is its enum value, so both arrays
// have to keep the enum's order.
constexpr const char* kGunTitles[kGammaGunCount] = {"White", "Red", "Green", "Blue", "Mono 9.6", "Mono 10.8"};
constexpr const char* kSetKeys[kGammaGunCount] = {gamma::kSetWhite, gamma::kSetRed,     gamma::kSetGreen,
                                                  gamma::kSetBlue,  gamma::kSetMono96,  gamma::kSetMono108};

// Which gun a chromatic mode selects and which guns it enables (white, red/green/blue, mono 9.6,
// mono 10.8). Modes not listed enable every gun and leave the selection alone.
struct ChromaticModeGuns {
    // Compared as a whole with the page's chromatic mode, case included; a text that differs at
    // all counts as a mode not listed.
    const char* mode;
    GammaGun selected;
    // One flag, colours, stands for three guns: syncChromaticMode copies it to Red, Green and
    // Blue.
    bool white, colours, mono96, mono108;
};
constexpr ChromaticModeGuns kModeGuns[] = {
    {"Achromatic", GammaGun::White, true, false, false, false},
    {"Mono Bits++", GammaGun::White, true, false, false, false},
    {"Mono Bits#", GammaGun::White, true, false, false, false},
    {"Color Bits++", GammaGun::Red, false, true, false, false},
    {"Color Bits#", GammaGun::Red, false, true, false, false},
    {"RGB", GammaGun::Red, false, true, false, false},
    {"2x2 Dithering", GammaGun::Red, true, true, false, false},
    {"4x4 Dithering", GammaGun::Red, true, true, false, false},
    {"8x8 Dithering", GammaGun::Red, true, true, false, false},
    {"Mono 9.6 bits Bit-Stealing", GammaGun::Red, false, true, true, false},
    {"Mono 10.8 bits Bit-Stealing", GammaGun::Red, false, true, false, true},
};

// The same texts stand in kModeGuns. If only one place changes, the mode still selects its guns
// there but bitStealingAllowed no longer recognises it.
constexpr const char* kMono96Mode = "Mono 9.6 bits Bit-Stealing";
constexpr const char* kMono108Mode = "Mono 10.8 bits Bit-Stealing";
// The distinct levels of the two bit-stealing encodings, and the reading count other guns are
// held to when a bit-stealing count is left in the field.
constexpr int kMono96Levels = 766;
constexpr int kMono108Levels = 1786;
constexpr int kOrdinaryReadingLimit = 256;

// The plot's check boxes, by set key.
constexpr const char* kCheckedSets[4] = {gamma::kSetWhite, gamma::kSetRed, gamma::kSetGreen, gamma::kSetBlue};

// Inclusive lower bound of R² for a correction to count as linear. The warning text in
// linearityLegend spells out 0.99 itself, so the two have to change together.
constexpr double kLinearityThreshold = 0.99;

// Red, green, blue and opacity as text, for the plot's "Color" entries. The white set, the two
// mono sets and unknown keys share the mid grey at the end.
const char* colourOfSet(const QString& key)
{
    if (key == QLatin1String(gamma::kSetRed))
        return "1.000000;0.000000;0.000000;1.000000";
    if (key == QLatin1String(gamma::kSetGreen))
        return "0.000000;1.000000;0.000000;1.000000";
    if (key == QLatin1String(gamma::kSetBlue))
        return "0.000000;0.000000;1.000000;1.000000";
    return "0.500000;0.500000;0.500000;1.000000";
}

QString daysOf(const Value& date, const QDateTime& now)
{
    return date.isDate() ? QString::number(nbDaysSince(date.toDateTime(), now)) : QStringLiteral("?");
}

// Either the function or the tag is enough, because plotGammaCalibration writes the tag when it
// fits a set itself. The fit data is required in both cases, so a failed fit does not count.
bool hasFit(const Dictionary& set)
{
    return (set.contains(QLatin1String(gamma::kFitFunction)) || set.contains(QLatin1String(gamma::kFitTag)))
        && set.value(QLatin1String(gamma::kFitData)).isDictionary();
}

}  // namespace

GammaPageModel::GammaPageModel(CalibrationController& manager) : manager(manager) {}

// Hands out the manager's own page by reference, so an assignment through it is seen at once by
// whatever else reads the manager's pages.
GammaPage& GammaPageModel::page()
{
    return manager.pages().gamma;
}

QString GammaPageModel::gunTitle(GammaGun gun)
{
    return QLatin1String(kGunTitles[int(gun)]);
}

// Exact, case-sensitive match against the pop-up titles. Callers have to handle the empty result,
// since the titles they pass come from the page or from a record.
std::optional<GammaGun> GammaPageModel::gunOfTitle(const QString& title)
{
    for (int gun = 0; gun < kGammaGunCount; ++gun)
        if (title == QLatin1String(kGunTitles[gun]))
            return GammaGun(gun);
    return std::nullopt;
}

QString GammaPageModel::setKeyOfGun(const QString& title)
{
    const std::optional<GammaGun> gun = gunOfTitle(title);
    return gun ? QLatin1String(kSetKeys[int(*gun)]) : QString();
}

// Empty both without a current calibration and when its gamma entry is not a dictionary, so
// callers need a single test for the two cases.
std::optional<Dictionary> GammaPageModel::gammaRecord() const
{
    std::optional<Dictionary> record = manager.getCurrentCalibration();
    if (!record || !record->value(QLatin1String(calibration::kGamma)).isDictionary())
        return std::nullopt;
    return record->dictionaryValue(QLatin1String(calibration::kGamma));
}

// The gun is set before changeGammaGun because that call stores the page and shows the values of
// the gun selected there. The enabled flags follow it because checkBitStealing, run inside, writes
// the two mono flags, and here the mode's row has the last word. Example: "Mono 9.6 bits
// Bit-Stealing" selects Red and ends with Red, Green, Blue and Mono 9.6 enabled, White and Mono
// 10.8 disabled.
void GammaPageModel::syncChromaticMode()
{
    const QString mode = page().chromaticMode;
    for (const ChromaticModeGuns& row : kModeGuns) {
        if (mode != QLatin1String(row.mode))
            continue;
        page().guns = gunTitle(row.selected);
        changeGammaGun();
        shown.gunEnabled = {row.white, row.colours, row.colours, row.colours, row.mono96, row.mono108};
        return;
    }
    // An unlisted mode keeps the selected gun, yet its values are still refreshed; filling the
    // flags afterwards also lifts what checkBitStealing set for the mono guns.
    changeGammaGun();
    shown.gunEnabled.fill(true);
}

void GammaPageModel::changeGammaGun()
{
    // Has to come before the store: it may replace the reading count on the page, and the store
    // below should write the replaced count. Without a current calibration the page is adjusted
    // but nothing is stored or shown.
    checkBitStealing();
    if (std::optional<Dictionary> record = manager.getCurrentCalibration()) {
        manager.pages().gamma.store(*record);
        updateGUIGammaValue(record->dictionaryValue(QLatin1String(calibration::kGamma)));
    }
}

// Bit stealing builds on the three colour guns, so each of them needs measured gun values and a
// correction check. One missing set, or one holding just a typed gamma, makes the answer false.
// The answer does not tell the two bit-stealing modes apart.
bool GammaPageModel::bitStealingAllowed() const
{
    const QString mode = manager.pages().gamma.chromaticMode;
    if (mode != QLatin1String(kMono96Mode) && mode != QLatin1String(kMono108Mode))
        return false;
    const std::optional<Dictionary> record = gammaRecord();
    if (!record)
        return false;
    const Dictionary sets = record->dictionaryValue(QLatin1String(gamma::kReadingSets));
    for (const char* key : {gamma::kSetRed, gamma::kSetGreen, gamma::kSetBlue}) {
        const Value set = sets.value(QLatin1String(key));
        if (!set.isDictionary())
            return false;
        const Dictionary gun = set.toDictionary();
        if (!gun.contains(QLatin1String(gamma::kGunValues)) || !gun.contains(QLatin1String(gamma::kCorrection)))
            return false;
    }
    return true;
}

void GammaPageModel::checkBitStealing()
{
    const bool allowed = bitStealingAllowed();
    shown.gunEnabled[int(GammaGun::Mono96)] = allowed;
    shown.gunEnabled[int(GammaGun::Mono108)] = allowed;
    const std::optional<GammaGun> gun = gunOfTitle(page().guns);
    const bool mono = gun == GammaGun::Mono96 || gun == GammaGun::Mono108;
    if (!mono) {
        shown.gammaMeasurementOffered = true;
        // A count above 256, such as the 766 left behind by Mono 9.6, is cut to 256. Any other
        // count gives way to the record's own, if it has one. Text that is not a number reads as 0
        // and takes the second way.
        if (page().nbReadings.toInt() > kOrdinaryReadingLimit)
            page().nbReadings = QString::number(kOrdinaryReadingLimit);
        else if (const std::optional<Dictionary> record = gammaRecord();
                 record && record->contains(QLatin1String(gamma::kNbReadings)))
            page().nbReadings = record->stringValue(QLatin1String(gamma::kNbReadings));
        return;
    }
    // The mono guns' readings are fixed at one per level, so the count is overwritten even when
    // bit stealing is not allowed; the measurement item is withdrawn only when it is allowed.
    if (allowed)
        shown.gammaMeasurementOffered = false;
    page().nbReadings = QString::number(gun == GammaGun::Mono96 ? kMono96Levels : kMono108Levels);
}

void GammaPageModel::updateGammaCalibrationGUI(const Dictionary& record)
{
    // First, because the steps below read the selected gun and the chromatic mode from the page. A
    // bit count missing from the record leaves its label as it was.
    page().show(record);
    if (record.contains(QLatin1String(gamma::kGammaBits)))
        shown.gammaBits = QStringLiteral("%1-bit Gamma Correction").arg(record.stringValue(QLatin1String(gamma::kGammaBits)));
    if (record.contains(QLatin1String(gamma::kGunBits)))
        shown.gunBits = QStringLiteral("%1 bits per Component").arg(record.stringValue(QLatin1String(gamma::kGunBits)));
    // syncChromaticMode shows values again only from the manager's current calibration; this call
    // shows those of the record passed in, even when there is no current one.
    if (record.value(QLatin1String(gamma::kReadingSets)).isDictionary())
        updateGUIGammaValue(record);
    syncChromaticMode();
}

void GammaPageModel::updateGUIGammaValue(const Dictionary& record)
{
    const QString key = setKeyOfGun(page().guns);
    std::optional<Dictionary> set;
    if (record.value(QLatin1String(gamma::kReadingSets)).isDictionary()) {
        // Exactly one box is ticked for White, Red, Green or Blue, and none for a mono gun, whose
        // key is not among the checked sets. Without reading sets the ticks stay as they are.
        shown.plotted.fill(false);
        for (int box = 0; box < 4; ++box)
            if (key == QLatin1String(kCheckedSets[box]))
                shown.plotted[size_t(box)] = true;
        const Value found = record.dictionaryValue(QLatin1String(gamma::kReadingSets)).value(key);
        if (found.isDictionary())
            set = found.toDictionary();
    }
    if (set) {
        // A fit wins over a typed gamma. Its first parameter is the gamma shown, while the page's
        // own gamma value is left alone. The luminance line mixes precisions: 0.35 and 120.04 give
        // "0.35:120.0 cd/m²".
        if (set->value(QLatin1String(gamma::kFitData)).isDictionary()) {
            const Array params = set->dictionaryValue(QLatin1String(gamma::kFitData)).arrayValue(QLatin1String(gamma::kFitParams));
            if (params.count() > 0)
                shown.gammaValue = QString::number(params.at(0).toDouble());
            shown.minMaxLuminance = QString::asprintf("%0.2f:%0.1f cd/m²", set->doubleValue(QLatin1String(gamma::kMinLum)),
                                                      set->doubleValue(QLatin1String(gamma::kMaxLum)));
        } else if (set->contains(QLatin1String(gamma::kGammaValue))) {
            shown.gammaValue = QString::number(set->doubleValue(QLatin1String(gamma::kGammaValue)));
            page().gammaValue = set->doubleValue(QLatin1String(gamma::kGammaValue));
        }
    }
    shown.lastCalibrationDate = lastCalibrationLine(set, QDateTime::currentDateTimeUtc());
    if (!manager.isLocked()) {
        const bool typed = page().measurementType == QLatin1String("Gamma");
        shown.gammaFieldEnabled = typed;
        shown.doCalibrationEnabled = !typed;
    }
}

bool GammaPageModel::updateGammaValue(const QString& typed)
{
    bool isNumber = false;
    const double value = typed.trimmed().toDouble(&isNumber);
    // The conversion follows the C locale, so "2,2" is refused and "2.2" accepted. It also accepts
    // "inf" and "nan", which is why finiteness is tested separately.
    if (!isNumber || !std::isfinite(value) || value <= 0.0) {
        shown.gammaValue = QString::number(page().gammaValue);
        return false;
    }
    std::optional<Dictionary> record = manager.getCurrentCalibration();
    if (!record)
        return false;
    Dictionary part = record->dictionaryValue(QLatin1String(calibration::kGamma));
    // A record without a gamma part gets the new dictionary attached here, before it is filled; no
    // later step attaches it.
    if (!record->value(QLatin1String(calibration::kGamma)).isDictionary())
        record->setValue(QLatin1String(calibration::kGamma), part);
    // The gun stored in the record decides which set is replaced; the page's selection is only the
    // fallback. Mono guns are turned away because their sets take no typed gamma.
    const QString gun = part.stringValue(QLatin1String(gamma::kGuns), page().guns);
    const std::optional<GammaGun> which = gunOfTitle(gun);
    if (!which || *which == GammaGun::Mono96 || *which == GammaGun::Mono108)
        return false;
    if (!part.value(QLatin1String(gamma::kReadingSets)).isDictionary())
        part.setValue(QLatin1String(gamma::kReadingSets), Dictionary());
    // The new set holds nothing but the gamma: readings, fit, correction and dates of that gun are
    // gone. The plot then draws it as a plain power curve, its ages read "?", and for a colour gun
    // bitStealingAllowed turns false.
    part.dictionaryValue(QLatin1String(gamma::kReadingSets))
        .setValue(QLatin1String(kSetKeys[int(*which)]), Dictionary{{gamma::kGammaValue, value}});
    page().gammaValue = value;
    shown.gammaValue = QString::number(value);
    return true;
}

// The four sets with a check box follow their tick. The mono sets have none and are drawn only
// while their gun is selected; a key outside both groups is always drawn.
bool GammaPageModel::drawsSet(const QString& key, const QString& selectedGun) const
{
    for (int box = 0; box < 4; ++box)
        if (key == QLatin1String(kCheckedSets[box]))
            return shown.plotted[size_t(box)];
    if (key == QLatin1String(gamma::kSetMono96))
        return selectedGun == gunTitle(GammaGun::Mono96);
    if (key == QLatin1String(gamma::kSetMono108))
        return selectedGun == gunTitle(GammaGun::Mono108);
    return true;
}

Array GammaPageModel::plotGammaCalibration(Dictionary readingSets) const
{
    Array dataSets;
    bool checkDrawn = false;
    const QString selected = manager.pages().gamma.guns;
    for (const QString& key : readingSets.keys()) {
        if (!drawsSet(key, selected))
            continue;
        {
            const Value stored = readingSets.value(key);
            if (!stored.isDictionary())
                continue;
            Dictionary set = stored.toDictionary();
            const QString colour = QLatin1String(colourOfSet(key));
            Dictionary data;
            // Measured readings take precedence: a typed gamma becomes a curve only when the set
            // has no gun values.
            if (!set.contains(QLatin1String(gamma::kGunValues)) && set.contains(QLatin1String(gamma::kGammaValue))) {
                data = Dictionary{{"Type", "Function"}, {"Function", "Gamma Power"},
                                  {"FitParams", Array{set.doubleValue(QLatin1String(gamma::kGammaValue))}},
                                  {"YMin", 0}, {"YMax", 1}, {"NbTicks", 3}, {"Color", colour}};
            } else if (set.contains(QLatin1String(gamma::kGunValues))) {
                data = Dictionary{{"Type", "XY"}, {"X", set.value(QLatin1String(gamma::kGunValues))},
                                  {"Y", set.value(QLatin1String(gamma::kLumValues))}, {"YMin", 0}, {"YMax", 1},
                                  {"NbTicks", 3}, {"Symbols", "Filled Square"}, {"SymbolSize", 4}, {"Color", colour}};
                // Fits on demand. If the fit fails, the set has the tag but no new fit data; the
                // readings are still drawn.
                if (!set.contains(QLatin1String(gamma::kFitFunction)) || !set.contains(QLatin1String(gamma::kFitData))) {
                    set.setValue(QLatin1String(gamma::kFitTag), gamma::kGainGammaPowerTag);
                    if (std::optional<Dictionary> fit = manager.fitGammaCalibration(set)) {
                        set.setValue(QLatin1String(gamma::kFitData), *fit);
                        appLog(QStringLiteral("Gamma Fitting: %1").arg(describe(Value(*fit))));
                    }
                }
                data.setValue(QLatin1String(gamma::kFitFunction), set.value(QLatin1String(gamma::kFitFunction)));
                data.setValue(QLatin1String(gamma::kFitData), set.value(QLatin1String(gamma::kFitData)));
            }
            // A set with neither readings nor a typed gamma adds no curve here, though its
            // correction is still drawn below.
            if (!data.keys().isEmpty()) {
                dataSets.append(data);
                if (hasFit(set)) {
                    const Array params = set.dictionaryValue(QLatin1String(gamma::kFitData)).arrayValue(QLatin1String(gamma::kFitParams));
                    if (params.count() > 0) {
                        const double p0 = params.at(0).toDouble();
                        // Inverts the fit to draw the correcting curve. From y = p1·x^p0 follows x
                        // = p1^(-1/p0)·y^(1/p0), so the inverse has exponent 1/p0 and gain
                        // p1^(-1/p0). Example: p0 = 2 and p1 = 4 give 0.5 and 0.5; x = 0.5 maps to
                        // y = 1 and back to 0.5. A fit with one parameter has no gain to invert.
                        Array inverse{1.0 / p0};
                        if (params.count() > 1)
                            inverse.append(std::pow(params.at(1).toDouble(), -1.0 / p0));
                        dataSets.append(Dictionary{{"Type", "Function"},
                                                   {"Function", set.stringValue(QLatin1String(gamma::kFitFunction))},
                                                   {"FitParams", inverse}, {"Color", colour}});
                    }
                }
            }
            if (set.value(QLatin1String(gamma::kCorrection)).isDictionary()) {
                const Dictionary check = set.dictionaryValue(QLatin1String(gamma::kCorrection));
                const Array x = check.arrayValue(QLatin1String(gamma::kGunValues));
                const Array y = check.arrayValue(QLatin1String(gamma::kLumValues));
                dataSets.append(Dictionary{{"Type", "XY"}, {"X", x}, {"Y", y}, {"YMin", 0}, {"YMax", 1},
                                           {"NbTicks", 3}, {"Color", colour}, {"Symbols", "Empty Circle"},
                                           {"SymbolSize", 4}, {"Legends", linearityLegend(correctionLinearity(x, y))}});
                checkDrawn = true;
            }
        }
    }
    // The reference for the checks: gamma 1.0 is the straight line y = x, in grey. It is added
    // once however many corrections were drawn, and not at all without one.
    if (checkDrawn)
        dataSets.append(Dictionary{{"Type", "Function"}, {"Function", "Gamma Power"}, {"FitParams", Array{1.0}},
                                   {"Color", colourOfSet(QString())}});
    return dataSets;
}

// The first age comes from the set, the second from its correction. A set measured 12 days ago and
// never checked reads "12/? days ago".
QString GammaPageModel::lastCalibrationLine(const std::optional<Dictionary>& set, const QDateTime& now)
{
    const Value measured = set ? set->value(QLatin1String(gamma::kDate)) : Value();
    const Value checked = set ? set->dictionaryValue(QLatin1String(gamma::kCorrection)).value(QLatin1String(gamma::kDate))
                              : Value();
    return QStringLiteral("Last Calibration/Checking: %1/%2 days ago").arg(daysOf(measured, now), daysOf(checked, now));
}

// The comparison is made on the unrounded value, the text on three decimals: 0.9896 prints as
// 0.990 but still gives the red warning. A NaN fails the comparison and warns as well.
Dictionary GammaPageModel::linearityLegend(float rSquared)
{
    if (double(rSquared) >= kLinearityThreshold)
        return createDataGraphViewLegend(QString::asprintf("Linearization Ok!\n(R² = %.3f)", double(rSquared)),
                                         QStringLiteral("Top Center"), RGBAColor{0, 0, 0, 1});
    return createDataGraphViewLegend(QString::asprintf("Linearization Warning\nR²(%.3f) < 0.99", double(rSquared)),
                                     QStringLiteral("Top Center"), RGBAColor{1, 0, 0, 1});
}

}  // namespace tp

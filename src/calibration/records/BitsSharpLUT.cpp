/*
 * Turns the gamma fits of a calibration into the text of a lookup table and writes it to a file.
 * writeBitsSharpTable leads: it chooses the mono or colour path from the chromatic mode, collects
 * the fits through fitOf, copies the needed ones into per-gun exponents and maxima, and writes
 * what bitsSharpTable renders. The file name is used as given, so callers build it with
 * bitsSharpFileName first.
 */
#include "calibration/records/BitsSharpLUT.h"

#include "calibration/records/GammaRecord.h"
#include "model/files/FileHelpers.h"
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/services/AppServices.h"
#include "model/values/PropertyListIO.h"

#include <QDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

namespace tp {
namespace {

constexpr const char* kMonoBitsSharp = "Mono Bits#";
constexpr const char* kColorBitsSharp = "Color Bits#";
// Each removal works on the result of the one before, so the order matters: "Bi_ts" turns into
// "Bits" when "_" goes and then disappears altogether.
constexpr const char* kRemovedFromName[] = {" ", "_", "#", "x", "bits", "Bits"};

// The sets examined, in order, with the letter of their log lines.
struct ExaminedSet {
    const char* key;
    const char* letter;
};
// The positions are relied on below: 0 to 2 are the table's columns and 3 is the white set used
// for mono. Reordering would send fits to the wrong gun.
constexpr ExaminedSet kExaminedSets[] = {
    {gamma::kSetRed, "R"}, {gamma::kSetGreen, "G"}, {gamma::kSetBlue, "B"}, {gamma::kSetWhite, "W"}};

// Empty parameters mean that no usable fit was found. The exponent and maximum then keep their
// neutral 1.0, so callers test parameters before using them.
struct GunFit {
    std::optional<Array> parameters;
    float exponent = 1.0f;
    float maximum = 1.0f;
};

// e = 1/p0 and m = p1^(-e), p0 and p1 read in single precision.
GunFit fitOf(const Dictionary& sets, const ExaminedSet& examined)
{
    GunFit fit;
    if (!sets.contains(examined.key)) {
        appLog(QStringLiteral("%1Calibration missing").arg(QLatin1String(examined.letter)));
        return fit;
    }
    const Dictionary set = sets.dictionaryValue(examined.key);
    if (!set.contains(gamma::kFitData)) {
        appLog(QStringLiteral("%1FitData missing").arg(QLatin1String(examined.letter)));
        return fit;
    }
    const Array parameters = set.dictionaryValue(gamma::kFitData).arrayValue(gamma::kFitParams);
    // Not logged here, unlike the two cases above; an empty list shows up later in gunFitsLine if
    // the chosen mode needs this set.
    if (parameters.isEmpty())
        return fit;
    fit.parameters = parameters;
    // With p0 = 2 and p1 = 4 the exponent is 0.5 and the maximum is 4^(-0.5) = 0.5. A fit with a
    // single parameter gets the maximum 1.
    fit.exponent = 1.0f / parameters.at(0).toFloat();
    fit.maximum = parameters.count() > 1 ? std::pow(parameters.at(1).toFloat(), -fit.exponent) : 1.0f;
    return fit;
}

// The fits of the guns that have one, by their letter ("R (2.2, 0.95)"), and the letters of those
// that have none.
QString gunFitsLine(const GunFit* fits, const int* guns, int count)
{
    QStringList found;
    QStringList missing;
    for (int i = 0; i < count; ++i) {
        const GunFit& fit = fits[guns[i]];
        const QLatin1String letter(kExaminedSets[guns[i]].letter);
        if (fit.parameters) {
            QStringList values;
            for (const Value& value : *fit.parameters)
                values.append(value.toString());
            found.append(QStringLiteral("%1 (%2)").arg(letter, values.join(QStringLiteral(", "))));
        } else
            missing.append(letter);
    }
    // The missing part always leads the line. If only G lacks a fit, it starts "FitParams missing
    // for G; FitParams = " and goes on with R and B and their values.
    QString line = QStringLiteral("FitParams missing for %1").arg(missing.join(QStringLiteral(", ")));
    if (!found.isEmpty())
        line += QStringLiteral("; FitParams = %1").arg(found.join(QStringLiteral(", ")));
    return line;
}

}  // namespace

QString bitsSharpFolder()
{
    return paths::applicationSupport() + QStringLiteral("Bits#/");
}

QString reducedBitsSharpName(const QString& fileName)
{
    QString file = fileName;
    for (const char* removed : kRemovedFromName)
        file.remove(QLatin1String(removed), Qt::CaseSensitive);
    return safeFileName(file);
}

QString bitsSharpFileName(const QString& chromaticMode, const QString& name, const QString& resolution)
{
    // For "Mono Bits#", "Lab_1" and "1024x768" the filled name is "Mono Bits#_Lab_1_1024x768.lut",
    // which the removals shorten to "MonoLab11024768.lut" before safeFileName sees it. All three
    // texts are inserted in one pass, so a "%1" inside a calibration name is not expanded.
    return reducedBitsSharpName(QStringLiteral("%1_%2_%3.lut").arg(chromaticMode, name, resolution));
}

QByteArray bitsSharpTable(const std::array<float, 3>& exponent, const std::array<float, 3>& maximum)
{
    constexpr int kLineRoom = 64;
    QByteArray table;
    // A line of three values below 10 takes 27 characters: three times 8 digits and point, two
    // tabs and the newline.
    table.reserve(kBitsSharpTableLines * 28);
    char line[kLineRoom];
    for (int i = 0; i < kBitsSharpTableLines; ++i) {
        // Dividing by the last index and not by the line count makes v run from 0 to exactly 1, so
        // the last line holds the maxima themselves.
        const float v = float(i) / float(kBitsSharpTableLines - 1);
        const int length = std::snprintf(line, kLineRoom, "%8.6f\t%8.6f\t%8.6f\n",
                                         double(maximum[0] * std::pow(v, exponent[0])),
                                         double(maximum[1] * std::pow(v, exponent[1])),
                                         double(maximum[2] * std::pow(v, exponent[2])));
        // snprintf returns the length it wanted to write, which for huge values can exceed the
        // buffer. The limit keeps append within the characters really stored.
        table.append(line, std::min(length, kLineRoom - 1));
    }
    return table;
}

bool writeBitsSharpTable(const Dictionary& gammaCalibration, const QString& fileName)
{
    const QString mode = gammaCalibration.stringValue(gamma::kChromaticMode, appServices().getDefaultChromaticMode());
    const bool mono = mode == QLatin1String(kMonoBitsSharp);
    if (!mono && mode != QLatin1String(kColorBitsSharp)) {
        appLog(QStringLiteral("No need to save corrected LUT to Bits# for '%1' chromatic mode").arg(mode));
        // A mode that needs no table counts as success, so the caller does not take it for a
        // failed write.
        return true;
    }
    if (!gammaCalibration.contains(gamma::kReadingSets)) {
        appLog(QStringLiteral("ReadingSets missing"));
        return false;
    }
    const Dictionary sets = gammaCalibration.dictionaryValue(gamma::kReadingSets);
    // All four sets are examined whatever the mode, so a mono calibration may log missing colour
    // sets and still succeed.
    GunFit fits[4];
    for (int k = 0; k < 4; ++k)
        fits[k] = fitOf(sets, kExaminedSets[k]);

    std::array<float, 3> exponent{}, maximum{};
    if (mono) {
        if (!fits[3].parameters) {
            constexpr int white[] = {3};
            appLog(gunFitsLine(fits, white, 1));
            return false;
        }
        // Mono drives the three columns from the white fit, so they come out identical.
        exponent.fill(fits[3].exponent);
        maximum.fill(fits[3].maximum);
    } else {
        if (!fits[0].parameters || !fits[1].parameters || !fits[2].parameters) {
            constexpr int colours[] = {0, 1, 2};
            appLog(gunFitsLine(fits, colours, 3));
            return false;
        }
        for (int gun = 0; gun < 3; ++gun) {
            exponent[size_t(gun)] = fits[gun].exponent;
            maximum[size_t(gun)] = fits[gun].maximum;
        }
    }
    const QString folder = bitsSharpFolder();
    QString error;
    // The file is attempted only once the folder exists. If creating the folder fails, error stays
    // empty and the log line ends without a reason.
    if (!QDir().mkpath(folder)
        || !plist::replaceFileWhole(folder + fileName, bitsSharpTable(exponent, maximum), &error)) {
        logError(QStringLiteral("saveBitsSharpHardwareLUTtoFile"),
                 QStringLiteral("cannot write %1: %2").arg(folder + fileName, error));
        return false;
    }
    return true;
}

}  // namespace tp

/*
 * Moves a colour between its texts and display RGB and keeps it in step with the pane's strength
 * field. A conversion goes from one space's texts into the shared R, G and B and from there into
 * the target space, so the step to RGB has to run first. Edits end in controlTextDidEndEditing,
 * switches in selectColorSpace, and a luminance set by the pane in updateLuminance, which hands on
 * to the edit path. Failures travel as result codes and raise calibrationMissing, which stays up
 * until the next selectColorSpace. In contrast mode vectorscaling is taken before a switch
 * converts and used by updateContrastInfo afterwards.
 */
#include "editors/visual/ColorSpaceModel_p.h"

#include "model/colour/ColourSpaces.h"
#include "model/files/Log.h"
#include "model/numerics/PsychDisplay.h"
#include "model/parameters/ParameterFormat.h"
#include "model/values/PropertyList.h"

#include <algorithm>
#include <cmath>

namespace tp {

namespace {

const QString kName = QStringLiteral("Name");
const std::array<QString, 3> kValueKeys{QStringLiteral("Val1"), QStringLiteral("Val2"), QStringLiteral("Val3")};
const QString kOne = QStringLiteral("1.0");

bool isPlainNumber(const QString& text) { return whatIsParameter(text) == SingleNumber; }

// Writes six decimals, so 0.5 becomes "0.500000"; a converted value loses whatever lies beyond
// them when it is read back from the field.
QString fieldText(double value) { return QString::asprintf("%f", value); }

// The component that carries the luminance of a space; -1 where all three do (RGB, Achromatic) or
// none does (LMS).
constexpr std::array<int, 9> kLuminanceComponent{2, 0, -1, -1, 1, -1, 0, 0, 2};

// The matrix must be present, since the optional is dereferenced unchecked; callers get here only
// after returnCSMatrix reported no error.
int multiply(const std::optional<Matrix3>& matrix, const double* in, double* out)
{
    MulMat3toVect3(matrix->data(), in, out);
    return ColorSpaceModel::Converted;
}

}  // namespace

QStringList ColorSpaceModel::spaceNames()
{
    QStringList names;
    for (const auto& space : kSpaces)
        names << QString::fromUtf8(space.name);
    return names;
}

// Turns the 1-based code into the 0-based index used by fields and kSpaces: HSB has code 1 and
// index 0. Unknown names give -1, which callers must test before indexing; the switches add 1
// again to compare with the code constants.
int ColorSpaceModel::spaceIndex(const QString& name)
{
    const int code = ColorSpaceCode(name);
    return code >= 1 && code <= 9 ? code - 1 : -1;
}

ColorSpaceModel::ColorSpaceModel(ColorSpaceOwner& owner) : owner(owner) {}

// Settles mode and space first, then lets selectColorSpace(false) do the converting. Properties
// count only if their space is allowed; otherwise the first allowed space is shown with all
// components at 1.0. With an empty allowed list the previous space stays.
void ColorSpaceModel::setViewWithProperties(const std::optional<Dictionary>& properties,
                                            const QStringList& enabled, const QString& info)
{
    enabledColorSpaces = enabled;
    if (info == QLatin1String("Contrast")) {
        lengthInfoType = kContrastMode;
    } else if (info == QLatin1String("Luminance")) {
        lengthInfoType = kLuminanceMode;
    } else {
        lengthInfoType = kUnknownMode;
        appLog(QStringLiteral("Error in [ColorSpaceView setViewWithProperties]: unknown length info type '%1'!")
                   .arg(info));
    }
    const QString name = properties ? properties->stringValue(kName) : QString();
    if (properties && enabledColorSpaces.contains(name)) {
        setTriStimulusValues(*properties);
        currentColorSpace = name;
        selectedSpace = name;
    } else if (!enabledColorSpaces.isEmpty()) {
        // Only this fallback turns an unknown mode into contrast mode. With accepted properties
        // the mode stays unknown, and then neither isContrast nor isLuminance holds.
        if (lengthInfoType == kUnknownMode)
            lengthInfoType = kContrastMode;
        currentColorSpace = enabledColorSpaces.first();
        selectedSpace = currentColorSpace;
        const int space = spaceIndex(currentColorSpace);
        if (space >= 0)
            fields[space] = {kOne, kOne, kOne};
    }
    // Current and selected space are the same here, so this converts the colour to RGB and back
    // without rewriting its texts. It still matters: it sets R, G and B and finds out whether the
    // needed matrices exist.
    selectColorSpace(false);
}

Dictionary ColorSpaceModel::getViewProperties() const
{
    // The name has to be in the dictionary first, because getTriStimulusValues reads it from there
    // to choose the texts.
    Dictionary properties{{kName, selectedSpace}};
    getTriStimulusValues(properties);
    return properties;
}

void ColorSpaceModel::setTriStimulusValues(const Dictionary& values)
{
    const QString name = values.stringValue(kName);
    const int space = spaceIndex(name);
    if (space < 0) {
        appLog(QStringLiteral("Error in [ColorSpaceView setTriStimulusValues]: unknown color space entitled %1!")
                   .arg(name));
        return;
    }
    // Absent components count as 1, both as text and as number.
    std::array<float, 3> rgb{};
    for (int k = 0; k < 3; ++k) {
        const bool present = values.contains(kValueKeys[k]);
        fields[space][k] = present ? values.stringValue(kValueKeys[k]) : kOne;
        rgb[k] = present ? values.floatValue(kValueKeys[k]) : 1.0f;
    }
    // In contrast mode an achromatic colour has no direction to choose, so whatever was stored is
    // replaced by 1.0 three times.
    if (isContrast() && space == AchromaticColorSpace - 1)
        fields[space] = {kOne, kOne, kOne};
    // These are the raw components, whatever the space. When called from setViewWithProperties,
    // the selectColorSpace that follows replaces them with display RGB, provided the texts are
    // plain numbers and the matrices are found.
    R = rgb[0];
    G = rgb[1];
    B = rgb[2];
}

void ColorSpaceModel::getTriStimulusValues(Dictionary& values) const
{
    const QString name = values.stringValue(kName);
    const int space = spaceIndex(name);
    if (space < 0) {
        appLog(QStringLiteral("Error in [ColorSpaceView getTriStimulusValues]: unknown color space entitled %1!")
                   .arg(name));
        return;
    }
    for (int k = 0; k < 3; ++k)
        values.setValue(kValueKeys[k], fields[space][k]);
}

// Stores the text only, and ignores indices out of range. Nothing is converted until
// controlTextDidEndEditing runs.
void ColorSpaceModel::setField(int space, int component, const QString& text)
{
    if (space >= 0 && space < 9 && component >= 0 && component < 3)
        fields[space][component] = text;
}

std::optional<Matrix3> ColorSpaceModel::returnCSMatrix(int index, int* error) const
{
    // Loaded once, so that the tests and the copies below all see the same display record.
    const auto display = thePsychDisplay.load();
    std::optional<Matrix3> matrix;
    if (display) {
        switch (index) {
        case RGBtoXYZ: matrix = display->RGBtoXYZ; break;
        case RGBtoLMS: matrix = display->RGBtoLMS; break;
        case XYZtoRGB: matrix = display->XYZtoRGB; break;
        case LMStoRGB: matrix = display->LMStoRGB; break;
        case ReferenceWhite:
            if (display->XYZref)
                matrix = Matrix3{(*display->XYZref)[0], (*display->XYZref)[1], (*display->XYZref)[2]};
            break;
        default: break;
        }
    }
    // Covers a missing display record, a matrix absent from it and an unknown index alike. On
    // success error is not written, so callers must set it to Converted beforehand.
    if (!matrix) {
        *error = MissingMatrix;
        return std::nullopt;
    }
    // A matrix with a not-a-number is still returned, so callers must look at the code and not
    // just at whether there is a value. The white is exempt from this test.
    if (index != ReferenceWhite && !checkMatrixValidity(*matrix)) {
        *error = InvalidMatrix;
        displayMatrix(matrix->data(), "invalid colour matrix");
    }
    return matrix;
}

// Only a not-a-number makes a matrix invalid; infinite values pass.
bool ColorSpaceModel::checkMatrixValidity(const Matrix3& matrix)
{
    return std::none_of(matrix.begin(), matrix.end(), [](double v) { return std::isnan(v); });
}

// The guns of the colour t of the space (by its index) into rgb, and the conversion's code: a missing
// or invalid matrix leaves rgb as it was.
int ColorSpaceModel::spaceToRGB(int space, const double* t, double* rgb)
{
    int code = Converted;
    // Runs the conversion only if the matrix lookup left no error in code, which is how a failure
    // leaves rgb untouched.
    auto withMatrix = [&](int index, auto&& convert) {
        const auto matrix = returnCSMatrix(index, &code);
        if (code != MissingMatrix && code != InvalidMatrix)
            convert(matrix);
    };
    // L*a*b* and L*u*v* are relative to a white, so they need the reference white as well as the
    // matrix. Without either one, rgb is not written.
    auto throughXYZ = [&](auto&& toXYZ, const char* title) {
        withMatrix(XYZtoRGB, [&](const std::optional<Matrix3>& matrix) {
            const auto white = returnCSMatrix(ReferenceWhite, &code);
            if (code == MissingMatrix)
                return;
            double XYZ[3];
            toXYZ(t, white->data(), XYZ);
            appLogf("%s= [%f,%f,%f] with Reference White = [%f,%f,%f]", title, XYZ[0], XYZ[1], XYZ[2],
                    (*white)[0], (*white)[1], (*white)[2]);
            multiply(matrix, XYZ, rgb);
        });
    };
    switch (space + 1) {
    case HSBColorSpace: code = convertHSBtoRGB(t, rgb); break;
    case LabColorSpace: throughXYZ(LabtoXYZ, "LabtoXYZ"); break;
    case LuvColorSpace: throughXYZ(LuvtoXYZ, "LuvtoXYZ"); break;
    case LMSColorSpace:
        withMatrix(LMStoRGB, [&](const std::optional<Matrix3>& matrix) {
            multiply(matrix, t, rgb);
            if (isContrast())
                MaxVector(rgb, rgb, 1.0);
        });
        break;
    case RGBColorSpace:
        std::copy(t, t + 3, rgb);
        if (isContrast())
            MaxVector(rgb, rgb, 1.0);
        break;
    case XYZColorSpace:
        withMatrix(XYZtoRGB, [&](const std::optional<Matrix3>& matrix) { multiply(matrix, t, rgb); });
        break;
    case xyYColorSpace:
        withMatrix(XYZtoRGB, [&](const std::optional<Matrix3>& matrix) {
            double XYZ[3];
            xyYtoXYZ(t, XYZ);
            multiply(matrix, XYZ, rgb);
        });
        break;
    case YuvprimeColorSpace:
        withMatrix(XYZtoRGB, [&](const std::optional<Matrix3>& matrix) {
            double XYZ[3];
            YuvprimetoXYZ(t, XYZ);
            multiply(matrix, XYZ, rgb);
        });
        break;
    // In contrast mode the components are ignored and the direction is (1, 1, 1); in the other
    // modes they are the guns themselves.
    case AchromaticColorSpace:
        if (isContrast())
            std::fill(rgb, rgb + 3, 1.0);
        else
            std::copy(t, t + 3, rgb);
        break;
    }
    return code;
}

int ColorSpaceModel::convertColorSpacetoRGBfrom(const QString& name, const double* t, bool* produced)
{
    if (produced)
        *produced = false;
    const int space = spaceIndex(name);
    if (space < 0) {
        appLog(QStringLiteral(
                   "Error in [ColorSpaceView convertColorSpacetoRGBfrom]: unknown color space entitled %1!")
                   .arg(name));
        return Converted;
    }
    // Converted into a local triple, so that a missing or invalid matrix returns below with R, G
    // and B still holding the previous colour.
    double rgb[3] = {0.0, 0.0, 0.0};
    int code = spaceToRGB(space, t, rgb);
    if (code == MissingMatrix || code == InvalidMatrix) {
        reportFailedConversionToRGB(code);
        return code;
    }
    // Any other failure code is reported too, but its triple is still stored and counts as
    // produced.
    if (code != Converted)
        reportFailedConversionToRGB(code);
    R = float(rgb[0]);
    G = float(rgb[1]);
    B = float(rgb[2]);
    if (produced)
        *produced = true;
    // Range is judged only in luminance mode, and above is tested before below: (1.2, -0.1, 0.5)
    // gives AboveDisplayRange although one gun is negative. These codes do not raise
    // calibrationMissing.
    if (isLuminance() && code == Converted) {
        if (R > 1.0f || G > 1.0f || B > 1.0f)
            code = AboveDisplayRange;
        else if (R < 0.0f || G < 0.0f || B < 0.0f)
            code = BelowDisplayRange;
    }
    return code;
}

void ColorSpaceModel::reportFailedConversionToRGB(int code)
{
    appLog(QStringLiteral("Warning in [ColorSpaceView convertColorSpacetoRGBfrom]: the conversion failed!"));
    appLog(QStringLiteral("Warning in [ColorSpaceView convertColorSpacetoRGBfrom]: error code %1").arg(code));
    calibrationMissing = true;
}

// Works on the R, G and B left by the last conversion or correction. The result is built locally
// and copied to out at the end, so a matrix failure leaves the caller's triple alone.
int ColorSpaceModel::convertColorSpacefromRGBto(const QString& name, double* out, bool* produced)
{
    if (produced)
        *produced = false;
    const int space = spaceIndex(name);
    if (space < 0) {
        appLog(QStringLiteral(
                   "Error in [ColorSpaceView convertColorSpacefromRGBto]: unknown color space entitled %1!")
                   .arg(name));
        return Converted;
    }
    const double rgb[3] = {R, G, B};
    double result[3] = {0.0, 0.0, 0.0};
    int code = Converted;
    auto withMatrix = [&](int index, auto&& convert) {
        const auto matrix = returnCSMatrix(index, &code);
        if (code != MissingMatrix && code != InvalidMatrix)
            convert(matrix);
    };
    auto fromXYZ = [&](auto&& convert) {
        withMatrix(RGBtoXYZ, [&](const std::optional<Matrix3>& matrix) {
            double XYZ[3];
            multiply(matrix, rgb, XYZ);
            convert(XYZ);
        });
    };
    auto againstWhite = [&](auto&& convert) {
        fromXYZ([&](const double* XYZ) {
            const auto white = returnCSMatrix(ReferenceWhite, &code);
            if (code != MissingMatrix)
                convert(XYZ, white->data(), result);
        });
    };
    switch (space + 1) {
    case HSBColorSpace:
        code = convertRGBtoHSB(rgb, result);
        // A grey has no defined hue; a not-a-number would otherwise be written into the field as
        // text.
        if (std::isnan(result[0]))
            result[0] = 0.0;
        break;
    case LabColorSpace: againstWhite(XYZtoLab); break;
    case LuvColorSpace: againstWhite(XYZtoLuv); break;
    case LMSColorSpace:
        withMatrix(RGBtoLMS, [&](const std::optional<Matrix3>& matrix) {
            multiply(matrix, rgb, result);
            MaxVector(result, result, 1.0);
        });
        break;
    case RGBColorSpace: std::copy(rgb, rgb + 3, result); break;
    case XYZColorSpace: fromXYZ([&](const double* XYZ) { std::copy(XYZ, XYZ + 3, result); }); break;
    case xyYColorSpace: fromXYZ([&](const double* XYZ) { XYZtoxyY(XYZ, result); }); break;
    case YuvprimeColorSpace: fromXYZ([&](const double* XYZ) { XYZtoYuvprime(XYZ, result); }); break;
    case AchromaticColorSpace:
        // Outside contrast mode the grey is the mean of the guns: (0.9, 0.6, 0.3) gives 0.6 three
        // times.
        std::fill(result, result + 3, isContrast() ? 1.0 : (rgb[0] + rgb[1] + rgb[2]) / 3.0);
        break;
    }
    if (code != Converted) {
        appLog(QStringLiteral("Warning in [ColorSpaceView convertColorSpacefromRGBto]: the conversion failed "
                              "with error %1!")
                   .arg(code));
        calibrationMissing = true;
    }
    if (code == MissingMatrix || code == InvalidMatrix)
        return code;
    std::copy(result, result + 3, out);
    if (produced)
        *produced = true;
    return code;
}

// Fills the triple even when it returns false, so the numbers may be used only if all three texts
// are known to be plain.
bool ColorSpaceModel::readTriple(int space, double* triple) const
{
    bool plain = true;
    for (int k = 0; k < 3; ++k) {
        plain = plain && isPlainNumber(fields[space][k]);
        triple[k] = doubleValueOf(fields[space][k]);
    }
    return plain;
}

void ColorSpaceModel::writeTriple(int space, const double* triple)
{
    for (int k = 0; k < 3; ++k)
        fields[space][k] = fieldText(triple[k]);
}

// Finishes an edit in three steps: convert and, in luminance mode, correct the colour; report the
// luminance or contrast; then tell the pane. Texts that are not plain skip the conversion, but the
// pane is still told.
void ColorSpaceModel::controlTextDidEndEditing(bool fromField)
{
    const int space = spaceIndex(currentColorSpace);
    double values[3] = {0.0, 0.0, 0.0};
    const bool plain = space >= 0 && readTriple(space, values);
    bool corrected = false;
    if (plain) {
        const int code = convertColorSpacetoRGBfrom(currentColorSpace, values);
        // Negative guns are cut to 0, then a colour above range is divided by its largest gun,
        // which keeps the ratios of what is left. (1.2, 0.6, -0.3) becomes (1.2, 0.6, 0) and then
        // (1, 0.5, 0). The division is safe from zero because some gun exceeds 1 in that case.
        if (isLuminance() && (code == AboveDisplayRange || code == BelowDisplayRange)) {
            R = std::max(R, 0.0f);
            G = std::max(G, 0.0f);
            B = std::max(B, 0.0f);
            if (code == AboveDisplayRange) {
                const float largest = std::max({R, G, B});
                R /= largest;
                G /= largest;
                B /= largest;
            }
            double back[3];
            bool produced = false;
            // The corrected guns go back into the current space, so that the texts show the colour
            // that is actually kept.
            if (convertColorSpacefromRGBto(currentColorSpace, back, &produced) != Converted)
                appLog(QStringLiteral("Error in controlTextDidEndEditing: unknown reason..."));
            if (produced)
                writeTriple(space, back);
            corrected = true;
        }
    }
    if (isLuminance() && (fromField || corrected))
        updateLuminanceInfo();
    // Runs after a space switch, not after typing in a component field. The pane is updated before
    // its strength is read, and updateContrastInfo must directly follow convertToRGB, whose
    // maximum contrast it uses.
    if (isContrast() && !fromField) {
        owner.updateWithColorSpaceView(false);
        const QString strength = owner.lengthInfoText();
        if (plain && isPlainNumber(strength)) {
            // Made for the largest contrast it leaves behind, read at once by the contrast readout.
            float scratch[3];
            convertToRGB(values, space + 1, scratch, doubleValueOf(strength) / 100.0,
                         ContrastLuminanceType(owner.getContrastLuminanceType()));
            updateContrastInfo();
        }
    }
    owner.updateWithColorSpaceView(true);
}

// Switches from currentColorSpace to selectedSpace, so selectSpace must come before. Without a
// sender the conversion is only tried out and the texts stay as they are.
void ColorSpaceModel::selectColorSpace(bool withSender)
{
    calibrationMissing = false;
    const QString newSpace = selectedSpace;
    const QString oldSpace = currentColorSpace;
    vectorscaling = 1.0f;
    const QString strength = owner.lengthInfoText();
    // Must be taken before the conversions below, while the maximum contrast still belongs to the
    // old space. A strength of 20 with a maximum of 80 gives 0.25; with a maximum of 0 the
    // strength itself is kept.
    if (isContrast() && isPlainNumber(strength)) {
        const float s = float(doubleValueOf(strength));
        const float m = getMaximumContrast();
        vectorscaling = m != 0.0f ? s / m : s;
    }
    const int oldIndex = spaceIndex(oldSpace);
    const int newIndex = spaceIndex(newSpace);
    double values[3];
    if (oldIndex >= 0 && readTriple(oldIndex, values)) {
        double converted[3];
        bool produced = false;
        const int toRGB = convertColorSpacetoRGBfrom(oldSpace, values);
        const int fromRGB = convertColorSpacefromRGBto(newSpace, converted, &produced);
        // A missing matrix cancels the switch: the selection returns to the old space and the pane
        // is not told, while calibrationMissing stays set for the view.
        if (toRGB == MissingMatrix || fromRGB == MissingMatrix) {
            selectedSpace = oldSpace;
            return;
        }
        if (withSender && produced && newIndex >= 0)
            writeTriple(newIndex, converted);
    }
    // Also reached when the old texts are not plain numbers; the new space then shows the texts it
    // already had.
    currentColorSpace = newSpace;
    if (isLuminance() && !withSender) {
        updateLuminance();
    } else if (isLuminance()) {
        updateLuminanceInfo();
        owner.updateWithColorSpaceView(true);
    } else if (isContrast() && withSender) {
        controlTextDidEndEditing(false);
    }
}

// Puts the pane's strength, in percent, into the component that carries luminance. All three texts
// must be plain numbers, otherwise nothing changes, the strength field included.
void ColorSpaceModel::updateLuminance()
{
    const QString strength = owner.lengthInfoText();
    const int space = spaceIndex(currentColorSpace);
    if (space < 0 || !isPlainNumber(strength) || !iSScalarDefined(false))
        return;
    const double L = doubleValueOf(strength);
    owner.setLengthInfoText(QString::asprintf("%.1f", L));
    const double l = L / 100.0;
    auto& triple = fields[space];
    switch (space + 1) {
    case HSBColorSpace: triple[2] = fieldText(l); break;
    case LabColorSpace: triple[0] = fieldText(LabLuminance(l)); break;
    case LuvColorSpace: triple[0] = fieldText(LuvLuminance(l)); break;
    case XYZColorSpace: triple[1] = fieldText(l); break;
    case xyYColorSpace: triple[2] = fieldText(l); break;
    case YuvprimeColorSpace: triple[0] = fieldText(l); break;
    case AchromaticColorSpace: triple = {fieldText(l), fieldText(l), fieldText(l)}; break;
    case RGBColorSpace: {
        double rgb[3];
        readTriple(space, rgb);
        // RGB has no single luminance component, so all guns are scaled until their mean is l. For
        // 30 percent and (1, 0.5, 0) the sum is 1.5 and the factor 0.6, giving (0.6, 0.3, 0).
        // Black has no ratios to keep and stays black.
        const double sum = rgb[0] + rgb[1] + rgb[2];
        if (sum != 0.0) {
            for (double& c : rgb)
                c *= 3.0 * l / sum;
            writeTriple(space, rgb);
        }
        break;
    }
    default: break;
    }
    if (space + 1 != RGBColorSpace && space + 1 != LMSColorSpace)
        owner.resetLengthInfoBackground();
    // The new luminance may push the colour out of range; this corrects it and then reports the
    // luminance really reached.
    controlTextDidEndEditing(false);
}

// The reverse of updateLuminance: reads the texts and reports percent. LMS has no luminance here
// and reports nothing.
void ColorSpaceModel::updateLuminanceInfo()
{
    const int space = spaceIndex(currentColorSpace);
    if (space < 0 || space + 1 == LMSColorSpace || !iSScalarDefined(true))
        return;
    const auto& triple = fields[space];
    const int component = kLuminanceComponent[space];
    const double value = component >= 0 ? doubleValueOf(triple[component]) : 0.0;
    double percent = 0.0;
    switch (space + 1) {
    case LabColorSpace: percent = LuminanceFromLab(value) * 100.0; break;
    case LuvColorSpace: percent = LuminanceFromLuv(value) * 100.0; break;
    case RGBColorSpace:
    case AchromaticColorSpace:
        // The mean of the guns in percent, so (1, 0.5, 0) reports 50.
        percent = (doubleValueOf(triple[0]) + doubleValueOf(triple[1]) + doubleValueOf(triple[2])) * 100.0 / 3.0;
        break;
    default: percent = value * 100.0; break;
    }
    owner.updateColorSpaceViewWithLengthInfo(float(percent));
}

void ColorSpaceModel::updateContrastInfo()
{
    // With a share of 0.25 and a new maximum of 60 the pane gets 15.
    owner.updateColorSpaceViewWithLengthInfo(vectorscaling * getMaximumContrast());
}

bool ColorSpaceModel::iSScalarDefined(bool luminanceOnly) const
{
    const int space = spaceIndex(currentColorSpace);
    if (space < 0)
        return true;
    const auto& triple = fields[space];
    if (luminanceOnly) {
        if (space + 1 == LMSColorSpace)
            return true;
        // RGB and Achromatic have no single component (-1) and go on to the test of all three.
        if (const int component = kLuminanceComponent[space]; component >= 0)
            return isPlainNumber(triple[component]);
    }
    return std::all_of(triple.begin(), triple.end(), isPlainNumber);
}

}  // namespace tp

#pragma once
// The colour entry without its widgets: a colour given as three texts in one of nine colour spaces,
// the allowed spaces, contrast or luminance mode, and the conversions through display RGB with the
// colour matrices of the current display record (thePsychDisplay) when the user switches space.
// In luminance mode an edited colour is kept inside the display's range and its luminance is
// reported; in contrast mode the strength keeps its share of the largest contrast the display can
// reach in the colour's direction. Texts that are not one plain number (variables, expressions) are
// never converted or rewritten. The view (ColorSpaceView) shows these values and hands the user's
// edits back; the containing pane answers ColorSpaceOwner. Main thread only.

#include "model/numerics/NumericHelpers.h"

#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace tp {

class Dictionary;

// What the colour entry asks of the pane that contains it.
class ColorSpaceOwner {
public:
    virtual ~ColorSpaceOwner() = default;
    // The entry changed; with doUpdate the pane also refreshes what depends on the colour.
    virtual void updateWithColorSpaceView(bool doUpdate) = 0;
    // The luminance (percent) of the entry, or the contrast that keeps the strength's share.
    virtual void updateColorSpaceViewWithLengthInfo(float lengthInfo) = 0;
    // The title of the pane's current modulation type ("Contrast", "Luminance", ...).
    virtual QString getContrastLuminanceType() const = 0;
    // The pane's strength field (percent), which the entry reads and, applying a luminance,
    // rewrites; its background returns to white once a luminance was applied.
    virtual QString lengthInfoText() const = 0;
    virtual void setLengthInfoText(const QString& text) = 0;
    virtual void resetLengthInfoBackground() = 0;
};

class ColorSpaceModel {
public:
    // The nine spaces in the order of their ColorSpaceCode, with the names of their three fields.
    struct Space {
        const char* name;
        std::array<const char*, 3> fields;
    };
    static constexpr std::array<Space, 9> kSpaces{{
        {"HSB", {"HSB_H", "HSB_S", "HSB_B"}},
        {"L*a*b*", {"Lab_L", "Lab_a", "Lab_b"}},
        {"LMS", {"LMS_L", "LMS_M", "LMS_S"}},
        {"RGB", {"RGB_R", "RGB_G", "RGB_B"}},
        {"XYZ", {"XYZ_X", "XYZ_Y", "XYZ_Z"}},
        {"Achromatic", {"A_R", "A_G", "A_B"}},
        {"Yu'v'", {"Yuvprime_Y", "Yuvprime_u", "Yuvprime_v"}},
        {"L*u*v*", {"Luv_L", "Luv_u", "Luv_v"}},
        {"xyY", {"xyY_x", "xyY_y", "xyY_Y"}},
    }};
    static QStringList spaceNames();

    // Modes of the entry.
    static constexpr long kUnknownMode = -1;
    static constexpr long kContrastMode = 0;
    static constexpr long kLuminanceMode = 1;

    // Result codes of the conversions and the matrix lookup.
    enum Result : int {
        Converted = 0,
        MissingMatrix = 1,
        InvalidMatrix = 2,
        AboveDisplayRange = 3,
        BelowDisplayRange = 4,
        HSBFailed = 257,
    };
    // Indices of returnCSMatrix in the current display record.
    enum MatrixIndex : int { RGBtoXYZ = 0, ReferenceWhite = 1, RGBtoLMS = 2, XYZtoRGB = 3, LMStoRGB = 4 };

    explicit ColorSpaceModel(ColorSpaceOwner& owner);

    // ---- What the pane calls ----
    // Shows a colour-space dictionary (or none) with the allowed spaces and the mode word
    // ("Contrast" or "Luminance").
    void setViewWithProperties(const std::optional<Dictionary>& properties,
                               const QStringList& enabledColorSpaces, const QString& info);
    // {"Name": the selected space, "Val1" to "Val3": its three texts}.
    Dictionary getViewProperties() const;
    void updateLuminance();
    void enableTrichromaticParameters(bool enabled) { trichromaticEnabled = enabled; }

    // ---- What the view calls ----
    // The user chose a space in the pop-up (selectSpace first); withSender false when the entry
    // switches itself. The view ends any pending field edit before.
    void selectSpace(const QString& name) { selectedSpace = name; }
    void selectColorSpace(bool withSender);
    // A component field of the current space was edited (setField first); fromField false when the
    // entry finishes an edit itself.
    void setField(int space, int component, const QString& text);
    void controlTextDidEndEditing(bool fromField);
    void updateLuminanceInfo();
    void updateContrastInfo();
    bool validateMenuItem(const QString& title) const { return enabledColorSpaces.contains(title); }

    // ---- The entry's state, as the view shows it ----
    QString field(int space, int component) const { return fields[space][component]; }
    QString selectedColorSpace() const { return selectedSpace; }
    QString getCurrentColorSpace() const { return currentColorSpace; }
    QStringList getEnabledColorSpaces() const { return enabledColorSpaces; }
    long getLengthInfoType() const { return lengthInfoType; }
    bool isCalibrationMissing() const { return calibrationMissing; }
    bool areTrichromaticParametersEnabled() const { return trichromaticEnabled; }
    float R = 0.0f;
    float G = 0.0f;
    float B = 0.0f;
    float vectorscaling = 1.0f;

    // ---- Steps, open for tests ----
    void setTriStimulusValues(const Dictionary& values);
    // Fills "Val1" to "Val3" with the texts of the space named by "Name".
    void getTriStimulusValues(Dictionary& values) const;
    // Converts the triple of a space to display RGB (R, G, B); produced tells whether a triple was
    // made (not for a name outside the nine, which leaves R, G, B as they were).
    int convertColorSpacetoRGBfrom(const QString& space, const double* triple, bool* produced = nullptr);
    // Converts R, G, B into a space; the triple is left as it was when produced is false.
    int convertColorSpacefromRGBto(const QString& space, double* triple, bool* produced = nullptr);
    // A matrix (or for ReferenceWhite the white in its first three values) of the current display
    // record; error becomes 1 when it is absent or the index unknown, 2 when it holds a not-a-number.
    std::optional<Matrix3> returnCSMatrix(int index, int* error) const;
    static bool checkMatrixValidity(const Matrix3& matrix);
    // Whether the current space's luminance component (with luminanceOnly) or all three components
    // hold plain numbers.
    bool iSScalarDefined(bool luminanceOnly) const;

private:
    int spaceToRGB(int space, const double* t, double* rgb);
    static int spaceIndex(const QString& name);
    bool isContrast() const { return lengthInfoType == kContrastMode; }
    bool isLuminance() const { return lengthInfoType == kLuminanceMode; }
    void writeTriple(int space, const double* triple);
    bool readTriple(int space, double* triple) const;
    void reportFailedConversionToRGB(int code);

    ColorSpaceOwner& owner;
    std::array<std::array<QString, 3>, 9> fields;
    QStringList enabledColorSpaces{QStringLiteral("RGB"), QStringLiteral("LMS")};
    QString currentColorSpace;
    QString selectedSpace;
    long lengthInfoType = kContrastMode;
    bool calibrationMissing = false;
    bool trichromaticEnabled = true;
};

}  // namespace tp

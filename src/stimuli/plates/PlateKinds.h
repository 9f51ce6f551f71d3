#pragma once
// What a pseudo-isochromatic plate shows, as its properties name it: the figure hidden in the plate
// ("Target") and the outline of the field of disks ("Background"). Names compare exactly, letter
// case included; any other text gives the default annulus and the circular field.

#include "model/values/PropertyList.h"
#include "stimuli/previews/PropertyCodes_p.h"

namespace tp {

namespace PlateTarget {
constexpr int Annulus = 0;  // any other "Target" text
constexpr int SingleDigit = 1;
constexpr int TwoDigitNumber = 2;
constexpr int Form = 3;
constexpr int LandoltC = 4;
constexpr int TumblingE = 5;
constexpr int HOTV = 6;
constexpr int Sloan = 7;
constexpr int Custom = 8;
constexpr int Image = 9;
}  // namespace PlateTarget

namespace PlateBackground {
constexpr int Disk = 0;  // any other "Background" text
constexpr int Square = 1;
}  // namespace PlateBackground

struct PlateKinds {
    int target = PlateTarget::Annulus;
    int background = PlateBackground::Disk;
};

inline constexpr NamedCode kPlateTargetNames[] = {
    {"Single Digit", PlateTarget::SingleDigit}, {"2-digit Number", PlateTarget::TwoDigitNumber},
    {"Form", PlateTarget::Form},                {"Landolt-C", PlateTarget::LandoltC},
    {"Tumbling E", PlateTarget::TumblingE},     {"HOTV", PlateTarget::HOTV},
    {"Sloan", PlateTarget::Sloan},              {"Custom", PlateTarget::Custom},
    {"Image", PlateTarget::Image},
};
inline constexpr NamedCode kPlateBackgroundNames[] = {{"Disk", PlateBackground::Disk},
                                                      {"Square", PlateBackground::Square}};
inline constexpr CodeRule<PlateKinds> kPlateKindRules[] = {
    {"Target", kPlateTargetNames, PlateTarget::Annulus, &PlateKinds::target},
    {"Background", kPlateBackgroundNames, PlateBackground::Disk, &PlateKinds::background},
};

// The target and background codes of a plate's properties.
inline PlateKinds readPlateKinds(const Dictionary& properties)
{
    return readCodes<PlateKinds>(properties, kPlateKindRules);
}

}  // namespace tp

#pragma once
// The position entry without its widgets: the coordinate system ("Cartesian", "Polar",
// "Mouse-Driven"), the two position texts with their steppers, the labels and the steppers'
// ranges. Every change reaches the embedding editor (CoordinateSpaceClient). CoordinateView shows
// these values and hands the user's edits back. Main thread only.

#include <QString>
#include <QStringList>

namespace tp {

class CoordinateSpaceClient;
class Dictionary;

class CoordinateModel {
public:
    static constexpr const char* kCartesian = "Cartesian";
    static constexpr const char* kPolar = "Polar";
    static constexpr const char* kMouseDriven = "Mouse-Driven";
    static QStringList coordinateTitles();

    struct StepperRange {
        double minimum;
        double maximum;
        double increment;
        bool operator==(const StepperRange&) const = default;
    };
    // One of the two position entries: its label, text, stepper and range.
    struct Entry {
        QString label;
        QString text;
        double stepperValue = 0.0;
        StepperRange range{-100.0, 100.0, 1.0};
    };

    // The editor told of every change; none at creation.
    void setStimulusDataSource(CoordinateSpaceClient* client) { stimulusDataSource = client; }

    // Removes "XPosition" and "YPosition" from the dictionary, then shows "PositionCoordinates"
    // ("Cartesian" when absent), "PositionXR" and "PositionYTheta" ("0." when absent).
    void setViewWithProperties(Dictionary& properties);
    // Writes "PositionCoordinates", "PositionXR" and "PositionYTheta".
    void getViewProperties(Dictionary& properties) const;

    // The pop-up chose a system (selectCoordinates first).
    void selectCoordinates(const QString& title) { coordinates = title; }
    void selectCoordinateSpace();
    // A field was edited (its stepper follows), or a stepper moved (its field follows).
    void setFieldText(int entry, const QString& text);
    void setStepperValue(int entry, double value);

    QString selectedCoordinates() const { return coordinates; }
    const Entry& entry(int index) const { return index == 0 ? xr : ytheta; }
    bool fieldsEnabled() const { return enabled; }

private:
    Entry& entryAt(int index) { return index == 0 ? xr : ytheta; }
    static double clamped(const Entry& entry, double value);
    void tellDataSource();

    QString coordinates = QString::fromLatin1(kCartesian);
    Entry xr{QStringLiteral("x"), {}, 0.0, {-100.0, 100.0, 1.0}};
    Entry ytheta{QStringLiteral("y"), {}, 0.0, {-100.0, 100.0, 1.0}};
    bool enabled = true;
    CoordinateSpaceClient* stimulusDataSource = nullptr;
};

}  // namespace tp

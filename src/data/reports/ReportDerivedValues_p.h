#pragma once
// The figures a report derives from an event's properties: the facts of the display's
// calibration and the mean luminance of the background, the convergence point of a staircase,
// the prose of a procedure's response rule, prose lists, and the varying element amounts of
// multi-element stimuli. Each writes its entries into the event's working copy.

#include "model/values/PropertyList.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace tp {

class CalibrationSource;

// A property key from its Latin-1 name.
inline QString reportKey(const char* name) { return QString::fromLatin1(name); }

// "a", "a and b", "a, b and c"; "a, b or c" with the conjunction "or".
QString proseList(const QStringList& items, const QString& conjunction = QStringLiteral("and"));

// What a calibration holds of the display, in a sentence: the parts that were measured (its size,
// its luminance response, its primaries) and with what, or that the display's settings were used
// without measurement.
QString calibrationSentence(const QString& name, const Dictionary& calibration);

// "CALIBRATION" (the sentence above), "DISPLAYNAME", "SPECTROMETER_DEVICE", "COLORCALIBRATION",
// "PHOTOMETER_DEVICE" and "MEAN_LUMINANCE" from the calibration that the experiment's display
// settings name; nothing when the settings or the calibration are missing.
void addCalibrationFacts(Dictionary& properties, CalibrationSource* calibrations);

// The luminance of the background colour ("r;g;b;a") from the gamma calibration's reading sets
// under the chromatic mode; none when the mode, the colour or the readings do not give one.
std::optional<double> meanLuminance(const Dictionary& gammaCalibration, const QString& chromaticMode,
                                    const QString& backgroundColour);

// The percentage at which the staircase converges ("%0.2f"), from "NbGood", "NbWrong", the step
// rates and the step size; none without "NbGood" and "NbWrong".
std::optional<QString> thresholdCriterion(const Dictionary& properties);

// "VARIABLENBELEMENTS" inside "RDK", "MEF" and "SSS" when the amount of elements varies; its
// emphasised text is HTML, so its path ("RDK:VARIABLENBELEMENTS") joins markupEntries.
void addElementAmounts(Dictionary& properties, QSet<QString>& markupEntries);

// "RUNTIME", a dictionary with an entry for each property whose value a run sets (a variable, or an
// expression of variables): the words that name it, "the variable <em>Tilt</em>" or "the expression
// abs(<em>Coherence</em>)", so that a template writes them where it would write a number and its
// unit ($[RUNTIME:Contrast?YES]{...}). Its entries are HTML and join markupEntries.
void addRunTimeValues(Dictionary& properties, QSet<QString>& markupEntries);

// The same inside an element set's dictionary (shared with the working copy): "RUNTIME_DotSpeed"
// beside "DotSpeed" when a run sets it, its path ("RDK:RUNTIME_DotSpeed") joining markupEntries.
void addSetRunTimeValues(Dictionary set, const QString& setKey, QSet<QString>& markupEntries);

// Words for settings that a stored value names: "SPACINGWORDS" ("equally spaced") from
// "SelectionLevel", "TRIALORDERWORDS" from a design's trial order, "SHAPEMODEWORDS" ("filled") from
// a shape's drawing mode; and of a design of several conditions "CONDITIONORDERWORDS" from the
// condition order its run follows, with "CONDITIONSMIXED" when the run mixes their trials rather
// than taking them in blocks.
void addSettingWords(Dictionary& properties);

}  // namespace tp

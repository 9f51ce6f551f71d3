/*
 * Holds the state behind the display page and turns it into geometry. InitDisplay reads the mode
 * strings, initDisplayComboBox and initResolutionComboBox build the two item lists from them, and
 * getResolutionDetails parses the chosen title back into numbers. updateFOVinfo combines those
 * numbers with the screen size, the viewing distance and an optional calibration, so the selection
 * has to be settled before the geometry is computed. Field text is kept twice, as it reads now and
 * as it was last shown, and a field's action compares the two before it touches the values in
 * force. Views learn of new values through changed().
 */
#include "app/display/DisplayPreferences_p.h"

#include "app/preferences/Preferences_p.h"
#include "model/files/Log.h"
#include "model/numerics/ViewingGeometry.h"
#include "presentation/display/DirectDisplay.h"
#include "presentation/display/DisplayServices.h"
#include "presentation/display/RendererReport.h"

#include <cmath>
#include <utility>

namespace tp {

namespace {

// In millimetres. applyPreferences uses it when the stored distance is absent, zero or negative.
constexpr float defaultViewingDistance = 600.0f;

// The whole number at the start of a text, after blanks; conversion stops at the first non-digit.
int leadingInt(QStringView text)
{
    // Blanks go first, so "  60 Hz" gives 60. A text without leading digits gives 0, and "59.94"
    // gives 59 because the point ends the number.
    text = text.trimmed();
    int value = 0;
    qsizetype i = 0;
    const bool negative = i < text.size() && text[i] == QLatin1Char('-');
    if (negative)
        ++i;
    for (; i < text.size() && text[i].isDigit(); ++i)
        value = value * 10 + text[i].digitValue();
    return negative ? -value : value;
}

// Fixed notation, never an exponent: 57.2958 with 2 decimals reads "57.30".
QString number(float value, int decimals)
{
    return QString::number(double(value), 'f', decimals);
}

// The decimals each field is shown with (the two lengths as a reader writes them).
constexpr int fieldDecimals[] = {2, 2, 0, 2, 2, 2};

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

}  // namespace

DisplayPreferences::DisplayPreferences(DirectDisplay& displays, QObject* parent)
    : QObject(parent), displays(displays)
{
    setField(Field::ViewingDistance, distance);
}

// The title is also the value storeSelection writes and resetDisplay looks up, so a change of its
// wording makes stored selections miss and fall back to the first item.
QString DisplayPreferences::displayTitle(int display)
{
    return display == 0 ? QStringLiteral("Main/Internal (%1)").arg(display)
                        : QStringLiteral("External (%1)").arg(display);
}

// ---- The display list ----

void DisplayPreferences::InitDisplay()
{
    DisplayServices services(displays);
    // The selection lists are built from these strings; the full info below feeds the HTML table
    // alone.
    modes = services.GetDisplaysInfo().toStringList();
    const Array full = services.GetDisplaysFullInfo();
    QString html = QStringLiteral("<pre>");
    for (qsizetype display = 0; display < full.count(); ++display) {
        html += QStringLiteral("<b>Display #%1:</b>\n").arg(display);
        for (const Value& value : full.at(display).toArray()) {
            const Dictionary mode = value.toDictionary();
            // Depth decides the two derived columns. A 16-bit mode shows 16 / 3 = 5 bits a sample,
            // a 32-bit mode shows 8.
            const long bits = DirectDisplay::get_value(mode, QStringLiteral("BitsPerPixel"));
            // X gives 8-bit guns in 24- and 32-bit modes, three samples a pixel.
            const long perSample = bits >= 24 ? 8 : bits / 3;
            // Depth is rounded up to whole bytes before multiplying: 15 bits take (15 + 7) / 8 = 2
            // bytes, and 1920 pixels at 32 bits make 1920 * 4 = 7680 bytes a row.
            const long rowBytes = DirectDisplay::get_value(mode, QStringLiteral("Width")) * ((bits + 7) / 8);
            // The finished row is escaped, while the heading above is appended as it is because
            // its bold tags are markup.
            html += escaped(QStringLiteral("%1  x  %2\t\t%3\t%4 x %5\t\t%6\t%7\n")
                                .arg(DirectDisplay::get_value(mode, QStringLiteral("Width")))
                                .arg(DirectDisplay::get_value(mode, QStringLiteral("Height")))
                                .arg(bits)
                                .arg(perSample)
                                .arg(3)
                                .arg(rowBytes)
                                .arg(double(DirectDisplay::get_floatvalue(mode, QStringLiteral("RefreshRate")))));
        }
        html += QLatin1Char('\n');
    }
    modesHtml = html + QStringLiteral("</pre>");
    // displayIndex still names the display selected before this call; updateFOVinfo sets the size
    // again once the new selection is known.
    screen = displaySizeMMforDisplayIndex(displayIndex);
}

void DisplayPreferences::initDisplayComboBox()
{
    // The two lists run in parallel: position n in displayTitles belongs to the display number at
    // position n in displayIndices, so they are cleared and extended together.
    displayTitles.clear();
    displayIndices.clear();
    for (const QString& mode : modes) {
        // The number before the first semicolon is the display's. A display appears once per mode
        // in the list, hence the test for a title already added.
        const int display = leadingInt(QStringView(mode).left(mode.indexOf(QLatin1Char(';'))));
        const QString title = displayTitle(display);
        if (!displayTitles.contains(title)) {
            displayTitles << title;
            displayIndices.push_back(display);
        }
    }
    // Starts on the first item, or on -1 with an empty title and display 0 when there are no
    // modes.
    displayItem = displayTitles.isEmpty() ? -1 : 0;
    selectedDisplayTitle = displayTitles.value(displayItem);
    displayIndex = displayItem < 0 ? 0 : displayIndices.front();
    initResolutionComboBox();
}

// Relies on displayIndex and displayItem being up to date, and leaves the first mode selected, so
// a caller that wants another mode sets resolutionItem afterwards.
void DisplayPreferences::initResolutionComboBox()
{
    selectedDisplayTitle = displayTitles.value(displayItem);
    resolutionTitles.clear();
    for (const QString& mode : modes) {
        const QStringList parts = mode.split(QLatin1Char(';'));
        // A string with fewer than six parts is skipped, since parts 2 to 5 are read below.
        if (parts.size() < 6 || leadingInt(parts[0]) != displayIndex)
            continue;
        // getResolutionDetails parses this title again, so the "x", the word "bits" and the order
        // of the numbers have to stay as they are. It is also the stored form of the selection.
        // Modes that produce the same title share one item.
        const QString title = QStringLiteral("%1 x %2  %3 bits  %4 Hz").arg(parts[2], parts[3], parts[4], parts[5]);
        if (!resolutionTitles.contains(title))
            resolutionTitles << title;
    }
    resolutionItem = resolutionTitles.isEmpty() ? -1 : 0;
    resolutionTitle = resolutionTitles.value(resolutionItem);
}

// Traced for "1920 x 1080  32 bits  60 Hz": the text before the "x" gives 1920 and the text after
// it 1080, the last word before "bits" gives 32, and what follows "bits" gives 60. An empty title
// gives 0 for all four values.
void DisplayPreferences::getResolutionDetails()
{
    const QString& text = resolutionTitle;
    const qsizetype x = text.indexOf(QLatin1Char('x'));
    const qsizetype bits = text.indexOf(QLatin1String("bits"));
    width = x < 0 ? 0 : leadingInt(QStringView(text).left(x));
    height = x < 0 ? 0 : leadingInt(QStringView(text).mid(x + 1));
    if (x < 0 || bits < 0) {
        bitsPerPixel = 0;
        refreshRate = 0;
        return;
    }
    // The depth is the number before "bits"; the rate the one after it.
    const QStringView beforeBits = QStringView(text).left(bits).trimmed();
    // Without a blank lastIndexOf returns -1, and adding 1 then takes the text from its start.
    const qsizetype lastBlank = beforeBits.lastIndexOf(QLatin1Char(' '));
    bitsPerPixel = leadingInt(beforeBits.mid(lastBlank + 1));
    // The 4 skips the letters of "bits". A rate of 59.94 is held as 59.
    refreshRate = leadingInt(QStringView(text).mid(bits + 4));
}

// A position outside the list becomes -1. Nothing else moves until selectStimulusDisplay runs,
// which replaces -1 with the first item if there is one.
void DisplayPreferences::chooseDisplayItem(int item)
{
    displayItem = item >= 0 && item < displayTitles.size() ? item : -1;
}

// Here -1 lasts: selectResolution then works with an empty title and zero width, height, depth and
// rate.
void DisplayPreferences::chooseResolutionItem(int item)
{
    resolutionItem = item >= 0 && item < resolutionTitles.size() ? item : -1;
}

void DisplayPreferences::selectStimulusDisplay(bool byUser)
{
    if (displayItem < 0 && !displayTitles.isEmpty())
        displayItem = 0;
    // The display is the one the title names: a display without 32-bit modes has no item, so
    // positions and display indices may differ.
    displayIndex = displayItem < 0 ? 0 : displayIndices[std::size_t(displayItem)];
    // The modes belong to the new display, so its first one is selected. selectResolution gets
    // false to keep storing and synchronising to a single run, done below for a user's choice.
    initResolutionComboBox();
    selectResolution(false);
    if (byUser) {
        storeSelection();
        synchroniseCalibration();
    }
}

void DisplayPreferences::selectResolution(bool byUser)
{
    // value() gives an empty string for -1, where at() would be out of range.
    resolutionTitle = resolutionTitles.value(resolutionItem);
    getResolutionDetails();
    if (byUser) {
        storeSelection();
        synchroniseCalibration();
    }
    Q_EMIT changed();
}

// Finds a stored title among the present items. An unknown or empty title selects the first item,
// and an empty list leaves -1. The caller still has to run the matching select method, as only the
// position changes here.
void DisplayPreferences::selectByTitle(QStringList& titles, int& item, const QString& title)
{
    item = int(titles.indexOf(title));
    if (item < 0 && !titles.isEmpty())
        item = 0;
}

// Without restore it stops at the first items and leaves the geometry fields alone. With restore
// it selects the stored titles and recomputes the geometry.
void DisplayPreferences::resetDisplay(bool restore)
{
    selectedDisplayTitle.clear();
    resolutionTitle.clear();
    InitDisplay();
    initDisplayComboBox();
    getResolutionDetails();
    if (!restore) {
        Q_EMIT changed();
        return;
    }
    const QString storedDisplay = prefs ? prefs->controlValue("Display").toString() : QString();
    // The display goes before the resolution, because selectStimulusDisplay rebuilds the
    // resolution list and would discard a mode chosen earlier.
    selectByTitle(displayTitles, displayItem, storedDisplay);
    selectStimulusDisplay(false);
    const QString storedResolution =
        prefs ? prefs->controlValue("Resolution").toString() : QString();
    selectByTitle(resolutionTitles, resolutionItem, storedResolution);
    selectResolution(false);
    // Comes last, so that the calibration and the geometry see the final display and mode.
    synchroniseCalibration();
}

void DisplayPreferences::applyPreferences()
{
    // While this is false storeSelection returns at once, so a handler of changed() cannot
    // overwrite the stored titles before resetDisplay has read them.
    applied = false;
    if (modes.isEmpty())
        resetDisplay(false);
    const float stored = prefs ? prefs->controlValue("ViewingDistance").toFloat() : 0.0f;
    distance = stored > 0.0f ? stored : defaultViewingDistance;
    // Set before resetDisplay(true), whose geometry is computed with this distance.
    setField(Field::ViewingDistance, distance);
    // At start the geometry comes from the display itself: asking the calibration manager here
    // would make it create a record for the selection before the user has seen one.
    const CalibrationSync sync = std::exchange(calibrationSync, nullptr);
    resetDisplay(true);
    calibrationSync = sync;
    applied = true;
    // Writes back what was really selected, which differs from the stored titles when those were
    // no longer on offer.
    storeSelection();
}

void DisplayPreferences::storeSelection()
{
    if (!prefs || !applied)
        return;
    // Nothing offered: the stored titles stay for a session that offers them again.
    if (!selectedDisplayTitle.isEmpty())
        prefs->setControlValue("Display", selectedDisplayTitle);
    if (!resolutionTitle.isEmpty())
        prefs->setControlValue("Resolution", resolutionTitle);
    prefs->setControlValue("ViewingDistance", double(distance));
}

void DisplayPreferences::synchroniseCalibration()
{
    // Without a callback, or when it returns nothing, the screen takes the size the display
    // reports.
    updateFOVinfo(calibrationSync ? calibrationSync() : std::nullopt);
}

// ---- Geometry ----

void DisplayPreferences::updateFOVinfo(const std::optional<Dictionary>& calibration)
{
    // The display's own size, unless the calibration's square was measured on it.
    const QSizeF reported = displaySizeMMforDisplayIndex(displayIndex);
    const Dictionary square =
        calibration ? calibration->dictionaryValue(QStringLiteral("GeometryCalibration")) : Dictionary();
    // Uses the width and height of the selected mode, so getResolutionDetails must have run for
    // it. A size typed by the user is replaced here.
    const DisplayGeometry geometry =
        displayGeometry(float(reported.width()), float(reported.height()), width, height, distance, square);
    screen = QSizeF(double(geometry.widthMM), double(geometry.heightMM));
    // Remembers which measurement sized the screen, for followCalibration to compare with the next
    // one.
    measuredPixel = geometry.calibrated ? pixelSizeFromGeometryCalibration(square) : std::nullopt;
    showScreenSize();
    // Called last because it emits changed(), by which time the width and height fields must hold
    // their new text.
    showDerived(geometry.pixelSizeMM(), true, true);
}

void DisplayPreferences::followCalibration(const std::optional<Dictionary>& calibration)
{
    const Dictionary square =
        calibration ? calibration->dictionaryValue(QStringLiteral("GeometryCalibration")) : Dictionary();
    const std::optional<float> measured =
        isMeasuredGeometry(square) ? pixelSizeFromGeometryCalibration(square) : std::nullopt;
    // Two empty values are equal too: after a size was typed, a calibration without a measured
    // square returns here and the typed size stays.
    if (measured == measuredPixel)
        return;
    updateFOVinfo(calibration);
}

void DisplayPreferences::showScreenSize()
{
    setField(Field::Width, float(screen.width()));
    setField(Field::Height, float(screen.height()));
}

// The flags let a field of view keep the text the user has just typed into it. The Nyquist field
// is rewritten on each call, and is emptied when there is no pixel size.
void DisplayPreferences::showDerived(std::optional<float> pixelSize, bool horizontal, bool vertical)
{
    if (horizontal)
        setField(Field::WidthFOV, fieldOfViewDegrees(float(screen.width()), distance));
    if (vertical)
        setField(Field::HeightFOV, fieldOfViewDegrees(float(screen.height()), distance));
    setField(Field::Nyquist, pixelSize ? nyquistFrequency(*pixelSize, distance) : std::nullopt);
    Q_EMIT changed();
}

// Writes the text and the last shown text together, so edited() is false afterwards. No value
// gives an empty field. fieldDecimals is indexed by the enum, so its order has to follow Field's.
void DisplayPreferences::setField(Field field, std::optional<float> value)
{
    // The screen's size reads as the experiment's sheet writes it: "347", "341.5".
    const bool length = field == Field::Width || field == Field::Height;
    fields[int(field)] = !value ? QString() : length ? millimetresText(*value) : number(*value, fieldDecimals[int(field)]);
    shown[int(field)] = fields[int(field)];
}

// Compares text, not numbers: "600.0" over a shown "600" counts as an edit.
bool DisplayPreferences::edited(Field field) const
{
    return fields[int(field)] != shown[int(field)];
}

// Accepts the text exactly as typed, where setField would reformat it.
void DisplayPreferences::takeTyped(Field field)
{
    shown[int(field)] = fields[int(field)];
}

// For example, 520 mm over 1920 pixels is about 0.27 mm. The guards avoid a division by zero when
// no mode is selected, and a pixel size of 0 when the screen has no width.
std::optional<float> DisplayPreferences::pixelSizeInForce() const
{
    if (width > 0 && screen.width() > 0.0)
        return float(screen.width()) / float(width);
    return std::nullopt;
}

QString DisplayPreferences::fieldText(Field field) const
{
    return fields[int(field)];
}

void DisplayPreferences::setFieldText(Field field, const QString& text)
{
    fields[int(field)] = text;
}

// Reads the field rather than the screen, so it includes text not yet confirmed. Empty or
// unreadable text gives 0.
float DisplayPreferences::displayWidthMM() const
{
    return fields[int(Field::Width)].toFloat();
}

float DisplayPreferences::displayHeightMM() const
{
    return fields[int(Field::Height)].toFloat();
}

// A field's action acts on what the user typed into it: a field confirmed as it was shown (a Return,
// a focus leaving it) keeps the value in force, not the rounded text, so nothing drifts.

void DisplayPreferences::setWidthCal()
{
    if (!edited(Field::Width))
        return;
    screen.setWidth(double(displayWidthMM()));
    // The size no longer comes from a measurement. Clearing this lets a later calibration with a
    // measured square count as new in followCalibration.
    measuredPixel.reset();
    takeTyped(Field::Width);
}

void DisplayPreferences::setHeightCal()
{
    if (!edited(Field::Height))
        return;
    screen.setHeight(double(displayHeightMM()));
    measuredPixel.reset();
    takeTyped(Field::Height);
}

// Solves for the viewing distance that gives the typed angle on the screen width in force. If
// there is none, the distance stays and the text still counts as edited.
void DisplayPreferences::setWidthFOVCal()
{
    if (!edited(Field::WidthFOV))
        return;
    const std::optional<float> found =
        viewingDistanceForFieldOfView(float(screen.width()), fields[int(Field::WidthFOV)].toFloat());
    if (!found)
        return;
    distance = *found;
    setField(Field::ViewingDistance, distance);
    storeSelection();
    takeTyped(Field::WidthFOV);
    // Horizontal is false to leave the typed angle alone; the height's angle and the Nyquist
    // frequency follow the new distance.
    showDerived(pixelSizeInForce(), false, true);
}

// The counterpart of setWidthFOVCal: the height is what fixes the distance, and the horizontal
// angle is recomputed.
void DisplayPreferences::setHeightFOVCal()
{
    if (!edited(Field::HeightFOV))
        return;
    const std::optional<float> found =
        viewingDistanceForFieldOfView(float(screen.height()), fields[int(Field::HeightFOV)].toFloat());
    if (!found)
        return;
    distance = *found;
    setField(Field::ViewingDistance, distance);
    storeSelection();
    takeTyped(Field::HeightFOV);
    showDerived(pixelSizeInForce(), true, false);
}

void DisplayPreferences::setNyquistSF()
{
    // The width as the field shows it now, confirmed or not; the width in force when untouched.
    const bool widthTyped = edited(Field::Width);
    // A changed width alone is enough to go on: the frequency shown is then held and the distance
    // is solved for it.
    if (!edited(Field::Nyquist) && !widthTyped)
        return;
    const float screenWidth = widthTyped ? displayWidthMM() : float(screen.width());
    const std::optional<float> found =
        viewingDistanceForNyquist(screenWidth, width, fields[int(Field::Nyquist)].toFloat());
    if (!found)
        return;
    distance = *found;
    setField(Field::ViewingDistance, distance);
    storeSelection();
    takeTyped(Field::Nyquist);
    // The angles are set one by one because showDerived would also rewrite the Nyquist field over
    // the typed text.
    setField(Field::WidthFOV, fieldOfViewDegrees(float(screen.width()), distance));
    setField(Field::HeightFOV, fieldOfViewDegrees(float(screen.height()), distance));
    Q_EMIT changed();
}

void DisplayPreferences::setViewingDist()
{
    if (!edited(Field::ViewingDistance))
        return;
    const float typed = fields[int(Field::ViewingDistance)].toFloat();
    // Written as a negated comparison so that NaN is refused along with 0, negative numbers and
    // text that does not parse, which toFloat turns into 0.
    if (!(typed > 0.0f)) {
        // No distance, no geometry: the field shows the distance in force again.
        setField(Field::ViewingDistance, distance);
        Q_EMIT changed();
        return;
    }
    distance = typed;
    takeTyped(Field::ViewingDistance);
    storeSelection();
    // Where the subject sits changes the angles only: the screen keeps the size in force, typed or
    // measured.
    showDerived(pixelSizeInForce(), true, true);
}

// ---- Displays of the system ----

int DisplayPreferences::getMainDisplayIndex() const
{
    return int(DisplayServices(displays).getMainDisplayIndex());
}

Dictionary DisplayPreferences::getMainDisplayInfo() const
{
    return DisplayServices(displays).getMainDisplayInfo().toDictionary();
}

QSizeF DisplayPreferences::displaySizeMMforDisplayIndex(int display) const
{
    return DisplayServices(displays).GetCalibrationInfo(display);
}

// ---- OpenGL ----

void DisplayPreferences::initOpenGLSettingsGUI(const Dictionary& info)
{
    const RendererReport report = currentRendererReport();
    QString html = QStringLiteral("<pre>");
    for (const QString& line : report.identityLines) {
        // The log gets lines without surrounding blanks; the page keeps the line ends, which lay
        // out the preformatted text.
        appLog(line.trimmed());
        html += escaped(line);
    }
    if (info.contains(QStringLiteral("AvailRAM"))) {
        const QString line = info.stringValue(QStringLiteral("AvailRAM"));
        appLog(line);
        html += escaped(line + QLatin1Char('\n'));
    }
    for (const QString& line : report.limitLines) {
        appLog(line.trimmed());
        html += escaped(line);
    }
    for (const StyledText& display : report.displayReports)
        html += escaped(display.text);
    rendererHtml = html + QStringLiteral("</pre>");

    // Cleared first, so that a call without "EDID" does not leave the previous identification on
    // the page.
    edidHtml.clear();
    if (info.contains(QStringLiteral("EDID"))) {
        const QString edid = info.stringValue(QStringLiteral("EDID"));
        appLog(QStringLiteral("Extended Display Identification Data"));
        appLog(edid);
        edidHtml = QStringLiteral("<b>Extended Display Identification Data</b><pre>%1\n</pre>").arg(escaped(edid));
    }

    fsaa.countsEnabled = report.multisample;
    // Without multisampling the counts are forced to "0", since getOpenGLFSAASettings passes them
    // on whether or not they are enabled.
    if (!report.multisample) {
        fsaa.buffers = QStringLiteral("0");
        fsaa.samples = QStringLiteral("0");
    }
    fsaa.techniques.clear();
    if (report.multisampleMode)
        fsaa.techniques << QStringLiteral("Multisampling");
    if (report.supersampleMode)
        fsaa.techniques << QStringLiteral("Supersampling");
    if (report.sampleAlphaMode)
        fsaa.techniques << QStringLiteral("Alpha blending");
    // The list has just been rebuilt and an old position could name something else: 1 is
    // "Supersampling" when all three modes are there, but "Alpha blending" when multisampling is
    // absent.
    fsaa.technique = -1;
    Q_EMIT changed();
}

// Replaces the whole set, list of techniques included. Quality is held to -1, 0 or 1; the
// technique's position is checked later, in getOpenGLFSAASettings.
void DisplayPreferences::setAntiAliasing(const AntiAliasingControls& controls)
{
    fsaa = controls;
    fsaa.quality = std::clamp(fsaa.quality, -1, 1);
}

// A hint is added only for a real choice: a technique outside the list, or a quality of 0, leaves
// its key out. The counts go in as text.
Dictionary DisplayPreferences::getOpenGLFSAASettings() const
{
    Dictionary settings{{"GL_ARB_multisample", true}, {"FSAABuffers", fsaa.buffers}, {"FSAASamples", fsaa.samples}};
    if (fsaa.technique >= 0 && fsaa.technique < fsaa.techniques.size())
        settings.setValue(QStringLiteral("FSAATechniqueHint"), fsaa.techniques.at(fsaa.technique));
    if (fsaa.quality == -1)
        settings.setValue(QStringLiteral("FSAAQualityHint"), QStringLiteral("GL_FASTEST"));
    else if (fsaa.quality == 1)
        settings.setValue(QStringLiteral("FSAAQualityHint"), QStringLiteral("GL_NICEST"));
    return settings;
}

}  // namespace tp

/*
 * Holds the state behind the remote-control panel: the configurations and the selected row, the
 * linked device's details, the layout preview and the chromaticity diagram. Adding, removing,
 * moving or replacing configurations changes the list, emits configurationsChanged and then goes
 * through selectRow and tableViewAction, which fill or empty the preview. The session works on the
 * transport and the colour table and calls back when a device describes itself, leaves, awaits
 * acceptance or finishes a calibration. Those calls bring the state up to date and emit
 * panelChanged, while the start and end of a request become progress signals.
 */
#include "calibration/remote/iOSIntegrationController.h"

#include "model/colour/ChromaticityDiagram.h"
#include "model/files/Log.h"
#include "model/tree/CollectionExtensions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace tp {

namespace {

// Ties the beginning of a model name to a picture and to the rectangle of the button layout, whose
// size becomes the size of the layout view. The first matching prefix wins, so a new prefix that
// begins another one must come after it.
struct DevicePreview {
    const char* prefix;
    const char* picture;
    QRect layoutFrame;
};
constexpr std::array<DevicePreview, 3> devicePreviews{{
    {"iPad", "iPad.png", QRect(187, 24, 285, 210)},
    {"iPod", "iPodtouch.png", QRect(195, 43, 268, 169)},
    {"iPhone", "iPhone.png", QRect(203, 48, 254, 159)},
}};

constexpr double kDiagramScale = 1.09;
// The first title is the one selected at the start. The second must stay the same constant that
// updateCIEChromaticityDiagram compares with, or the 1976 diagram would not be drawn.
constexpr const char* kDiagramTitles[] = {"CIE 1931 (2 deg)", iOSIntegrationController::kCIE1976Title};
const QString kDiagramPopUp = QStringLiteral("cieDiagram");

}  // namespace

iOSIntegrationController::iOSIntegrationController(BonjourPublisherFactory publishers)
    : transport(std::move(publishers)), session(transport, iOSPanelRemoteDevice(), table, this)
{
    for (const char* title : kDiagramTitles)
        panelForm.addItem(kDiagramPopUp, QLatin1String(title));
    panelForm.selectItemAtIndex(kDiagramPopUp, 0);
    // diagramTitle follows the pop-up from the start, so a calibration that ends before the user
    // has chosen a diagram is drawn with the first title.
    diagramTitle = panelForm.titleOfSelectedItem(kDiagramPopUp);
    showDevice();
}

iOSIntegrationController::~iOSIntegrationController() = default;

void iOSIntegrationController::addConfiguration()
{
    // The number is the count plus one, so a name can occur twice after a removal; rows are told
    // apart by position, not by name.
    configurations.append(Dictionary{
        {"Name", QStringLiteral("iOS RC #%1").arg(configurations.count() + 1)},
        {"Device", "iPhone"},
        {"Buttons", Array()},
    });
    // The signal goes out before the row is selected, here and in the methods below, so that views
    // have reset to the new list before the panel changes.
    Q_EMIT configurationsChanged();
    selectRow(int(configurations.count()) - 1);
}

void iOSIntegrationController::removeConfiguration(const QList<int>& rows)
{
    // Removing from the highest row down keeps the remaining numbers valid. For rows 1, 3, 3 of
    // five, row 3 goes first and then row 1; in rising order row 3 would by then be the former row
    // 4, and so would a repeated 3.
    QList<int> highestFirst = rows;
    std::sort(highestFirst.begin(), highestFirst.end(), std::greater<int>());
    highestFirst.erase(std::unique(highestFirst.begin(), highestFirst.end()), highestFirst.end());
    for (int row : highestFirst)
        if (row >= 0 && row < configurations.count())
            configurations.removeAt(row);
    Q_EMIT configurationsChanged();
    selectRow(kNoRow);
}

Array iOSIntegrationController::getConfigurationList() const { return configurations.shallowCopy(); }

void iOSIntegrationController::setConfigurationList(const Array& list)
{
    // The list is emptied before it is refilled, so the argument must be a separate array; one
    // sharing its storage would be empty by the time of the loop.
    configurations.clear();
    for (const Value& configuration : list)
        configurations.append(configuration);
    Q_EMIT configurationsChanged();
    // For an empty list this passes -1, which selectRow turns into kNoRow.
    selectRow(int(configurations.count()) - 1);
}

void iOSIntegrationController::resetConfigurationList()
{
    configurations.clear();
    Q_EMIT configurationsChanged();
    selectRow(kNoRow);
}

Value iOSIntegrationController::objectValueForTableColumn(const QString& column, int row) const
{
    if (column != kNameColumn || row < 0 || row >= configurations.count())
        return Value();
    return configurations.at(row).toDictionary().value(kNameColumn);
}

void iOSIntegrationController::setObjectValue(const Value& value, const QString& column, int row)
{
    if (column != kNameColumn || row < 0 || row >= configurations.count())
        return;
    // Relies on toDictionary giving access to the stored dictionary, not to a copy. No signal is
    // emitted, so the caller has to announce the new name.
    configurations.at(row).toDictionary().setValue(kNameColumn, value);
}

void iOSIntegrationController::selectRow(int row)
{
    // Any row outside the list becomes kNoRow, which tableViewAction answers by emptying the
    // preview.
    selection = row >= 0 && row < configurations.count() ? row : kNoRow;
    tableViewAction(selection);
}

void iOSIntegrationController::tableViewAction(int row)
{
    // Shows a row but leaves selection alone; selectRow is what keeps the two in step.
    if (row >= 0 && row < configurations.count()) {
        const Dictionary configuration = configurations.at(row).toDictionary();
        appLog(QStringLiteral("selected item: %1").arg(describe(Value(configuration))));
        setDevicePreviewImage(configuration.stringValue(QStringLiteral("Device")));
        layoutView.setButtons(configuration.arrayValue(QStringLiteral("Buttons")));
        layoutShown = true;
    } else {
        layoutView.setButtons(Array());
        layoutShown = false;
    }
    Q_EMIT panelChanged();
}

// The dragged rows keep their order and land where the drop row stood, counted in the list as it
// was before the move.
bool iOSIntegrationController::acceptDrop(const QList<int>& rows, int row)
{
    // In a list A, B, C, D, dropping rows 0 and 1 at row 3 gives C, A, B, D. A refused move leaves
    // the selection as it was and emits nothing.
    if (!moveObjectsToRow(configurations, rows, row))
        return false;
    Q_EMIT configurationsChanged();
    selectRow(kNoRow);
    return true;
}

void iOSIntegrationController::updateDeviceInfoGUI(const Dictionary& information)
{
    device.enabled = true;
    device.model = information.stringValue(QStringLiteral("Model"));
    device.name = information.stringValue(QStringLiteral("Name"));
    device.resolution = information.stringValue(QStringLiteral("Resolution"));
    // The device sends a fraction, shown as a whole percentage: 0.755 becomes 75.5 and then 75. A
    // value that is not finite becomes 0, and the clamp keeps the conversion to int within range,
    // as it is undefined beyond it.
    const double brightness = information.doubleValue(QStringLiteral("Brightness")) * 100.0;
    device.brightness = std::isfinite(brightness) ? int(std::clamp(std::trunc(brightness), -1.0e9, 1.0e9)) : 0;
    // The preview follows the connected device's model even if the selected configuration names
    // another device.
    setDevicePreviewImage(device.model);
    showDevice();
    Q_EMIT panelChanged();
}

void iOSIntegrationController::showDevice()
{
    // Fields keep what the device sent after it has gone; before any device they are empty.
    const bool described = device.enabled || !device.model.isEmpty();
    // A brightness of 0 is a valid reading, so the number alone cannot tell that no device has
    // been seen; described decides whether it is shown.
    const std::pair<const char*, QString> fields[] = {
        {"deviceModel", device.model},
        {"deviceName", device.name},
        {"deviceResolution", device.resolution},
        {"deviceBrightness", described ? QString::number(device.brightness) : QString()},
    };
    for (const auto& [name, text] : fields) {
        panelForm.setText(QLatin1String(name), text);
        panelForm.setEnabled(QLatin1String(name), device.enabled);
    }
}

void iOSIntegrationController::setDevicePreviewImage(const QString& model)
{
    // "iPad mini" matches "iPad". A model that matches no prefix leaves the earlier picture and
    // frame in place and emits nothing.
    for (const DevicePreview& preview : devicePreviews)
        if (model.startsWith(QLatin1String(preview.prefix))) {
            picture = QString::fromLatin1(preview.picture);
            layoutFrame = preview.layoutFrame;
            layoutView.setViewSize(layoutFrame.size());
            Q_EMIT panelChanged();
            return;
        }
}

void iOSIntegrationController::updateCIEChromaticityDiagram()
{
    // The table is read column by column, row 0 before row 1, giving four pairs. The session was
    // handed the same table in the constructor, so this picks up the values standing there when a
    // calibration finishes.
    const colourSystem custom{"Custom", table[0][0], table[1][0], table[0][1], table[1][1],
                              table[0][2], table[1][2], table[0][3], table[1][3], 0.0};
    // The fraction is cut off, not rounded: a view 350 wide gives 381.5 and so a diagram 381 wide.
    const int width = int(diagramViewSize.width() * kDiagramScale);
    const int height = int(diagramViewSize.height() * kDiagramScale);
    diagram = CIEXYZChromaticityDiagram(custom, width, height, false, diagramTitle == QLatin1String(kCIE1976Title));
    Q_EMIT panelChanged();
}

void iOSIntegrationController::chooseDiagram()
{
    diagramTitle = panelForm.titleOfSelectedItem(kDiagramPopUp);
    updateCIEChromaticityDiagram();
}

QString iOSIntegrationController::acceptanceQuestion() const
{
    // An empty text means that no peer is waiting and there is nothing to ask.
    const std::optional<RemotePeer>& peer = session.peerAwaitingAcceptance();
    if (!peer)
        return {};
    const QString address = peer->address.isEmpty() ? QStringLiteral("an unknown address") : peer->address;
    QString device = QStringLiteral("A device");
    if (!peer->name.isEmpty() && !peer->model.isEmpty())
        device = QStringLiteral("The device \u201C%1\u201D (%2)").arg(peer->name, peer->model);
    else if (!peer->name.isEmpty() || !peer->model.isEmpty())
        device = QStringLiteral("The device \u201C%1\u201D").arg(peer->name.isEmpty() ? peer->model : peer->name);
    // Both texts are filled in by one call, which does not search the inserted text for places
    // again. A device name containing "%2" is therefore shown as it is and cannot swallow the
    // address.
    return QStringLiteral("%1 at %2 asks to link to this computer. Nothing it asks is done until you accept it.")
        .arg(device, address);
}

void iOSIntegrationController::peerAcceptanceChanged() { Q_EMIT panelChanged(); }

void iOSIntegrationController::deviceInformationReceived(const Dictionary& information)
{
    updateDeviceInfoGUI(information);
}

void iOSIntegrationController::colourCalibrationFinished() { updateCIEChromaticityDiagram(); }

void iOSIntegrationController::remoteSessionCancelled()
{
    // Only the enabled flag is cleared, so showDevice greys the fields while their last texts stay
    // readable.
    device.enabled = false;
    showDevice();
    Q_EMIT panelChanged();
}

// Starts and ends are passed on without counting, so overlapping requests reach the listener as
// several starts and stops.
void iOSIntegrationController::remoteRequestStarted() { Q_EMIT progressStarted(); }

void iOSIntegrationController::remoteRequestEnded() { Q_EMIT progressStopped(); }

}  // namespace tp

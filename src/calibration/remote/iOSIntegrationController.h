#pragma once
// What the iOS device panel shows and edits, without its widgets: the linked companion device's
// description and picture, the chromaticity diagram of its last colour calibration, and the list
// of remote-control configurations (named button layouts, kept while the program runs). The device
// fields and the diagram's pop-up are kept in a form, which the panel's controls show and choose
// through. The panel runs its own calibration session with the companion, measuring with the Spyder 4.

#include "calibration/remote/BonjourServerController_p.h"
#include "calibration/remote/RemoteCalibrationSession_p.h"
#include "calibration/remote/iOSRemoteControl_p.h"
#include "model/colour/Primaries.h"
#include "model/values/PropertyList.h"
#include "widgets/forms/SheetForm.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>

namespace tp {

// The device-information fields.
struct iOSDeviceInformation {
    bool enabled = false;
    QString model;
    QString name;
    QString resolution;
    int brightness = 0;  // whole percent
};

class iOSIntegrationController final : public QObject, private RemoteSessionObserver {
    Q_OBJECT

public:
    static constexpr int kNoRow = -1;
    // The diagram popup's title that selects the CIE 1976 u'v' diagram (any other: CIE 1931 xy).
    static constexpr char kCIE1976Title[] = "CIE 1976 (2 deg)";
    // The drag type of configuration rows.
    static constexpr char kConfigurationDragType[] = "iOSConfigurationTableViewDataType";
    // The one column of the configuration table, each configuration's name.
    static inline const QString kNameColumn = QStringLiteral("Name");

    explicit iOSIntegrationController(BonjourPublisherFactory publishers = dnsSdPublisherFactory());
    ~iOSIntegrationController() override;

    // ---- Configurations ----
    // Appends "iOS RC #<count + 1>" for an "iPhone" without buttons and selects it.
    void addConfiguration();
    // Removes the rows given, highest first; nothing stays selected.
    void removeConfiguration(const QList<int>& rows);
    // A new array holding the configurations themselves.
    Array getConfigurationList() const;
    // Takes the configurations of the array and selects the last.
    void setConfigurationList(const Array& configurations);
    void resetConfigurationList();

    qsizetype numberOfRowsInTableView() const { return configurations.count(); }
    // The "Name" of a row for the column "Name"; null for another column or a row out of range.
    Value objectValueForTableColumn(const QString& column, int row) const;
    void setObjectValue(const Value& value, const QString& column, int row);
    // Selecting a row shows its device and layout; kNoRow hides the layout.
    void selectRow(int row);
    int selectedRow() const { return selection; }
    void tableViewAction(int row);
    // Moves the dragged rows, in their order, to stand before the drop row (after the last row for
    // the row count or more); false for a drop row of -1.
    bool acceptDrop(const QList<int>& rows, int row);

    // ---- Device ----
    // "Model", "Name", "Resolution" and "Brightness" (0 to 1) shown, then the model's picture.
    void updateDeviceInfoGUI(const Dictionary& information);
    const iOSDeviceInformation& deviceInformation() const { return device; }
    // The picture of a model by its prefix ("iPad", "iPod", "iPhone") and the frame of the layout
    // view over its screen, in panel coordinates; any other model changes neither.
    void setDevicePreviewImage(const QString& model);
    QString devicePicture() const { return picture; }
    QRect controlsFrame() const { return layoutFrame; }
    bool controlsVisible() const { return layoutShown; }

    // ---- The peer's acceptance ----
    // A linked device the user has not accepted yet waits: nothing it asks is done before.
    std::optional<RemotePeer> peerAwaitingAcceptance() const { return session.peerAwaitingAcceptance(); }
    // What the panel asks of the user about that device; empty when none waits.
    QString acceptanceQuestion() const;
    void acceptPeer() { session.acceptPeer(); }
    void refusePeer() { session.refusePeer(); }

    // ---- Chromaticity diagram ----
    // The diagram of the panel's table, 1.09 times the image view's size.
    void updateCIEChromaticityDiagram();
    void setDiagramViewSize(const QSize& size) { diagramViewSize = size; }
    void setDiagramTitle(const QString& title) { diagramTitle = title; }
    const QImage& diagramImage() const { return diagram; }

    // ---- The panel's form ----
    // The device fields "deviceModel", "deviceName", "deviceResolution" and "deviceBrightness"
    // (enabled while the companion is linked), and the diagram pop-up "cieDiagram".
    SheetForm& form() { return panelForm; }
    // The diagram chosen in the form's pop-up is drawn.
    void chooseDiagram();

    ChromaticityTable& LXYforRGBW() { return table; }
    BonjourServerController& bonjourServerController() { return transport; }
    RemoteCalibrationSession& remoteSession() { return session; }
    iOSRemoteControl& controlsView() { return layoutView; }

Q_SIGNALS:
    void configurationsChanged();
    // The device fields, picture, layout view, diagram or the device that waits for acceptance changed.
    void panelChanged();
    // A calibration request runs: the application's progress indicator turns.
    void progressStarted();
    void progressStopped();

private:
    // RemoteSessionObserver
    void peerAcceptanceChanged() override;
    void deviceInformationReceived(const Dictionary& information) override;
    void colourCalibrationFinished() override;
    void remoteSessionCancelled() override;
    void remoteRequestStarted() override;
    void remoteRequestEnded() override;
    // Puts the device's description into the form.
    void showDevice();

    Array configurations;
    int selection = kNoRow;
    iOSDeviceInformation device;
    QString picture;
    QRect layoutFrame;
    bool layoutShown = false;
    QSize diagramViewSize;
    QString diagramTitle;
    QImage diagram;
    SheetForm panelForm;
    ChromaticityTable table{};
    iOSRemoteControl layoutView;
    BonjourServerController transport;
    RemoteCalibrationSession session;
};

}  // namespace tp

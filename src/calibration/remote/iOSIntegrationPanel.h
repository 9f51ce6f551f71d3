#pragma once
// The "iOS Integration" panel: the link's start button, the question whether to accept a device
// that has linked and was not accepted before, the companion device's description and
// picture with the button layout of the selected configuration over its screen, the list of
// configurations, and the chromaticity diagram of the device's last colour calibration. A thin view
// over its iOSIntegrationController, which it owns: the device fields and the diagram pop-up are
// rows of the controller's form. Alerts of the link, the progress of a calibration request and the
// beep go through the dialog service.

#include "calibration/remote/BonjourServerController_p.h"
#include "model/services/ConnectionScope.h"
#include "widgets/forms/SheetBinder.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QTableView;

namespace tp {

class iOSConfigurationTableModel;
class iOSIntegrationController;
class iOSRemoteControlView;

class iOSIntegrationPanel final : public QWidget, private RemoteLinkAlertPresenter {
    Q_OBJECT

public:
    static constexpr char kTitle[] = "iOS Integration";
    // The device pictures are drawn in this size; the layout frames are in its coordinates.
    static constexpr int kPictureWidth = 660;
    static constexpr int kPictureHeight = 260;

    // Without a controller the panel makes its own, publishing through the system's daemon.
    explicit iOSIntegrationPanel(std::unique_ptr<iOSIntegrationController> controller = nullptr,
                                 QWidget* parent = nullptr);
    ~iOSIntegrationPanel() override;

    iOSIntegrationController& controller() const { return *owned; }
    // The whole panel; it scrolls when given less.
    QSize sizeHint() const override;

    QPushButton* startButton() const { return start; }
    // Shown while a linked device waits for the user: what it is, "Accept" and "Refuse".
    QWidget* acceptanceBox() const { return acceptance; }
    QLabel* acceptanceQuestion() const { return question; }
    QPushButton* acceptButton() const { return acceptPeer; }
    QPushButton* refuseButton() const { return refusePeer; }
    QLabel* deviceType() const { return model; }
    QLabel* deviceName() const { return name; }
    QLabel* deviceResolution() const { return resolution; }
    QLabel* deviceBrightness() const { return brightness; }
    QTableView* configurationsTableView() const { return table; }
    QPushButton* addConfigurationButton() const { return add; }
    QPushButton* removeConfigurationButton() const { return remove; }
    QComboBox* cieDiagramPopup() const { return diagramPopup; }
    QLabel* ciediagramImageView() const { return diagramView; }
    iOSRemoteControlView* controlsView() const { return layoutView; }
    // The picture shown ("iPad.png", ...; empty before any) and the image read for it.
    QString devicePicture() const;
    const QImage& devicePictureImage() const;
    // The layout view's frame over the picture, origin at the picture's bottom left.
    QRect controlsFrame() const;

private:
    class DevicePreview;

    void presentAlert(const RemoteLinkAlert& alert) override;
    void buildLayout();
    QGroupBox* buildDeviceBox();
    QWidget* buildAcceptanceBox();
    QGroupBox* buildDiagramBox();
    QGroupBox* buildConfigurationsBox();
    void showButton();
    void showPanel();
    void showSelection();
    void selectionChanged();
    void removeSelectedConfigurations();

    std::unique_ptr<iOSIntegrationController> owned;
    SheetBinder binder;
    QPushButton* start;
    QWidget* acceptance = nullptr;
    QLabel* question = nullptr;
    QPushButton* acceptPeer = nullptr;
    QPushButton* refusePeer = nullptr;
    QLabel* model = nullptr;
    QLabel* name = nullptr;
    QLabel* resolution = nullptr;
    QLabel* brightness = nullptr;
    QTableView* table;
    iOSConfigurationTableModel* configurations;
    QPushButton* add;
    QPushButton* remove;
    QComboBox* diagramPopup = nullptr;
    QLabel* diagramView;
    DevicePreview* devicePreview;
    iOSRemoteControlView* layoutView;
    QWidget* content = nullptr;
    bool showingSelection = false;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp

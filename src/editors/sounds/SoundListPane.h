#pragma once
// The sound-list pane of the designer's property sheet: the table of sounds (files may be dropped
// on it), the player with its progress, the volume and loop of the selected sounds, the
// presentation order and the duration, and the tone generator. Its settings are rows of a form,
// which it fills from SoundListDataSource's values; each row hands the user's edits there.

#include "editors/sounds/SoundListDataSource_p.h"
#include "model/services/ConnectionScope.h"
#include "widgets/forms/SheetBinder.h"
#include "widgets/forms/SheetForm.h"
#include "widgets/forms/SheetSteppers.h"

#include <QWidget>

class QCheckBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSlider;

namespace tp {

class MediaListTable;
class ToneGeneratorBox;

class SoundListPane : public QWidget {
    Q_OBJECT

public:
    explicit SoundListPane(DesignerServices& designer, QWidget* parent = nullptr);
    ~SoundListPane() override;

    SoundListDataSource& dataSource() { return source; }
    // Shows the data source's values and the player's state in the controls.
    void showDataSource();

    // The tone generator's two actions.
    void createTone(QObject* sender);
    void updateGraph(QObject* sender);

    MediaListTable* tableView = nullptr;
    QPushButton* addButton = nullptr;
    QPushButton* removeButton = nullptr;
    QPushButton* playButton = nullptr;
    QPushButton* stopButton = nullptr;
    QProgressBar* progressIndicator = nullptr;
    QSlider* volumeSlider = nullptr;
    QLineEdit* volumeTextField = nullptr;
    QCheckBox* loopSound = nullptr;
    ToneGeneratorBox* generator = nullptr;

private:
    QWidget* buildPlayer();
    QWidget* buildSettings();
    void showVolume();
    void showPlayer();

    SoundListDataSource source;
    SheetForm form;
    SheetBinder binder{form, nullptr};
    SheetSteppers steppers{form};
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp

#pragma once
// The display part of the preferences' "Display" page: the stimulus display and its resolution, the
// screen's size, the viewing distance and what follows from them, the list of every mode, and the
// renderer's report with the anti-aliasing settings. It shows a DisplayPreferences and calls its
// actions.

#include "model/services/ConnectionScope.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QSlider;
class QTextBrowser;

namespace tp {

class DisplayPreferences;

class DisplayPane : public QWidget {
    Q_OBJECT

public:
    explicit DisplayPane(DisplayPreferences& display, QWidget* parent = nullptr);

    QComboBox* displayComboBox() const { return displays; }
    QComboBox* resolutionComboBox() const { return resolutions; }
    // The field of a DisplayPreferences::Field.
    QLineEdit* field(int which) const { return fields[which]; }

private:
    QWidget* makeGeometry();
    QWidget* makeOpenGL();
    void refresh();
    void storeAntiAliasing();

    DisplayPreferences& display;
    QComboBox* displays = nullptr;
    QComboBox* resolutions = nullptr;
    QLineEdit* fields[6] = {};
    QTextBrowser* modesInfo = nullptr;
    QTextBrowser* glRendererInfo = nullptr;
    QTextBrowser* edidInfo = nullptr;
    QLineEdit* nbBuffersFSAA = nullptr;
    QLineEdit* nbSamplesFSAA = nullptr;
    QComboBox* techniqueHintFSAA = nullptr;
    QSlider* qualityHintFSAA = nullptr;
    ConnectionScope lambdaScope;  // last: see ConnectionScope.h
};

}  // namespace tp

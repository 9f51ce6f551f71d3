#pragma once
// The fixed vocabularies the procedure, method and experiment sheets fill their menus and tables
// with: the answers of each procedure kind, the buttons of each response device, the keys of the
// keyboard and keypad, and the sounds the program offers.

#include <QStringList>

namespace tp {

struct ResponseVocabularies {
    QStringList IntervalInputArray;
    QStringList ResponseInputArray;
    QStringList YesNoResponseArray;
    QStringList AdjustResponseArray;
    QStringList DiscVariableValueArray;
    // Full paths of the available sounds, and their names (file name without extension) in the
    // same order.
    QStringList theSoundsList;
    QStringList SoundArray;
    QStringList MouseButtonArray;
    QStringList BBoxButtonArray;
    QStringList GamingButtonArray;
    QStringList KeyboardInputArray;
    QStringList KeypadInputArray;

    // The entries a response device offers as inputs, by its name ("Mouse", "Button Box",
    // "Gamepad", "Joystick", "Keyboard", "Keypad"); none for any other device, whose inputs are
    // typed.
    QStringList inputsOfDevice(const QString& device) const;

    // The vocabularies as the designer starts with them, the sounds from the given paths.
    static ResponseVocabularies atStart(const QStringList& soundPaths);
};

// The names of sound files: each path's last component without its extension, in order.
QStringList soundNamesOf(const QStringList& soundPaths);

}  // namespace tp

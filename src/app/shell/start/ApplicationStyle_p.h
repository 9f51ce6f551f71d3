#pragma once
// The application's widget style: the platform's own, except that the toolbar's and the menu bar's
// extension arrows are read as the PNG images they are. Left to the platform style, the first of
// them makes Qt open every image-format plugin to guess the format of that one file, before the
// main window can show.

#include <QIcon>
#include <QProxyStyle>
#include <QString>

#include <map>

namespace tp {

class ApplicationStyle : public QProxyStyle {
public:
    // Wraps a fresh copy of the style the application has now.
    ApplicationStyle();

    QIcon standardIcon(StandardPixmap which, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

    // Gives the application this style unless it already has it; before the first widget is made.
    static void install();

private:
    // The arrows read so far, by their files' prefix.
    mutable std::map<QString, QIcon> arrows;
};

}  // namespace tp

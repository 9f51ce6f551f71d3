#include "app/shell/start/ApplicationStyle_p.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QStyleFactory>
#include <QStyleOption>

namespace tp {

namespace {

// Every size the style ships of one arrow, smallest first, each read with its format named so that
// no plugin is asked.
QIcon pngIcon(const QString& folder, const QString& prefix)
{
    // "toolbar-ext-h-16.png" is an arrow of 16 pixels; "toolbar-ext-h-rtl-16.png" points the other way.
    std::map<int, QString> bySize;
    const QDir images(folder);
    for (const QString& name : images.entryList({prefix + QStringLiteral("*.png")}, QDir::Files)) {
        bool isSize = false;
        const int size = name.mid(prefix.size()).chopped(4).toInt(&isSize);
        if (isSize)
            bySize[size] = name;
    }
    QIcon icon;
    for (const auto& [size, name] : bySize) {
        QImageReader reader(images.filePath(name), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

}  // namespace

ApplicationStyle::ApplicationStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}

QIcon ApplicationStyle::standardIcon(StandardPixmap which, const QStyleOption* option, const QWidget* widget) const
{
    if (which == SP_ToolBarHorizontalExtensionButton || which == SP_ToolBarVerticalExtensionButton) {
        const Qt::LayoutDirection direction = option ? option->direction : QGuiApplication::layoutDirection();
        const QString prefix = which == SP_ToolBarVerticalExtensionButton ? QStringLiteral("toolbar-ext-v-")
                               : direction == Qt::RightToLeft            ? QStringLiteral("toolbar-ext-h-rtl-")
                                                                         : QStringLiteral("toolbar-ext-h-");
        // Read once per arrow: toolbars ask again whenever they are laid out.
        auto found = arrows.find(prefix);
        if (found == arrows.end()) {
            const QString folder = QStringLiteral(":/qt-project.org/styles/commonstyle/images");
            found = arrows.emplace(prefix, pngIcon(folder, prefix)).first;
        }
        // Another Qt may keep its arrows elsewhere or draw them: then the platform style answers.
        if (!found->second.isNull())
            return found->second;
    }
    return QProxyStyle::standardIcon(which, option, widget);
}

void ApplicationStyle::install()
{
    if (!dynamic_cast<ApplicationStyle*>(QApplication::style()))
        QApplication::setStyle(new ApplicationStyle);
}

}  // namespace tp

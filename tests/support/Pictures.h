#pragma once
// Pictures of widgets for a look by eye at their layout. Every run draws them and checks that they
// drew; when TP_PICTURES names a folder, each is also kept there as <name>.png, the same name from
// run to run, so that pictures taken before and after a change can be set side by side.

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QSize>
#include <QString>
#include <QTabWidget>
#include <QWidget>

#include <gtest/gtest.h>

namespace tp::test {

// The name of a picture drawn at a size: <name>-<width>x<height>.
inline QString sizedName(const QString& name, QSize size)
{
    return QStringLiteral("%1-%2x%3").arg(name).arg(size.width()).arg(size.height());
}

// A picture drawn by other means than a widget's own painting.
inline void keepPicture(const QImage& picture, const QString& name)
{
    EXPECT_FALSE(picture.isNull()) << name.toStdString();
    const QString folder = qEnvironmentVariable("TP_PICTURES");
    if (!folder.isEmpty())
        picture.save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// The widget as it is drawn now.
inline void keepPicture(QWidget& widget, const QString& name)
{
    keepPicture(widget.grab().toImage(), name);
}

// The widget once the events already posted to it are handled, named with the size it has then.
inline void keepSizedPicture(QWidget& widget, const QString& name)
{
    QCoreApplication::processEvents();
    keepPicture(widget, sizedName(name, widget.size()));
}

// The widget resized to the size asked for and named with that size, though a widget that cannot
// be made so small is drawn larger.
inline void keepPictureAt(QWidget& widget, const QString& name, QSize size)
{
    widget.resize(size);
    QCoreApplication::processEvents();
    keepPicture(widget, sizedName(name, size));
}

// The widget at its own size and at its smallest, each named with the size it is drawn at; it is
// then given its own size back.
inline void keepPicturesAtOwnAndSmallest(QWidget& widget, const QString& name)
{
    const QSize own = widget.size();
    for (const QSize& size : {own, widget.minimumSizeHint()}) {
        widget.resize(size);
        keepSizedPicture(widget, name);
    }
    widget.resize(own);
    QCoreApplication::processEvents();
}

// Each tab of a window's tab view, at the window's own size and at its smallest, named
// <name>-<tab's object name>-<width>x<height>; the window is then given its own size and tab back.
inline void keepTabPictures(QWidget& window, QTabWidget& tabs, const QString& name)
{
    const int shown = tabs.currentIndex();
    const QSize own = window.size();
    for (const QSize& size : {own, window.minimumSizeHint()}) {
        window.resize(size);
        for (int i = 0; i < tabs.count(); ++i) {
            tabs.setCurrentIndex(i);
            // Spaces and slashes have no place in a file's name.
            const QString tab = tabs.widget(i)->objectName().remove(u' ').remove(u'/');
            keepPictureAt(window, name + u'-' + tab, size);
        }
    }
    window.resize(own);
    tabs.setCurrentIndex(shown);
}

}  // namespace tp::test

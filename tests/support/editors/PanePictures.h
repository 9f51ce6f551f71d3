#pragma once
// Pictures of panes for looking at their layout: a pane grabbed and, when TP_PANE_PICTURES names a
// folder, saved there as a PNG.

#include <QDir>
#include <QPixmap>
#include <QWidget>

#include <gtest/gtest.h>

namespace tp::test {

inline void keepPicture(QWidget& pane, const QString& name)
{
    const QPixmap shot = pane.grab();
    EXPECT_FALSE(shot.isNull());
    const QString folder = qEnvironmentVariable("TP_PANE_PICTURES");
    if (!folder.isEmpty())
        shot.save(QDir(folder).filePath(name + ".png"));
}

}  // namespace tp::test

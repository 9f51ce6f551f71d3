/*
 * Holds one GLSL view in a top-level window and ties the view's timer to showing, hiding and
 * closing.
 */
#include "editors/glsl/GLSLWindow.h"

#include "editors/glsl/GLSLView.h"
#include "model/files/Log.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace tp {

GLSLWindow::GLSLWindow(QWidget* parent) : QWidget(parent, Qt::Window), view(new GLSLView(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
}

void GLSLWindow::orderFront()
{
    appLog(QStringLiteral("Start GLSL Preview"));
    show();
    raise();
    view->startGLSLTimer(true);
}

void GLSLWindow::orderOut()
{
    appLog(QStringLiteral("Stop GLSL Preview"));
    view->startGLSLTimer(false);
    hide();
}

// A close by the user does not pass through orderOut, so the timer has to be stopped here too.
void GLSLWindow::closeEvent(QCloseEvent* event)
{
    view->startGLSLTimer(false);
    QWidget::closeEvent(event);
}

}  // namespace tp

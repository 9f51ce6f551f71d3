#pragma once
// The designer's window of the GLSL preview: one GLSLView filling it, animated while the window is
// shown.

#include <QWidget>

namespace tp {

class GLSLView;

class GLSLWindow : public QWidget {
    Q_OBJECT

public:
    explicit GLSLWindow(QWidget* parent = nullptr);

    GLSLView* glslView() const { return view; }

    // Shows the window and starts its view's timer.
    void orderFront();
    // Stops the view's timer and hides the window.
    void orderOut();

protected:
    // Closing the window stops the preview as hiding it does.
    void closeEvent(QCloseEvent* event) override;

private:
    GLSLView* view;
};

}  // namespace tp

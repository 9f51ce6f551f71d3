/*
 * Shows a drawn picture in a square view and saves it when given a file name. A slider move leads
 * to createStimulusPreview(), which gathers background, magnification and properties, lets the
 * subclass's drawPicture() paint, and reports the flags before it looks at the picture. The
 * subclass must call previewColumn() before the first preview, since the view and the slider are
 * null until then.
 */
#include "editors/stimuli/DrawnStimulus.h"

#include "editors/base/DesignerServices.h"
#include "editors/visual/VisualProperties.h"
#include "model/files/Log.h"
#include "model/values/ValueStrings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

namespace tp {

// Keeps a reference to the Preview, not a copy, so it must outlive the editor, as a constant at
// namespace scope does.
DrawnStimulus::DrawnStimulus(DesignerServices& designer, const Preview& preview, QWidget* parent)
    : StimulusEditor(designer, parent), preview(preview)
{
}

QWidget* DrawnStimulus::previewColumn()
{
    if (column)
        return column;
    column = new QWidget(this);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    view = previewView(column, QString::fromLatin1(preview.viewName), preview.size);
    layout->addWidget(view, 0, Qt::AlignHCenter);
    auto* scaleRow = new QHBoxLayout;
    scale = zoomSlider(column);
    connect(scale, &QSlider::valueChanged, &lambdaScope, [this] { updateStimulusPreview(scale); });
    scaleRow->addWidget(new QLabel(QStringLiteral("Zoom:"), column));
    scaleRow->addWidget(scale, 1);
    layout->addLayout(scaleRow);
    layout->addWidget(runTimeNote(column));
    layout->addStretch(1);
    return column;
}

double DrawnStimulus::previewScaleValue() const
{
    // The result is used as a power of ten: 0 gives magnification 1, 0.5 about 3.16.
    return double(scale->value()) / kScaleSteps;
}

void DrawnStimulus::updateStimulusPreview(QObject* sender)
{
    (void)sender;
    createStimulusPreview(preview.size, QString());
}

void DrawnStimulus::showPreviewFlags(long flags, bool movie)
{
    flags = shownPreviewFlags(flags);
    if (!movie || (flags & 1))
        visualProperties()->setOverflowIndicator((flags & 1) != 0);
    showCaution(flags);
}

void DrawnStimulus::createStimulusPreview(int size, const QString& fileName)
{
    const RGBAColor background = getRGBAfromString(designer.getCurrentBackgroundColor());
    const float magnification = preview.magnifiedForFile ? previewMagnification(size, fileName)
                                                         : float(std::pow(10.0, previewScaleValue()));
    const Dictionary properties = previewProperties();
    long flags = 0;
    const QImage picture = drawPicture(size, magnification, properties, background, &flags);
    showPreviewFlags(flags, false);
    // Without a picture the view keeps its last one and no file is written, though the flags are
    // already shown.
    if (picture.isNull())
        return;
    // A failed write is only logged; the view still gets the picture.
    if (!fileName.isEmpty() && !writeTIFFPicture(picture, fileName))
        logError(QString::fromLatin1(preview.operation), QStringLiteral("cannot write '%1'").arg(fileName));
    view->setPixmap(QPixmap::fromImage(picture));
}

}  // namespace tp

/*
 * Carries what the stimulus editors share: loading and storing an event, binding controls to
 * rules, redrawing, and copying, saving and filming the preview. A control's signal leads to
 * updateStimulusParameter, which ends typing, runs the rule registered for that control and
 * redraws through the subclass. Previews are made from previewProperties, a copy of the current
 * values in which variables known only at run time are replaced. Saving starts from the context
 * menu, passes through one panel shared by images and movies, and continues when that panel
 * closes. The preview label and the layout come from the subclass, so the menu, the clipboard
 * commands and the binding have to wait until the pane is built.
 */
#include "editors/stimuli/StimulusEditor.h"

#include "editors/base/DesignerServices.h"
#include "editors/base/FileChooser.h"
#include "editors/base/PaneForm_p.h"
#include "editors/base/SavePreviewPanel.h"
#include "editors/stimuli/controls/RadioMatrix.h"
#include "editors/stimuli/preview/RunTimeStandIns_p.h"
#include "editors/visual/VisualProperties.h"
#include "model/colour/ColourSpaces.h"
#include "model/files/Log.h"
#include "model/files/Paths.h"
#include "model/services/AppServices.h"
#include "model/values/PropertyListIO.h"
#include "presentation/media/MoviePreview.h"
#include "presentation/media/MovieWriter.h"
#include "widgets/controls/MWGradientPopUpButton.h"
#include "widgets/controls/ValueStepper.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDial>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QMimeData>
#include <QPixmap>
#include <QStyle>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace tp {

namespace {

// Used when the caller gives no quality; likewise the codec below stands in for an empty codec
// name. The blank at the end of "raw " belongs to the four-character code.
constexpr long kLosslessQuality = 1024;
const QString kUncompressedCodec = QStringLiteral("raw ");

struct VisualNameRow {
    const char* visualName;
    StimulusEditorKind kind;
};
constexpr VisualNameRow kEditorsByVisualName[] = {
    {"Basic", StimulusEditorKind::Shape},
    {"Advanced", StimulusEditorKind::Grating},
    {"Checkerboard", StimulusEditorKind::Checkerboard},
    {"Custom", StimulusEditorKind::Custom},
    {"Ishihara", StimulusEditorKind::Plate},
};

}  // namespace

// The comparison is exact, including case: "Basic" gives the shape editor, while "basic" gives
// nullopt, as does a name not in the table.
std::optional<StimulusEditorKind> editorKindForVisualName(const QString& visualName)
{
    for (const VisualNameRow& row : kEditorsByVisualName)
        if (visualName == QLatin1String(row.visualName))
            return row.kind;
    return std::nullopt;
}

StimulusEditor::StimulusEditor(DesignerServices& designerServices, QWidget* parent)
    : QWidget(parent),
      designer(designerServices),
      visual(new VisualProperties(designerServices, this)),
      savePanel(new SavePreviewPanel(this)),
      beep([] { QApplication::beep(); })
{
}

StimulusEditor::~StimulusEditor() = default;

// The order matters. The controls are first reset, then the event is completed with its missing
// keys, and only then shown, so that setProperties finds the keys it reads. The resetting flag is
// up while the controls hold defaults instead of the event's values, and is down again before the
// event is shown.
void StimulusEditor::loadEvent(Dictionary& event)
{
    resetting = true;
    setDefaultGUI(true);
    prepareForEvent();
    setDefault(event);
    resetting = false;
    setProperties(event);
}

// The values are read before finishEditing, in which a subclass may take down its preview.
void StimulusEditor::storeEvent(Dictionary& event)
{
    getProperties(event);
    finishEditing();
}

// Redraws first, so that the picture copied belongs to the current values. The Copy command of the
// context menu calls only the second step and takes what the view shows.
void StimulusEditor::copyPreview()
{
    updateStimulusPreview(nullptr);
    doCopyPreviewToPasteBoard();
}

// The answer for an editor that does not override this with a movie of its own: the failure is
// logged and nothing is written.
bool StimulusEditor::createMoviePreview(int size, float frameRate, const QString& codec, std::optional<long> quality,
                                        const QString& fileName)
{
    (void)size;
    (void)frameRate;
    (void)codec;
    (void)quality;
    appLog(QStringLiteral("Creation of movie entitled '%1' has failed").arg(fileName));
    return false;
}

// For a file the magnification grows by whole multiples of the preview's size. A picture three
// times as large is magnified three times more; at one and a half times the integer division gives
// 1 and the magnification stays.
float StimulusEditor::previewMagnification(int size, const QString& fileName) const
{
    // The scale is an exponent of ten: 0 leaves the size as it is, 1 magnifies ten times and -1
    // reduces to a tenth.
    float magnification = float(std::pow(10.0, previewScaleValue()));
    // A picture saved larger than the preview shows the same field, larger; a smaller one keeps the
    // preview's magnification rather than none.
    if (!fileName.isEmpty())
        magnification *= float(std::max(1, size / kPreviewSize));
    return magnification;
}

std::array<float, 4> StimulusEditor::previewBackground() const
{
    std::array<float, 4> rgba{};
    getRGBAGLfloatfromString(designer.getCurrentBackgroundColor(), rgba.data());
    return rgba;
}

// Collects the frames in a temporary movie and turns to the target path only in the last step. It
// answers false when the writer fails. A frame that could not be made is no such failure: the
// movie then ends there, is written, and the answer is true.
bool StimulusEditor::writePreviewMovie(int size, float frameRate, const QString& codec, std::optional<long> quality,
                                       const QString& fileName, double duration, const MovieFrameMaker& makeFrame,
                                       bool reportSuccess)
{
    const QString path = paths::resolve(fileName);
    // Logs the reason, if there is one, and then the general line. It answers false so that each
    // failing step can return it directly.
    const auto failed = [&fileName](const QString& reason) {
        if (!reason.isEmpty())
            logError(QStringLiteral("createMoviePreview"), reason);
        appLog(QStringLiteral("Creation of movie entitled '%1' has failed").arg(fileName));
        return false;
    };
    QString reason;
    std::unique_ptr<MovieWriter> movie = MovieWriter::createInTemporaryFile(&reason);
    if (!movie)
        return failed(reason);
    movie->addMovieMetaData(getPreviewMetaData(QString(), QString(), QString(), QString(), QString(), QString()));
    if (!movie->beginFrames(QSize(size, size), frameRate, codec.isEmpty() ? kUncompressedCodec : codec,
                            quality.value_or(kLosslessQuality)))
        return failed(movie->error());

    // The frames follow the display's refresh, not frameRate, which is only passed on to the
    // writer. A duration of 0.5 at 0.01 per frame gives 50 frames, at times 0 to 0.49; the end
    // time itself is not drawn. A duration below half a frame gives no frames.
    const float frame = appServices().displayFrameDuration();
    const long frames = std::lround(duration / double(frame));
    QImage picture;
    for (long i = 0; i < frames; ++i) {
        // The time is computed from the index in double precision instead of being summed up, so
        // rounding errors do not build up over a long movie.
        const MovieFrame outcome = makeFrame(float(double(i) * double(frame)), picture);
        if (outcome == MovieFrame::NotMade)
            break;
        // Paints at once. The loop does not return to the event loop, so a merely scheduled update
        // would not show the frames one by one.
        previewImageView()->repaint();
        // A frame whose outcome is neither Made nor NotMade is passed over: the loop goes on
        // without adding a picture.
        if (outcome == MovieFrame::Made && !movie->addFrame(picture))
            return failed(movie->error());
    }
    if (!movie->flattenToFilePath(path))
        return failed(movie->error());
    if (reportSuccess)
        appLog(QStringLiteral("Movie entitled '%1' has been successfully created").arg(fileName));
    return true;
}

// Ending the typing can redraw the preview through the field's own action, so it has to come
// before the picture is taken.
void StimulusEditor::doCopyPreviewToPasteBoard()
{
    commitEditing();
    putPreviewOnClipboard();
}

// Answers false when the view is empty or the picture cannot be encoded as TIFF; the clipboard
// then keeps what it held.
bool StimulusEditor::putPreviewOnClipboard()
{
    const QPixmap shown = previewImageView()->pixmap();
    if (shown.isNull())
        return false;
    QByteArray tiff;
    QBuffer buffer(&tiff);
    buffer.open(QIODevice::WriteOnly);
    if (!shown.toImage().save(&buffer, "TIFF"))
        return false;
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/tiff"), tiff);
    // The clipboard takes ownership of the data, so it must not be deleted here.
    QApplication::clipboard()->setMimeData(data);
    return true;
}

// Changes only the picture shown: no value of the event follows from it, and the next redraw
// replaces it. When the clipboard holds no readable picture, the view stays as it is.
void StimulusEditor::pasteIntoPreview()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (!data)
        return;
    // TIFF first: it is what a copied preview holds; other pictures come through Qt's image types.
    QImage image;
    if (data->hasFormat(QStringLiteral("image/tiff")))
        image.loadFromData(data->data(QStringLiteral("image/tiff")), "TIFF");
    if (image.isNull() && data->hasImage())
        image = qvariant_cast<QImage>(data->imageData());
    if (!image.isNull())
        previewImageView()->setPixmap(QPixmap::fromImage(image));
}

// Needs the preview view to exist, and is meant to run once for it: a second call would add
// commands with the same shortcuts, and Qt triggers neither of two actions whose shortcuts are
// ambiguous.
void StimulusEditor::allowPreviewCutCopyPaste()
{
    QLabel* view = previewImageView();
    view->setFocusPolicy(Qt::StrongFocus);
    // Widget shortcuts: the keys act on the preview only while it has the focus, so a text field
    // or the outline keeps its own Cut, Copy and Paste.
    const auto addCommand = [view](const QString& title, QKeySequence::StandardKey key, auto action) {
        auto* command = new QAction(title, view);
        command->setShortcuts(QKeySequence::keyBindings(key));
        command->setShortcutContext(Qt::WidgetShortcut);
        connect(command, &QAction::triggered, view, action);
        view->addAction(command);
    };
    // The view is cleared only after the picture has reached the clipboard, so a failed Cut does
    // not lose it.
    addCommand(QStringLiteral("Cut"), QKeySequence::Cut, [this, view] {
        if (putPreviewOnClipboard())
            view->clear();
    });
    addCommand(QStringLiteral("Copy"), QKeySequence::Copy, [this] { putPreviewOnClipboard(); });
    addCommand(QStringLiteral("Paste"), QKeySequence::Paste, [this] { pasteIntoPreview(); });
}

void StimulusEditor::doPreview()
{
    commitEditing();
    // Linear in the scale, unlike the power of ten in previewMagnification: a scale of 0 gives 11,
    // 1 gives 21 and -1 gives 1. The 1.1 keeps the result positive for every scale above -1.1.
    const float scaling = float((previewScaleValue() + 1.1) * 10.0);
    designer.runEventPreview(appServices().getDefaultPreviewSize(), scaling, 0.0f, QString(), std::nullopt,
                             QString());
}

void StimulusEditor::doSaveImageAs()
{
    commitEditing();
    // The mode set on the panel is the only record of what was asked for; savepreviewSheetDidEnd
    // reads it back to choose between an image and a movie.
    savePanel->setImageMode();
    openSavePreviewPanel();
}

void StimulusEditor::doSaveMovieAs()
{
    commitEditing();
    savePanel->setMovieMode();
    openSavePreviewPanel();
}

// The panel's answer arrives later through the callback, so nothing that depends on it may follow
// this call.
void StimulusEditor::openSavePreviewPanel()
{
    beginSheet(savePanel, window(), [this](int code) { savepreviewSheetDidEnd(code); });
}

void StimulusEditor::savepreviewSheetDidEnd(int returnCode)
{
    savePanel->hide();
    // Only the code 1 means that the user accepted; anything else sounds the beep and writes
    // nothing.
    if (returnCode != 1) {
        beep();
        return;
    }
    const int size = savePanel->getPreviewSize();
    const QString fileName = savePanel->getPreviewFileName();
    if (savePanel->getImageMode()) {
        createStimulusPreview(size, fileName);
        return;
    }
    // The progress display is switched off again whether or not the movie succeeded. The result is
    // not looked at here, because writePreviewMovie and the base version log their own failures.
    designer.setProgressShown(true);
    createMoviePreview(size, float(savePanel->getPreviewFramerate()), savePanel->getPreviewCodec(),
                       savePanel->getPreviewQuality(), fileName);
    designer.setProgressShown(false);
}

// Starts afresh at each call: the old menu is deleted, and its connection to the view goes with
// it, so repeated calls do not open several menus. With attached false the view is left without a
// menu.
void StimulusEditor::setPreviewMenu(bool attached, PreviewMenuItems items)
{
    QLabel* view = previewImageView();
    delete previewMenu;
    previewMenu = nullptr;
    // With this policy Qt leaves a request for a context menu to the parent widget.
    view->setContextMenuPolicy(Qt::NoContextMenu);
    if (!attached)
        return;
    previewMenu = new QMenu(QStringLiteral("My Context Menu"), this);
    previewMenu->addAction(QStringLiteral("Copy"), this, [this] { doCopyPreviewToPasteBoard(); });
    previewMenu->addAction(QStringLiteral("Save Image As..."), this, [this] { doSaveImageAs(); });
    if (items == PreviewMenuItems::All) {
        previewMenu->addAction(QStringLiteral("Save Movie As..."), this, [this] { doSaveMovieAs(); });
        previewMenu->addAction(QStringLiteral("OpenGL Preview"), this, [this] { doPreview(); });
    }
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // The connection ends with the menu.
    connect(view, &QWidget::customContextMenuRequested, previewMenu,
            [menu = previewMenu, view](const QPoint& at) { menu->popup(view->mapToGlobal(at)); });
}

// Touches only a focused widget inside this editor, so typing in another part of the designer is
// not interrupted. The field's action runs before this returns, which lets callers read the
// committed values straight afterwards.
void StimulusEditor::commitEditing()
{
    // Typing ends when the focus leaves the field, which commits it (editingFinished).
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
}

void StimulusEditor::resetVisualProperties()
{
    visual->model().setDefaultGUI(this, modulationTypes());
    visual->showModel();
}

void StimulusEditor::completeVisualProperties(Dictionary& event)
{
    visual->model().setDefaultProperties(event);
}

void StimulusEditor::showVisualProperties(Dictionary& event)
{
    visual->setViewWithProperties(event, modulationTypes(), this);
}

void StimulusEditor::writeVisualProperties(Dictionary& event)
{
    visual->getViewProperties(event);
}

// A texture mode the event already has is kept.
void StimulusEditor::addTextureMode(Dictionary& event)
{
    if (!event.contains(QStringLiteral("TextureMode")))
        event.setValue(QStringLiteral("TextureMode"), QStringLiteral("GL_REPLACE"));
}

// A control has one rule: registering it again replaces the earlier one. The rule must be
// callable, because runAction calls it without a check.
void StimulusEditor::onAction(QObject* control, std::function<void()> rule)
{
    actions.insert(control, std::move(rule));
}

void StimulusEditor::updateStimulusParameter(QObject* sender)
{
    commitEditing();
    if (runAction(sender))
        updateStimulusPreview(nullptr);
}

// The rule runs before this returns. A sender that was never registered is logged under the
// operation's name, and the false answer keeps the callers from redrawing.
bool StimulusEditor::runAction(QObject* sender, const char* operation)
{
    const auto found = actions.constFind(sender);
    if (found == actions.constEnd()) {
        appLog(QStringLiteral("Error: unknown action for %1").arg(QLatin1String(operation)));
        return false;
    }
    (*found)();
    return true;
}

void StimulusEditor::layOutWithPreview(std::initializer_list<QWidget*> boxes, QWidget* preview)
{
    auto* controls = new QVBoxLayout;
    for (QWidget* box : boxes)
        controls->addWidget(box);
    // The stretch takes up the spare height, so the boxes keep together at the top.
    controls->addStretch(1);
    layOutWithPreview(controls, preview);
}

void StimulusEditor::layOutWithPreview(QLayout* controls, QWidget* preview)
{
    // The visual properties stand under the preview, beside the stimulus's own controls: the page
    // is wide and low, so that a laptop's screen shows it whole, stimulus control and all.
    auto* side = new QVBoxLayout;
    side->addWidget(preview, 0, Qt::AlignTop | Qt::AlignHCenter);
    side->addWidget(visualProperties());
    side->addStretch(1);
    // Becomes the layout of the editor itself. A widget takes only one, so this may run once per
    // editor. The nested layouts and the widgets get their parents by being added.
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(controls, 1);
    layout->addLayout(side);
}

// The picture is encoded in memory first, so when that fails an existing file of the same name has
// not been touched.
bool StimulusEditor::writeTIFFPicture(const QImage& picture, const QString& fileName)
{
    QByteArray tiff;
    QBuffer buffer(&tiff);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "TIFF"))
        return false;
    return plist::replaceFileWhole(paths::resolve(fileName), tiff);
}

QLabel* StimulusEditor::previewView(QWidget* parent, const QString& name, int side)
{
    auto* view = new QLabel(parent);
    view->setObjectName(name);
    view->setFixedSize(side, side);
    view->setAlignment(Qt::AlignCenter);
    // The view has a fixed size, so a picture made at another size is stretched to fill it instead
    // of being cropped.
    view->setScaledContents(true);
    view->setFrameShape(QFrame::Box);
    return view;
}

QSlider* StimulusEditor::zoomSlider(QWidget* parent)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(-kScaleSteps, kScaleSteps);
    slider->setValue(0);
    // Without tracking the value changes when the slider is released, so a drag leads to one
    // redraw and not to one per step.
    slider->setTracking(false);
    slider->setMinimumWidth(80);
    return slider;
}

// Goes through the pane's keys and binds the control of each key, its stepper and its dial where
// it has them. All of them lead to updateStimulusParameter, which a subclass may direct elsewhere.
// The given rule goes to the key's main control only.
void StimulusEditor::bindPane(PaneForm& pane, ChoiceRules rules)
{
    // The pane is built: a name none of its rows made is a fault from here on.
    pane.form.refuseUndeclaredNames();
    const auto act = [this](QWidget* control, std::function<void()> rule) {
        if (!control)
            return;
        // A control without a rule gets one that does nothing. It must still be registered, or
        // runAction would report it as unknown and the preview would not be redrawn.
        onAction(control, rule ? std::move(rule) : std::function<void()>([] {}));
        // Captures the control itself, because a lambda is not told the sender and runAction finds
        // the rule by it.
        const auto update = [this, control] { updateStimulusParameter(control); };
        if (auto* field = qobject_cast<QLineEdit*>(control))
            connect(field, &QLineEdit::editingFinished, &lambdaScope, update);
        else if (auto* stepper = qobject_cast<ValueStepper*>(control))
            connect(stepper, &ValueStepper::valueChanged, &lambdaScope, update);
        else if (auto* dial = qobject_cast<QDial*>(control))
            connect(dial, &QDial::valueChanged, &lambdaScope, update);
        else if (auto* popUp = qobject_cast<QComboBox*>(control))
            connect(popUp, &QComboBox::activated, &lambdaScope, update);
        else if (auto* matrix = qobject_cast<RadioMatrix*>(control))
            connect(matrix, &RadioMatrix::rowChosen, &lambdaScope, update);
    };
    for (const KeyDefault& entry : pane.keys) {
        std::function<void()> rule;
        // The keys are compared as text, since equal literals need not share an address. Should a
        // key be listed twice, the later rule counts.
        for (const auto& [key, keyRule] : rules)
            if (qstrcmp(key, entry.key) == 0)
                rule = keyRule;
        act(pane.widget<QWidget>(QLatin1String(entry.key)), rule);
        act(pane.widget<QWidget>(PaneForm::stepperOf(entry.key)), {});
        act(pane.widget<QWidget>(PaneForm::dialOf(entry.key)), {});
    }
}

// Remembers the state even when it is off. With bit 4 clear the view is left alone, so the picture
// already there stays.
void StimulusEditor::showCaution(long flags)
{
    cautionShown = (flags & 4) != 0;
    QLabel* view = previewImageView();
    if (cautionShown)
        view->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(view->width(), view->height()));
}

Dictionary StimulusEditor::previewProperties()
{
    Dictionary event;
    getProperties(event);
    // Works on a deep copy, so that the values standing in for variables do not reach the
    // dictionary read from the controls.
    Dictionary properties = event.deepMutableCopy();
    const std::vector<RunTimeStandIn> standIns = standInRunTimeValues(
        properties, [this](const QString& name) { return designer.startOfVariable(name); },
        designer.getSystemVariablesList());
    strengthStoodIn = standsInForStrength(standIns);
    if (runTimeNoteLabel) {
        const QString text = runTimeStandInsText(standIns);
        runTimeNoteLabel->setText(text);
        runTimeNoteLabel->setVisible(!text.isEmpty());
    }
    return properties;
}

// Makes the label at the first call and answers the same one afterwards, in which case the parent
// passed is ignored. It stays hidden until previewProperties has something to put in it.
QLabel* StimulusEditor::runTimeNote(QWidget* parent)
{
    if (runTimeNoteLabel)
        return runTimeNoteLabel;
    runTimeNoteLabel = new QLabel(parent);
    runTimeNoteLabel->setObjectName(QStringLiteral("previewNote"));
    runTimeNoteLabel->setWordWrap(true);
    runTimeNoteLabel->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont smaller = runTimeNoteLabel->font();
    smaller.setPointSizeF(smaller.pointSizeF() * 0.9);
    runTimeNoteLabel->setFont(smaller);
    runTimeNoteLabel->setToolTip(QStringLiteral("A value written as a variable is known only when the experiment runs; "
                                                "the preview draws the stimulus with the value named here."));
    runTimeNoteLabel->setVisible(false);
    return runTimeNoteLabel;
}

}  // namespace tp

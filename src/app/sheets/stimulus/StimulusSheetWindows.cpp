/*
 * Makes the stimulus and list editors, wraps them in adapters and registers these with the sheets'
 * SheetEditors, then builds three sheet windows and the palette around them. The sub-kind tables
 * decide the tabs of each window, and the registry supplies the pane for each tab. Afterwards the
 * framework's sheetShown and sheetHidden signals drive the windows by the sheet's kind. The
 * adapters belong to this object while the registry holds plain pointers to them, so the
 * destructor has to clear those entries.
 */
#include "app/sheets/stimulus/StimulusSheetWindows.h"

#include "app/sheets/stimulus/ListEditorAdapter_p.h"

#include "app/sheets/PropertySheets.h"
#include "app/sheets/SheetsHost_p.h"
#include "app/sheets/stimulus/MiscStimulusSheet_p.h"
#include "app/sheets/stimulus/MultimediaSheet_p.h"
#include "app/sheets/stimulus/StimulusControlPalette.h"
#include "app/sheets/stimulus/StimulusControlViewSet_p.h"
#include "app/sheets/stimulus/StimulusEditorAdapter_p.h"
#include "app/sheets/stimulus/StimulusSheets.h"
#include "app/sheets/stimulus/StimulusSheetWidget.h"
#include "app/sheets/stimulus/SubKindTables_p.h"
#include "app/sheets/stimulus/VisualStimulusSheet_p.h"
#include "editors/base/DesignerServices.h"
#include "editors/stimuli/CheckerboardStimulus.h"
#include "editors/stimuli/CustomStimulus.h"
#include "editors/stimuli/GratingStimulus.h"
#include "editors/stimuli/IshiharaStimulus.h"
#include "editors/stimuli/ShapeStimulus.h"

namespace tp {

namespace {

using Disclosure = StimulusControl::Disclosure;

// Indexed by the numeric value of a row's MediaListKind, so the order here must follow that enum.
// A new list kind needs an entry here too, or the lookup runs past the end.
constexpr Disclosure kMediaSenders[] = {Disclosure::TextList, Disclosure::ImageList, Disclosure::MovieList,
                                        Disclosure::SoundList};

// The vector owns the adapter and the registry gets its plain address. That address stays valid
// when the vector grows, because only the unique_ptr moves and not the adapter it points to.
template <class Editor>
void addEditor(std::vector<std::unique_ptr<SheetStimulusEditor>>& adapters, SheetEditors& editors,
               SheetEditorRole role, Editor* editor)
{
    adapters.push_back(std::make_unique<StimulusEditorAdapter<Editor>>(editor));
    editors.setEditor(role, adapters.back().get());
}

// The same for list panes, which have their own adapter interface and are registered by media kind
// instead of by role.
template <class Pane>
void addListEditor(std::vector<std::unique_ptr<SheetListEditor>>& adapters, SheetEditors& editors,
                   MediaListKind kind, Pane* pane)
{
    adapters.push_back(std::make_unique<ListEditorAdapter<Pane>>(pane));
    editors.setListEditor(kind, adapters.back().get());
}

}  // namespace

StimulusSheetWindows::StimulusSheetWindows(SheetsHost& designer, QWidget& page)
    : QObject(&page), designer(designer)
{
    StimulusSheets& stimulus = designer.stimulusSheets();
    PropertySheets& sheets = designer.propertySheets();
    // Must come before the layouts: pane() and listEditor() below look the widgets up in the
    // registry that this call fills.
    makeEditors();
    SheetEditors& editors = stimulus.editors();
    // Gives null for a role without a registered editor, which makePage() turns into a note on the
    // tab.
    const auto pane = [&editors](SheetEditorRole role) {
        SheetStimulusEditor* editor = editors.editor(role);
        return editor ? editor->widget() : nullptr;
    };

    StimulusSheetWidget::Layout visualLayout{QStringLiteral("Visual Stimulus"), QStringLiteral("visualStimulusSheet"),
                                             QStringLiteral("visualstimulusTabView"),
                                             QStringLiteral("lockingVisualStimuliButton"), {}};
    // A row without an editor gets neither a pane nor a disclosure name, so its page shows the
    // note and has no palette button.
    for (const EditorSubKind& row : kVisualSubKinds)
        visualLayout.tabs.append({QLatin1String(row.subKind), row.hasEditor ? pane(row.role) : nullptr,
                                  row.hasEditor ? QLatin1String(visualsheet::disclosure) : QString(),
                                  Disclosure::Visual});
    visual = new StimulusSheetWidget(std::move(visualLayout), stimulus.visualSheet().form(), sheets,
                                     stimulus.stimulusControl(), &page);

    StimulusSheetWidget::Layout miscLayout{QStringLiteral("Misc Stimulus"), QStringLiteral("miscStimuliSheet"),
                                           QStringLiteral("miscStimuliTabView"), QString(), {}};
    for (const EditorSubKind& row : kMiscSubKinds) {
        // One pane shows in one tab: the plate editor stays in the visual sheet.
        QWidget* content = row.hasEditor && row.role != SheetEditorRole::Plate ? pane(row.role) : nullptr;
        // The disclosure depends on hasEditor alone. A row with the Plate role therefore shows the
        // note in place of a pane but still has its palette button.
        miscLayout.tabs.append({QLatin1String(row.subKind), content,
                                row.hasEditor ? QLatin1String(miscsheet::disclosure) : QString(), Disclosure::Misc});
    }
    misc = new StimulusSheetWidget(std::move(miscLayout), stimulus.miscSheet().form(), sheets,
                                   stimulus.stimulusControl(), &page);

    StimulusSheetWidget::Layout mediaLayout{QStringLiteral("Multimedia"), QStringLiteral("multimediaSheet"),
                                            QStringLiteral("multimediaTabView"), QString(), {}};
    for (const MediaSubKind& row : kMediaSubKinds) {
        SheetListEditor* list = editors.listEditor(row.list);
        // Unlike the tabs of the other two sheets, a media tab gets its own sender, so the palette
        // can tell which list asked for it. The disclosure is passed on even if no list editor is
        // registered.
        mediaLayout.tabs.append({QLatin1String(row.subKind), list ? list->widget() : nullptr,
                                 QLatin1String(row.disclosure), kMediaSenders[std::size_t(row.list)]});
    }
    // This tab is not in the table; it has no pane and no disclosure button, only a note.
    mediaLayout.tabs.append({QLatin1String(kExamplesSubKind), nullptr, QString(), Disclosure::Other});
    multimedia = new StimulusSheetWidget(std::move(mediaLayout), stimulus.multimediaSheet().form(), sheets,
                                         stimulus.stimulusControl(), &page);

    controlPalette =
        new StimulusControlPalette(stimulus.stimulusControl(), stimulus.controlViews(), sheets, &page);
    controlPalette->hide();

    // Compares with the same kind strings as the layouts above, so both places must change
    // together. Other sheets of the framework give null, and the two handlers below then do
    // nothing.
    const auto widgetFor = [this](const QString& kind) -> StimulusSheetWidget* {
        if (kind == QLatin1String("Visual Stimulus"))
            return visual;
        if (kind == QLatin1String("Misc Stimulus"))
            return misc;
        if (kind == QLatin1String("Multimedia"))
            return multimedia;
        return nullptr;
    };
    connect(&sheets, &PropertySheets::sheetShown, &lambdaScope, [widgetFor](const QString& kind, const QString& title) {
        if (StimulusSheetWidget* sheet = widgetFor(kind)) {
            // The window is refreshed before it opens, so it appears with the form's present
            // values and tab. open() returns at once, unlike exec(), so the framework's signal is
            // not held up until the user closes the sheet.
            sheet->setWindowTitle(title);
            sheet->refresh();
            sheet->open();
        }
    });
    connect(&sheets, &PropertySheets::sheetHidden, &lambdaScope, [widgetFor](const QString& kind) {
        // OK and Cancel may already have closed the window when the signal arrives; then there is
        // nothing left to hide.
        if (StimulusSheetWidget* sheet = widgetFor(kind); sheet && sheet->isVisible())
            sheet->hide();
    });
}

StimulusSheetWindows::~StimulusSheetWindows()
{
    // The sheets outlive these windows: they must not reach the editors any more.
    SheetEditors& editors = designer.stimulusSheets().editors();
    // Each entry is compared with the adapters made here before it is cleared, so an editor that
    // someone else has registered for the role since then stays. This runs before the members are
    // destroyed, while the adapters still exist. The designer and its sheets must still be alive
    // at this point.
    for (std::size_t role = 0; role < kSheetEditorRoles; ++role)
        for (const auto& adapter : adapters)
            if (editors.editor(SheetEditorRole(role)) == adapter.get())
                editors.setEditor(SheetEditorRole(role), nullptr);
    for (std::size_t kind = 0; kind < kMediaListKinds; ++kind)
        for (const auto& adapter : listAdapters)
            if (editors.listEditor(MediaListKind(kind)) == adapter.get())
                editors.setListEditor(MediaListKind(kind), nullptr);
}

// The panes are made without a parent here. Those placed in a tab are taken over by its page, and
// the adapters only watch them, so destroying an adapter does not delete its pane.
void StimulusSheetWindows::makeEditors()
{
    SheetEditors& editors = designer.stimulusSheets().editors();
    DesignerServices& services = designer.designerServices();
    addEditor(adapters, editors, SheetEditorRole::Shape, new ShapeStimulus(services));
    addEditor(adapters, editors, SheetEditorRole::Grating, new GratingStimulus(services));
    addEditor(adapters, editors, SheetEditorRole::Checkerboard, new CheckerboardStimulus(services));
    addEditor(adapters, editors, SheetEditorRole::Custom, new CustomStimulus(services));
    addEditor(adapters, editors, SheetEditorRole::Plate, new IshiharaStimulus(services));
    // The sound pane has an adapter class of its own, so it cannot go through addEditor(), which
    // always makes a StimulusEditorAdapter. The steps and their order are the same.
    adapters.push_back(std::make_unique<AudioEditorAdapter>(new AudioStimulus));
    editors.setEditor(SheetEditorRole::Audio, adapters.back().get());
    addListEditor(listAdapters, editors, MediaListKind::Text, new TextListPane(services));
    addListEditor(listAdapters, editors, MediaListKind::Image, new ImageListPane(services));
    addListEditor(listAdapters, editors, MediaListKind::Movie, new MovieListPane(services));
    addListEditor(listAdapters, editors, MediaListKind::Sound, new SoundListPane(services));
}

}  // namespace tp

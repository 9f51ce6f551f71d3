#pragma once
// A list pane of the editors' subsystem (text, image, movie or sound) as the multimedia sheet drives
// it: the sheet's calls go to the pane's data source, and the pane shows the data source's values
// after each call that changes them. The pane is owned by the sheet page that shows it; when the
// pane goes, the adapter does nothing more.

#include "app/sheets/stimulus/SheetEditors.h"
#include "editors/media/ImageListPane.h"
#include "editors/media/TextListPane.h"
#include "editors/movies/MovieListPane.h"
#include "editors/sounds/SoundListPane.h"

#include <QPointer>

#include <type_traits>

namespace tp {

template <class Pane>
class ListEditorAdapter : public SheetListEditor {
    static constexpr bool isText = std::is_same_v<Pane, TextListPane>;
    static constexpr bool isImage = std::is_same_v<Pane, ImageListPane>;
    static constexpr bool isMovie = std::is_same_v<Pane, MovieListPane>;
    static constexpr bool isSound = std::is_same_v<Pane, SoundListPane>;
    static_assert(isText || isImage || isMovie || isSound);

public:
    explicit ListEditorAdapter(Pane* pane) : pane(pane) {}

    void resetList() override
    {
        if (!pane)
            return;
        pane->dataSource().resetList();
        show();
    }
    void setDefaultGUI() override
    {
        if (!pane)
            return;
        pane->dataSource().setDefaultGUI();
        show();
    }
    void setDefaultDict(Dictionary& event) override
    {
        if (pane)
            pane->dataSource().setDefaultDict(event);
    }
    void setGUI(const Dictionary& event, bool updatePreview) override
    {
        if (!pane)
            return;
        pane->dataSource().setGUI(event, updatePreview);
        show();
    }
    void setList(const Array& list, const QString& backgroundColour) override
    {
        if (!pane)
            return;
        if constexpr (isText)
            pane->dataSource().setTextList(list, backgroundColour);
        else
            pane->dataSource().setList(list);
        show();
    }
    Array getList() override { return pane ? pane->dataSource().getList() : Array(); }
    void getGUI(Dictionary& event) override
    {
        if (pane)
            pane->dataSource().getGUI(event);
    }
    void stopPlaying() override
    {
        if constexpr (isMovie)
            if (pane)
                pane->movieController().stopMovie();
        if constexpr (isSound)
            if (pane)
                pane->dataSource().stopSound();
    }
    QWidget* widget() override { return pane; }

    Pane* listPane() const { return pane; }

private:
    void show()
    {
        if constexpr (isText || isImage)
            pane->showLogic();
        else
            pane->showDataSource();
    }

    QPointer<Pane> pane;
};

}  // namespace tp

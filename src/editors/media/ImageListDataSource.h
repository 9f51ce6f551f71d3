#pragma once
// The image-list pane's logic: the pictures and folders an image-list event presents, their
// position and scaling, the presentation order, the rapid serial presentation (RSVP) and the grey
// conversion and contrast normalisation, with a preview of the selected picture converted by the
// same functions the runner's image event applies. Picture files are only read, never written.
// ImageListPane shows these values and hands the user's edits here.

#include "editors/media/MediaListFrame_p.h"

#include <QImage>
#include <QSize>

namespace tp {

class ImageListDataSource : public MediaListFrame {
public:
    static constexpr const char* kNotFound = "not found!";
    static QStringList conversionTitles();
    static QStringList contrastTitles();
    // The keys of an image-list event's settings, which setDefaultDict fills in when missing.
    static QStringList defaultKeys();
    // True for a file name whose extension is a picture extension (compared with its case).
    static bool isPictureFileName(const QString& fileName);
    // The number of picture files in a folder.
    static int countPictures(const QString& folder);

    explicit ImageListDataSource(DesignerServices& designer);

    // ---- The designer's protocol ----
    void resetImagesList() { resetList(); }
    Array getImagesList() const { return getList(); }
    void setImagesList(const Array& list) { setList(list); }
    void setDefaultDict(Dictionary properties) const override;
    void setGUI(Dictionary shown, bool updatePreview) override;
    void getGUI(Dictionary properties) const override;
    void setDefaultGUI() override;

    // ---- Entries ----
    Dictionary makeImageEntry(const QString& path);
    Dictionary makeDirImageEntry(const QString& path);

    // ---- Preview ----
    // Loads, converts and shows a picture; its pixel size (0 x 0 for a null path or an unreadable
    // picture, which leaves the preview as it was).
    QSize previewImage(const QString& path);
    // The picture converted as the conversion controls ask: grey levels normalised to the contrast.
    QImage ImageConvert(const QImage& picture) const;
    const QImage& previewPicture() const { return preview; }
    const QString& previewSizeText() const { return sizeText; }

    // ---- RSVP ----
    enum class RSVPSender { CheckBox, Field, Stepper };
    bool rsvpOn = false;
    bool rsvpNumberEnabled = false;
    QString rsvpNumberText = QStringLiteral("0");
    int rsvpStepper = 0;
    static constexpr int kRSVPStepperMaximum = 100000;
    void updateRSVPMode(RSVPSender sender);

    // ---- Conversion palette ----
    enum class ConversionSender { ConversionPopUp, ContrastPopUp, ContrastField };
    QString conversionTitle = QStringLiteral("None");
    QString contrastTitle = QStringLiteral("No change");
    QString contrastText = QStringLiteral("100.");
    bool contrastPopUpEnabled = false;
    bool contrastFieldEnabled = false;
    void updateConversion(ConversionSender sender);

    QString presentationMode = QStringLiteral("All Simultaneous");

protected:
    Dictionary checkedEntry(const Dictionary& given) override;
    QList<Dictionary> entriesForPath(const QString& path) override;
    void clearPreview() override;
    void willResetScaling() override;
    void logChosenPaths(const QStringList& paths) const override;

private:
    void addPositionAndScaling(Dictionary& entry, int width, int height);
    void showRSVP(const Dictionary& shown);
    void showConversion(const Dictionary& shown);

    QImage preview;
    QString sizeText;
};

}  // namespace tp

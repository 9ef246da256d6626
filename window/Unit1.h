// The unit Unit1: the updater's window class TForm1 and the installation folder.
#pragma once

#include <string>

#include "Application.h"
#include "Controls.h"
#include "FormLoader.h"
#include "Forms.h"

// The game's installation folder as the registry holds it; empty until
// ReadInstallDir finds one, and read only afterwards.
extern std::string InstallDir;

// The updater's one window: the banner, the start button and the exit button.
// Its layout, captions and which handler each event runs come from the
// description TFORM1; kClass in Unit1.cpp publishes the components and handlers
// that it names. The update run and the extraction are defined in
// update/UpdateRun.cpp.
class TForm1 : public TForm {
public:
    TImage* Image1 = nullptr;
    TButton* Button1 = nullptr;
    TButton* Button3 = nullptr;

    explicit TForm1(TComponent* owner);

    // Centres the window on the screen, then reads the installation folder.
    void FormCreate(TObject* sender);
    // Paints the banner, then ends the program if the game is not installed.
    void FormShow(TObject* sender);
    // The update run: deletes the obsolete file (md_scr2.mbl), disables both
    // buttons, lets waiting messages through once, writes the game data
    // (md_scr2.med) and then the readme (readme.txt) from their payloads, reports
    // completion and closes the window. The first failure stops it, with both
    // buttons left disabled. update/update-files.txt names the files.
    void Button1Click(TObject* sender);
    // Closes the window, which ends the program.
    void Button3Click(TObject* sender);

    // Draws the banner into Image1's picture: a blue gradient and five lines of white text.
    void PaintBanner();

    // Reads the folder from HKEY_CURRENT_USER\Software\KESTRAVO\ミルカナード, value
    // "GameDir", into InstallDir. May raise ERegistryException, and InstallDir
    // then keeps its value. Uses nothing of the window.
    static void ReadInstallDir();
    // When InstallDir is empty, tells the player that the game is not installed
    // and closes the window.
    void CheckInstallDir();
    // Writes the decoded payload of the named resource to path, replacing the file
    // there only once the new one is complete on disk (see TFileReplacement): any
    // failure leaves the old file as it was and no temporary file behind. Raises
    // EResNotFound for a missing resource (before any file is touched),
    // EFCreateError naming path when the file cannot be created or replaced,
    // EWriteError when it cannot be written or flushed, and the decoder's errors.
    // Uses nothing of the window; returns true whenever it returns.
    static bool ExtractResource(std::string name, std::string path);

private:
    static const TFormClass kClass;
};

extern TForm1* Form1;

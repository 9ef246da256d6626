// The update run and the extraction of one payload: members of the window class
// TForm1, which start them, defined here with the rest of the engine.
#include "Dialogs.h"
#include "FileStreams.h"
#include "PayloadDecoder.h"
#include "Unit1.h"
#include "UpdateFileNames.h"
#include "UpdateFiles.h"

void TForm1::Button1Click(TObject*)
{
    DeleteFile(JoinPath(InstallDir, kObsoleteFile));
    Button1->SetEnabled(false);
    Button3->SetEnabled(false);
    // Lets the buttons be drawn disabled before the long work; the only other
    // point where messages are handled is the completion dialog.
    Application->ProcessMessages();
    ExtractResource(kGameData.resource, JoinPath(InstallDir, kGameData.fileName));
    ExtractResource(kReadme.resource, JoinPath(InstallDir, kReadme.fileName));
    MessageDlg("アップデート完了しました", mtInformation, {mbOK}, 0);
    Close();
}

bool TForm1::ExtractResource(std::string name, std::string path)
{
    // The resource first: a payload that is missing never touches the target.
    TResourceStream payload(name);
    TFileReplacement file(path);
    DecodePayload(payload, file);
    file.Commit();
    return true;
}

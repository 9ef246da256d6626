/*
 * Sets up the updater window: creating it centres it and loads the installation folder from the
 * registry, and showing it paints the banner and then closes it when no folder was found. kClass
 * publishes the components and handlers by name, and the constructor hands it to InitForm.
 * InstallDir is written here once and read by the update run.
 */
#include "Unit1.h"

#include "Registry.h"
#include "Screen.h"

std::string InstallDir;
TForm1* Form1 = nullptr;

namespace {
// The product title: it names the game's registry key and opens the banner.
const char kTitle[] = "ミルカナード";
// The maker's key below HKEY_CURRENT_USER, and the value below the title's subkey.
const char kKeyPrefix[] = "Software\\";
const char kMaker[] = "KESTRAVO";
const char kValueName[] = "GameDir";

struct BannerLine {
    int y;
    std::string text;
};

// The banner's lines, at x = 10; the second and third are one sentence.
const BannerLine kBannerLines[] = {
    {10, std::string("『") + kTitle + "』をお買い求めいただき、まことにありがとうございます。"},
    {50, "このたびは、製品の不具合により、お客様各位に多大なご迷惑を"},
    {70, "おかけしましたこと、深くお詫び申し上げます。"},
    {95, "本プログラムは製品の不具合を修正するものです。"},
    {130, "[アップデート開始] ボタンで自動的にアップデートを開始します。"},
};
}  // namespace

// Each entry pairs a name from the form description with the member it binds to.
const TFormClass TForm1::kClass = {
    "TForm1",
    {PublishedField<&TForm1::Image1>("Image1"), PublishedField<&TForm1::Button1>("Button1"),
     PublishedField<&TForm1::Button3>("Button3")},
    {
        PublishedMethod<&TForm1::FormCreate>("FormCreate", "OnCreate"),
        PublishedMethod<&TForm1::FormShow>("FormShow", "OnShow"),
        PublishedMethod<&TForm1::Button1Click>("Button1Click", "OnClick"),
        PublishedMethod<&TForm1::Button3Click>("Button3Click", "OnClick"),
    },
};

TForm1::TForm1(TComponent* owner) : TForm(owner)
{
    InitForm(*this, kClass);
}

void TForm1::FormCreate(TObject*)
{
    SetLeft(CentredPosition(Screen->Width(), Width()));
    SetTop(CentredPosition(Screen->Height(), Height()));
    ReadInstallDir();
}

void TForm1::FormShow(TObject*)
{
    PaintBanner();
    CheckInstallDir();
}

void TForm1::Button3Click(TObject*)
{
    Close();
}

void TForm1::PaintBanner()
{
    TCanvas& canvas = Image1->Canvas();
    const int h = Image1->Height();
    for (int i = 0; i < h; ++i) {
        // Fades from 255 at the top row toward zero; with h = 100, row 0 gets 255 and row 99 gets
        // 2, placed in bits 16 to 23 of the colour.
        const int blue = ((h - i) * 255) / h;
        canvas.Brush().SetColor(TColor(blue * 65536));
        canvas.FillRect({0, i, Image1->Width(), i + 1});
    }
    // Lets the text draw straight over the gradient.
    canvas.Brush().SetStyle(bsClear);
    canvas.Font().SetHeight(16);  // a cell height of 16 pixels
    canvas.Font().SetColor(clWhite);
    for (const BannerLine& line : kBannerLines) canvas.TextOut(10, line.y, line.text);
}

void TForm1::ReadInstallDir()
{
    const TRegIniFile registry(std::string(kKeyPrefix) + kMaker);
    // An absent value yields the empty default, which CheckInstallDir then reports as not
    // installed.
    InstallDir = registry.ReadString(kTitle, kValueName, "");
}

void TForm1::CheckInstallDir()
{
    if (!InstallDir.empty()) return;
    Application->MessageBox("ゲーム本体が正常にインストールされていません。", "中止", 0);
    Close();
}

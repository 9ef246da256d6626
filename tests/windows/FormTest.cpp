// Forms built from their window descriptions: what the description gives the
// window, what a description that cannot be read does, the handlers' moments,
// the keyboard, scrolling, and exceptions escaping the handlers.
#include <windows.h>

#include <gtest/gtest.h>
#include <memory>
#include <new>
#include <string>

#include "Application.h"
#include "CaseName.h"
#include "Forms.h"
#include "Text.h"
#include "UiTestSupport.h"

namespace {

// A control's window's place in its form's client area.
RECT PlaceInClient(HWND control)
{
    // GetWindowRect gives screen coordinates; MapWindowPoints, from the screen (nullptr) to the
    // parent, turns both corners, as two POINTs, into client coordinates of the form.
    RECT bounds;
    GetWindowRect(control, &bounds);
    MapWindowPoints(nullptr, GetParent(control), reinterpret_cast<POINT*>(&bounds), 2);
    return bounds;
}

// Each edge is checked on its own, so a failure names the edge that is wrong.
void ExpectRect(const RECT& rect, LONG left, LONG top, LONG right, LONG bottom)
{
    EXPECT_EQ(rect.left, left);
    EXPECT_EQ(rect.top, top);
    EXPECT_EQ(rect.right, right);
    EXPECT_EQ(rect.bottom, bottom);
}

LONG_PTR Style(HWND window)
{
    return GetWindowLongPtrW(window, GWL_STYLE);
}

class FormTest : public ::testing::Test {
protected:
    void SetUp() override { TTestForm::Script = {}; }

    // Make builds the form without showing it.
    void Make() { form_ = std::make_unique<TTestForm>(nullptr); }

    // Shows the form and lets it settle: activation, focus, painting.
    void MakeShown()
    {
        Make();
        form_->Show();
        // Foreground first, then the queued activation, focus and paint messages are handled, so
        // the assertions see a form that has settled.
        SetForegroundWindow(form_->Handle());
        Application->ProcessMessages();
    }

    // Posts a key press to the window that has the focus, and handles it.
    void Press(WPARAM key)
    {
        const HWND focus = GetFocus();
        // The keys are posted, not sent, so they pass through the application's message loop as
        // real keystrokes do. The lParam of 1 is a repeat count of one; on the key up, bit 30
        // marks the key as down before and bit 31 marks its release.
        PostMessageW(focus, WM_KEYDOWN, key, 1);
        PostMessageW(focus, WM_KEYUP, key, 1 | (1u << 30) | (1u << 31));
        Application->ProcessMessages();
    }

    std::unique_ptr<TTestForm> form_;
};

TEST_F(FormTest, TakesItsBoundsFromTheDescriptionBeforeAndAfterItsWindowIsMade)
{
    Make();
    // The description's bounds are read before any window exists.
    EXPECT_EQ(form_->Left(), 120);
    EXPECT_EQ(form_->Top(), 80);
    EXPECT_EQ(form_->Width(), 640);
    EXPECT_EQ(form_->Height(), 300);
    RECT bounds;
    GetWindowRect(form_->Handle(), &bounds);
    // Left 120 + width 640 gives right 760, and top 80 + height 300 gives bottom 380.
    ExpectRect(bounds, 120, 80, 760, 380);
    ExpectRect(PlaceInClient(form_->Picture->Handle()), 8, 8, 601, 201);
    ExpectRect(PlaceInClient(form_->Sooner->Handle()), 8, 216, 121, 249);
    ExpectRect(PlaceInClient(form_->Later->Handle()), 496, 216, 579, 249);
}

TEST_F(FormTest, SettingTheBoundsBeforeTheWindowExistsPlacesIt)
{
    Make();
    // Negative positions are taken as they stand and move the window, which already exists at this
    // point.
    form_->SetLeft(-9);
    form_->SetTop(-1);
    RECT bounds;
    GetWindowRect(form_->Handle(), &bounds);
    ExpectRect(bounds, -9, -1, -9 + 640, -1 + 300);
}

TEST_F(FormTest, TakesItsCaptionsFromTheDescription)
{
    Make();
    EXPECT_EQ(form_->Caption(), "テスト用ウィンドウ");
    EXPECT_EQ(WindowText(form_->Handle()), L"テスト用ウィンドウ");
    EXPECT_EQ(WindowText(form_->Sooner->Handle()), L"It's 先");
    EXPECT_EQ(WindowText(form_->Later->Handle()), L"後で");
}

TEST_F(FormTest, GivesItsButtonsTheDescriptionsFont)
{
    Make();
    // Both buttons are expected to hold one and the same HFONT.
    const auto font = reinterpret_cast<HFONT>(SendMessageW(form_->Sooner->Handle(), WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(form_->Later->Handle(), WM_GETFONT, 0, 0)), font);
    LOGFONTW described{};
    ASSERT_NE(GetObjectW(font, sizeof(described), &described), 0);
    EXPECT_EQ(std::wstring(described.lfFaceName), L"ＭＳ Ｐゴシック");
    // A negative lfHeight is the character height without internal leading, here 12 pixels.
    EXPECT_EQ(described.lfHeight, -12);
    EXPECT_EQ(described.lfCharSet, SHIFTJIS_CHARSET);
    EXPECT_EQ(described.lfWeight, FW_NORMAL);
    EXPECT_FALSE(described.lfItalic);
}

TEST_F(FormTest, HandsItsButtonsTheNewFontWhenItsFontChanges)
{
    Make();
    // The buttons' windows first, with the description's font.
    form_->Handle();
    // The new height must reach the buttons' windows, which were given the old font.
    form_->Font().SetHeight(-16);
    for (TButton* button : {form_->Sooner, form_->Later}) {
        const auto font = reinterpret_cast<HFONT>(SendMessageW(button->Handle(), WM_GETFONT, 0, 0));
        LOGFONTW written{};
        // A deleted font has no description to give.
        ASSERT_NE(GetObjectW(font, sizeof(written), &written), 0);
        EXPECT_EQ(written.lfHeight, -16);
        EXPECT_EQ(std::wstring(written.lfFaceName), L"ＭＳ Ｐゴシック");
    }
}

TEST_F(FormTest, HasASizeableFrameASystemMenuAndBothBoxes)
{
    Make();
    const LONG_PTR style = Style(form_->Handle());
    EXPECT_TRUE(style & WS_THICKFRAME);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_MINIMIZEBOX);
    EXPECT_TRUE(style & WS_MAXIMIZEBOX);
    // The style has no WS_VISIBLE until Show.
    EXPECT_FALSE(style & WS_VISIBLE);
}

TEST_F(FormTest, OrdersTabByTabOrderAndNotByPlaceInTheDescription)
{
    Make();
    const HWND window = form_->Handle();
    // From nullptr the first tab stop comes back; from the last one it wraps round to Sooner.
    EXPECT_EQ(GetNextDlgTabItem(window, nullptr, FALSE), form_->Sooner->Handle());
    EXPECT_EQ(GetNextDlgTabItem(window, form_->Sooner->Handle(), FALSE), form_->Later->Handle());
    EXPECT_EQ(GetNextDlgTabItem(window, form_->Later->Handle(), FALSE), form_->Sooner->Handle());
}

TEST_F(FormTest, RunsOnCreateOnceInsideConstructionWithItsFieldsFilled)
{
    Make();
    // Exactly one OnCreate during construction, and no OnShow yet.
    EXPECT_EQ(form_->creates, 1);
    EXPECT_TRUE(form_->fieldsFilledAtCreate);
    EXPECT_EQ(form_->shows, 0);
}

TEST_F(FormTest, BindsTheClickHandlersByName)
{
    MakeShown();
    // BM_CLICK is sent, so the handler has run by the time SendMessageW returns.
    SendMessageW(form_->Sooner->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(form_->soonerClicks, 1);
    EXPECT_EQ(form_->laterClicks, 0);
    SendMessageW(form_->Later->Handle(), BM_CLICK, 0, 0);
    EXPECT_EQ(form_->laterClicks, 1);
}

TEST_F(FormTest, ShowsAnExceptionFromOnCreateAndIsBuiltAllTheSame)
{
    // OnCreate throws; the box below proves it was caught and shown, and the construction still
    // completed.
    TTestForm::Script.create = [](TTestForm&) { throw ERegistryException("'GameDir' のデータ型が不正です"); };
    const TMessageBoxWatcher watcher;
    Make();
    ASSERT_EQ(watcher.Boxes().size(), 1u);
    const TShownBox& box = watcher.Boxes()[0];
    // The full stop is added because the text ends in a double-byte character, which sorts above
    // ".".
    EXPECT_EQ(box.text, L"'GameDir' のデータ型が不正です.");
    EXPECT_EQ(box.caption, L"classlib_ui_test");
    EXPECT_EQ(box.owner, Application->Handle());
    EXPECT_EQ(box.buttons, std::vector<std::wstring>{L"OK"});
    EXPECT_EQ(box.icon, SystemIcon(IDI_ERROR));
    // Later was filled in despite the exception, and the caption still comes from the description.
    EXPECT_NE(form_->Later, nullptr);
    EXPECT_EQ(WindowText(form_->Handle()), L"テスト用ウィンドウ");
}

TEST_F(FormTest, TitlesTheExceptionBoxWithTheProgramsName)
{
    // The name of the test program is already lower case, so the title keeps it as it is.
    EXPECT_EQ(Application->Title(), "classlib_ui_test");
}

TEST_F(FormTest, RunsOnShowOnceWhileTheWindowIsStillHidden)
{
    Make();
    form_->Show();
    EXPECT_EQ(form_->shows, 1);
    // visibleAtShow is false: OnShow ran before the window became visible.
    EXPECT_FALSE(form_->visibleAtShow);
    EXPECT_TRUE(IsWindowVisible(form_->Handle()));
    ShowWindow(form_->Handle(), SW_MINIMIZE);
    ShowWindow(form_->Handle(), SW_RESTORE);
    // Minimising and restoring do not run OnShow a second time.
    EXPECT_EQ(form_->shows, 1);
}

TEST_F(FormTest, ShowsAnExceptionFromOnShowAndShowsTheWindowAllTheSame)
{
    TTestForm::Script.show = [](TTestForm&) { throw EOutOfResources("システム リソースが足りません"); };
    const TMessageBoxWatcher watcher;
    Make();
    form_->Show();
    ASSERT_EQ(watcher.Boxes().size(), 1u);
    EXPECT_EQ(watcher.Boxes()[0].text, L"システム リソースが足りません.");
    EXPECT_TRUE(IsWindowVisible(form_->Handle()));
}

TEST_F(FormTest, ShownMinimisedRunsOnShowWhenFirstRestored)
{
    Make();
    // Shown minimised, the form does not run OnShow; the application's own window stands in for
    // it.
    Application->ShowForm(*form_, SW_SHOWMINNOACTIVE);
    EXPECT_EQ(form_->shows, 0);
    // The form stays hidden; the application stands minimised on the taskbar.
    EXPECT_FALSE(IsWindowVisible(form_->Handle()));
    EXPECT_TRUE(IsWindowVisible(Application->Handle()));
    EXPECT_TRUE(IsIconic(Application->Handle()));

    // The player restores it, as the taskbar does.
    SendMessageW(Application->Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
    Application->ProcessMessages();
    EXPECT_EQ(form_->shows, 1);
    // OnShow runs at the first restore, again while the form is still hidden, and the
    // application's window is hidden in turn.
    EXPECT_FALSE(form_->visibleAtShow);
    EXPECT_TRUE(IsWindowVisible(form_->Handle()));
    EXPECT_FALSE(IsIconic(form_->Handle()));
    EXPECT_FALSE(IsWindowVisible(Application->Handle()));

    ShowWindow(form_->Handle(), SW_MINIMIZE);
    ShowWindow(form_->Handle(), SW_RESTORE);
    EXPECT_EQ(form_->shows, 1);
}

TEST_F(FormTest, ClosingAFormThatIsNotTheMainOneHidesIt)
{
    MakeShown();
    // Close hides only: this form is not the main form, so the application is not terminated.
    ASSERT_NE(Application->MainForm(), form_.get());
    form_->Close();
    // A quit request would be taken here.
    Application->ProcessMessages();
    EXPECT_FALSE(IsWindowVisible(form_->Handle()));
    EXPECT_FALSE(Application->Terminated());
}

TEST_F(FormTest, PutsTheFocusOnTheFirstControlInTabOrder)
{
    MakeShown();
    // Sooner is first in tab order, so it gets the focus when the form is shown.
    EXPECT_EQ(GetFocus(), form_->Sooner->Handle());
}

TEST_F(FormTest, EnterClicksTheFocusedButton)
{
    MakeShown();
    // Enter goes to the focused Sooner; after the focus moves, Enter clicks Later only.
    Press(VK_RETURN);
    EXPECT_EQ(form_->soonerClicks, 1);
    SetFocus(form_->Later->Handle());
    Press(VK_RETURN);
    EXPECT_EQ(form_->laterClicks, 1);
    EXPECT_EQ(form_->soonerClicks, 1);
}

TEST_F(FormTest, SpaceClicksTheFocusedButton)
{
    MakeShown();
    Press(VK_SPACE);
    EXPECT_EQ(form_->soonerClicks, 1);
}

TEST_F(FormTest, TabMovesTheFocusToTheNextButtonAndRoundAgain)
{
    MakeShown();
    Press(VK_TAB);
    EXPECT_EQ(GetFocus(), form_->Later->Handle());
    Press(VK_TAB);
    EXPECT_EQ(GetFocus(), form_->Sooner->Handle());
}

TEST_F(FormTest, DisablingTheFocusedButtonPassesTheFocusOn)
{
    MakeShown();
    // Disabling the focused button moves the focus to the next one; once both are disabled it
    // rests on the form, where Enter and Space click nothing.
    form_->Sooner->SetEnabled(false);
    EXPECT_FALSE(IsWindowEnabled(form_->Sooner->Handle()));
    EXPECT_EQ(GetFocus(), form_->Later->Handle());
    form_->Later->SetEnabled(false);
    EXPECT_EQ(GetFocus(), form_->Handle());
    Press(VK_RETURN);
    Press(VK_SPACE);
    EXPECT_EQ(form_->soonerClicks + form_->laterClicks, 0);
}

TEST_F(FormTest, RegainsTheFocusItHadWhenActivatedAgain)
{
    MakeShown();
    SetFocus(form_->Later->Handle());
    // Another window of the program is activated and takes the focus, then the
    // form is activated again. Neither step puts the focus back on the button
    // (Application->MessageBox would, by itself): only the form can.
    const HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                                       nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(other, nullptr);
    // SetActiveWindow by itself does not always move the focus, so the ASSERTs check that the
    // focus really left the button.
    SetActiveWindow(other);
    Application->ProcessMessages();
    ASSERT_EQ(GetActiveWindow(), other);
    ASSERT_NE(GetFocus(), form_->Later->Handle());
    SetActiveWindow(form_->Handle());
    Application->ProcessMessages();
    // Activating the form again brings back the focus it had, Later, and not the first tab stop.
    EXPECT_EQ(GetFocus(), form_->Later->Handle());
    DestroyWindow(other);
}

TEST_F(FormTest, BringsUpScrollBarsWhenMadeSmallerThanItsControls)
{
    Make();
    // At width 300 the controls, reaching to x 601, no longer fit across, but their height of 249
    // still fits. Height 150 then needs the vertical bar as well.
    form_->SetWidth(300);
    EXPECT_TRUE(Style(form_->Handle()) & WS_HSCROLL);
    EXPECT_FALSE(Style(form_->Handle()) & WS_VSCROLL);
    form_->SetHeight(150);
    EXPECT_TRUE(Style(form_->Handle()) & WS_VSCROLL);
    form_->SetWidth(640);
    form_->SetHeight(300);
    // Back at the described size, both bars go away.
    EXPECT_FALSE(Style(form_->Handle()) & (WS_HSCROLL | WS_VSCROLL));
}

TEST_F(FormTest, ScrollingMovesTheControlsAndGrowingBringsThemBack)
{
    Make();
    form_->SetWidth(300);
    // One line to the right moves the picture from x 8 to x 0; growing back to 640 removes the
    // scroll and puts it back at 8.
    SendMessageW(form_->Handle(), WM_HSCROLL, SB_LINERIGHT, 0);
    ExpectRect(PlaceInClient(form_->Picture->Handle()), 0, 8, 593, 201);
    form_->SetWidth(640);
    ExpectRect(PlaceInClient(form_->Picture->Handle()), 8, 8, 601, 201);
}

TEST_F(FormTest, KeepsItsControlsInPlaceWhenResizedOrMaximised)
{
    MakeShown();
    // Resizing and maximising do not move controls.
    form_->SetWidth(900);
    form_->SetHeight(500);
    ExpectRect(PlaceInClient(form_->Later->Handle()), 496, 216, 579, 249);
    ShowWindow(form_->Handle(), SW_MAXIMIZE);
    ExpectRect(PlaceInClient(form_->Later->Handle()), 496, 216, 579, 249);
    ExpectRect(PlaceInClient(form_->Picture->Handle()), 8, 8, 601, 201);
}

TEST_F(FormTest, ShowsAnExceptionFromAClickHandlerAndGoesOn)
{
    int clicks = 0;
    // Only the first click throws. The second must still reach the handler, giving two clicks and
    // a single box.
    TTestForm::Script.soonerClick = [&](TTestForm&) {
        if (++clicks == 1) throw EFCreateError("ファイル C:\\ゲーム\\md_scr2.med を作成できません");
    };
    MakeShown();
    const TMessageBoxWatcher watcher;
    // The click is posted so that the exception comes through the application's message loop
    // rather than straight out of SendMessageW.
    PostMessageW(form_->Sooner->Handle(), BM_CLICK, 0, 0);
    Application->ProcessMessages();
    PostMessageW(form_->Sooner->Handle(), BM_CLICK, 0, 0);
    Application->ProcessMessages();
    EXPECT_EQ(form_->soonerClicks, 2);
    ASSERT_EQ(watcher.Boxes().size(), 1u);
    EXPECT_EQ(watcher.Boxes()[0].text, L"ファイル C:\\ゲーム\\md_scr2.med を作成できません.");
    EXPECT_TRUE(IsWindowVisible(form_->Handle()));
}

TEST_F(FormTest, ShowsAForeignExceptionAsAnExternalOne)
{
    // std::bad_alloc is no Exception, so the box shows the text for an external exception, with
    // the error icon.
    TTestForm::Script.soonerClick = [](TTestForm&) { throw std::bad_alloc(); };
    MakeShown();
    const TMessageBoxWatcher watcher;
    SendMessageW(form_->Sooner->Handle(), BM_CLICK, 0, 0);
    ASSERT_EQ(watcher.Boxes().size(), 1u);
    EXPECT_EQ(watcher.Boxes()[0].text, L"外部例外 E06D7363.");
    EXPECT_EQ(watcher.Boxes()[0].icon, SystemIcon(IDI_ERROR));
}

TEST(WindowClass, ARefusedRegistrationRaisesItsOwnErrorAndIsTriedAgain)
{
    const wchar_t name[] = L"TTakenForTheTest";
    WNDCLASSEXW taken{};
    taken.cbSize = sizeof(taken);
    taken.lpfnWndProc = DefWindowProcW;
    taken.hInstance = GetModuleHandleW(nullptr);
    taken.lpszClassName = name;
    // The name is taken first, so the registration below is refused with
    // ERROR_CLASS_ALREADY_EXISTS.
    ASSERT_NE(RegisterClassExW(&taken), 0);

    ATOM atom = 0;
    // A different last error is set first, so the test can tell whether the message comes from the
    // refused registration itself.
    SetLastError(ERROR_INVALID_HANDLE);
    try {
        RegisteredWindowClass(atom, name, DefWindowProcW);
        ADD_FAILURE() << "no exception";
    } catch (const EOutOfResources& error) {
        // The text of ERROR_CLASS_ALREADY_EXISTS, not of whatever failed before.
        wchar_t expected[512] = {};
        FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                       ERROR_CLASS_ALREADY_EXISTS, 0, expected, 512, nullptr);
        std::wstring text = expected;
        while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(ToWide(error.Message()), text);
    }
    // A refused registration leaves atom at 0, so the next call tries again.
    EXPECT_EQ(atom, 0);

    ASSERT_TRUE(UnregisterClassW(name, GetModuleHandleW(nullptr)));
    // Once the name is free, the same call registers the class and stores its atom.
    EXPECT_NE(RegisteredWindowClass(atom, name, DefWindowProcW), 0);
    EXPECT_NE(atom, 0);
    UnregisterClassW(name, GetModuleHandleW(nullptr));
}

// A form whose description has a fault; each case names its own class, and with
// it its description.
class TBrokenForm : public TForm {
public:
    // Filled by name from the description's component Button, through PublishedField.
    TButton* Button = nullptr;

    // InitForm reads the description named by the form class, and any fault in it is thrown out of
    // the constructor.
    TBrokenForm(TComponent* owner, const TFormClass& formClass) : TForm(owner) { InitForm(*this, formClass); }

    void Click(TObject*) {}
};

struct BrokenCase {
    const char* name;
    const char* className;
    const char* message;
};

class BrokenDescriptionTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenDescriptionTest, RaisesAReadErrorThatSaysWhereAndWhat)
{
    // Only the field Button and the method Click for OnClick events are published; the description
    // decides which fault each case meets.
    const TFormClass formClass = {GetParam().className,
                                  {PublishedField<&TBrokenForm::Button>("Button")},
                                  {PublishedMethod<&TBrokenForm::Click>("Click", "OnClick")}};
    try {
        TBrokenForm form(nullptr, formClass);
        ADD_FAILURE() << "no exception";
    } catch (const EReadError& error) {
        // The message gives the class name in capitals, the line number where it has one, and the
        // fault.
        EXPECT_EQ(error.Message(), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenDescriptionTest,
    ::testing::Values(
        BrokenCase{"UnknownProperty", "TUnknownProperty",
                   "フォーム記述 TUNKNOWNPROPERTY の 3 行目: プロパティ Widht はありません"},
        BrokenCase{"NotAnInteger", "TNotAnInteger", "フォーム記述 TNOTANINTEGER の 2 行目: 整数のはずです"},
        BrokenCase{"MissingEnd", "TMissingEnd", "フォーム記述 TMISSINGEND の 4 行目: end がありません"},
        BrokenCase{"UnknownClass", "TUnknownClass",
                   "フォーム記述 TUNKNOWNCLASS の 4 行目: クラス TLabel はありません"},
        BrokenCase{"UnknownHandler", "TUnknownHandler",
                   "フォーム記述 TUNKNOWNHANDLER の 3 行目: ハンドラ Clik はありません"},
        // The form class publishes Click for OnClick events only.
        BrokenCase{"HandlerOfAnotherEvent", "THandlerOfAnotherEvent",
                   "フォーム記述 THANDLEROFANOTHEREVENT の 2 行目: ハンドラ Click はありません"},
        BrokenCase{"MissingComponent", "TMissingComponent",
                   "フォーム記述 TMISSINGCOMPONENT に部品 Button がありません"},
        BrokenCase{"UnclosedString", "TUnclosedString",
                   "フォーム記述 TUNCLOSEDSTRING の 2 行目: 文字列が閉じていません"},
        BrokenCase{"TrailingLines", "TTrailingLines",
                   "フォーム記述 TTRAILINGLINES の 5 行目: 最後の end の後に行が続いています"},
        BrokenCase{"NotAnObject", "TNotAnObject",
                   "フォーム記述 TNOTANOBJECT の 1 行目: 'object 名前: クラス' のはずです"},
        BrokenCase{"NoValue", "TNoValue", "フォーム記述 TNOVALUE の 2 行目: 'プロパティ = 値' のはずです"},
        BrokenCase{"NotCodePage932", "TNotCodePage932",
                   "フォーム記述 TNOTCODEPAGE932 の 2 行目: 文字列がコード ページ 932 の文字で書けません"}),
    CaseName());

TEST(MissingDescription, RaisesResourceNotFound)
{
    // No description exists under this class name, so the error names it in capitals as a resource
    // not found.
    const TFormClass formClass = {"TNoSuchForm", {}, {}};
    try {
        TBrokenForm form(nullptr, formClass);
        ADD_FAILURE() << "no exception";
    } catch (const EResNotFound& error) {
        EXPECT_EQ(error.Message(), "TNOSUCHFORM リソースが見つかりません");
    }
}

}  // namespace

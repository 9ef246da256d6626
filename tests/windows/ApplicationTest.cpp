// The application object: handling what is waiting, its message boxes, the
// message dialog, and its life with a main form. Ending the application and
// making its main form happen once in an application's life, so those tests each
// make an application of their own.
#include <windows.h>

#include <gtest/gtest.h>
#include <memory>
#include <string>

#include "Application.h"
#include "CaseName.h"
#include "Dialogs.h"
#include "Forms.h"
#include "Text.h"
#include "UiTestSupport.h"

namespace {

// A shown, active form of the test description.
std::unique_ptr<TTestForm> ShownForm()
{
    // TTestForm::Script is static and shared by every form, so it is cleared first; otherwise
    // handlers left by an earlier test would run on this form.
    TTestForm::Script = {};
    auto form = std::make_unique<TTestForm>(nullptr);
    form->Show();
    // The form is brought to the foreground and the activation messages are handled before
    // returning, so each test starts with this form active.
    SetForegroundWindow(form->Handle());
    Application->ProcessMessages();
    return form;
}

TEST(ProcessMessages, HandlesWhatIsWaitingPaintIncludedAndReturns)
{
    const auto form = ShownForm();
    // Painting what is already invalid now leaves the picture's invalidation below as the only
    // paint request outstanding.
    UpdateWindow(form->Handle());
    PostMessageW(form->Sooner->Handle(), BM_CLICK, 0, 0);
    InvalidateRect(form->Picture->Handle(), nullptr, FALSE);
    Application->ProcessMessages();
    EXPECT_EQ(form->soonerClicks, 1);
    RECT dirty{};
    // GetUpdateRect returns FALSE only when no update region remains, so this shows the paint
    // request was handled.
    EXPECT_FALSE(GetUpdateRect(form->Picture->Handle(), &dirty, FALSE));
    // Without a quit request in the queue, handling messages leaves the application running.
    EXPECT_FALSE(Application->Terminated());
}

TEST(ApplicationMessageBox, IsOwnedByTheHiddenWindowAndDisablesTheOtherWindowsWhileUp)
{
    const auto form = ShownForm();
    SetFocus(form->Later->Handle());
    bool formEnabledWhileUp = true;
    // The watcher's callback runs while the box is still up, so it can see the form's state at
    // that moment; afterwards the form is enabled again.
    const TMessageBoxWatcher watcher(
        [&](HWND) { formEnabledWhileUp = IsWindowEnabled(form->Handle()) != FALSE; });

    // Flags of 0 ask for no icon and the single OK button, which the checks on icon and buttons
    // below expect.
    Application->MessageBox("ゲーム本体が正常にインストールされていません。", "中止", 0);

    ASSERT_EQ(watcher.Boxes().size(), 1u);
    const TShownBox& box = watcher.Boxes()[0];
    EXPECT_EQ(box.caption, L"中止");
    EXPECT_EQ(box.text, L"ゲーム本体が正常にインストールされていません。");
    // The owner is the application's own hidden window, not the active form.
    EXPECT_EQ(box.owner, Application->Handle());
    EXPECT_EQ(box.buttons, std::vector<std::wstring>{L"OK"});
    EXPECT_EQ(box.icon, nullptr);
    EXPECT_FALSE(formEnabledWhileUp);
}

TEST(ApplicationMessageBox, GivesBackTheActiveWindowAndTheFocusAfterwards)
{
    const auto form = ShownForm();
    // Focus is moved off the form's first control, so getting it back on Later shows it was
    // restored rather than set by default.
    SetFocus(form->Later->Handle());
    const TMessageBoxWatcher watcher;
    Application->MessageBox("確認", "テスト", MB_OK);
    EXPECT_TRUE(IsWindowEnabled(form->Handle()));
    EXPECT_EQ(GetActiveWindow(), form->Handle());
    EXPECT_EQ(GetFocus(), form->Later->Handle());
}

TEST(MessageDialog, IsAModalInformationBoxTitledJohoWithOneOkButton)
{
    const auto form = ShownForm();
    bool formEnabledWhileUp = true;
    const TMessageBoxWatcher watcher(
        [&](HWND) { formEnabledWhileUp = IsWindowEnabled(form->Handle()) != FALSE; });

    // mtInformation with only mbOK gives a box titled 情報 with the information icon; pressing OK
    // makes MessageDlg return mrOk.
    EXPECT_EQ(MessageDlg("アップデート完了しました", mtInformation, {mbOK}, 0), mrOk);

    ASSERT_EQ(watcher.Boxes().size(), 1u);
    const TShownBox& box = watcher.Boxes()[0];
    EXPECT_EQ(box.caption, L"情報");
    EXPECT_EQ(box.text, L"アップデート完了しました");
    EXPECT_EQ(box.buttons, std::vector<std::wstring>{L"OK"});
    EXPECT_EQ(box.icon, SystemIcon(IDI_INFORMATION));
    EXPECT_FALSE(formEnabledWhileUp);
    EXPECT_TRUE(IsWindowEnabled(form->Handle()));
}

TEST(MessageDialog, IsCentredOnTheScreen)
{
    const TMessageBoxWatcher watcher;
    MessageDlg("アップデート完了しました", mtInformation, {mbOK}, 0);
    ASSERT_EQ(watcher.Boxes().size(), 1u);
    // Its middle is the screen's, to the pixel that halving an odd difference drops.
    const RECT& bounds = watcher.Boxes()[0].bounds;
    // Both ends are added instead of halved to avoid rounding. For example, on a 1025-pixel screen
    // a 401-wide box sits at 312..713, summing to 1025; a 400-wide one sits at 312..712, summing
    // to 1024, one less.
    const int twiceMiddleX = bounds.left + bounds.right;
    const int twiceMiddleY = bounds.top + bounds.bottom;
    EXPECT_GE(twiceMiddleX, GetSystemMetrics(SM_CXSCREEN) - 1);
    EXPECT_LE(twiceMiddleX, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_GE(twiceMiddleY, GetSystemMetrics(SM_CYSCREEN) - 1);
    EXPECT_LE(twiceMiddleY, GetSystemMetrics(SM_CYSCREEN));
}

// A form that cannot be built.
class TFailingForm : public TForm {
public:
    // The constructor throws before it returns, so CreateForm never receives a finished form.
    explicit TFailingForm(TComponent* owner) : TForm(owner) { throw EReadError("読めません"); }
};

TEST(CreateForm, ResetsTheReferenceWhenConstructionRaises)
{
    TFailingForm* form = nullptr;
    // CreateForm fills the reference it is given; when construction throws, the exception passes
    // on and the reference is set back to nullptr.
    EXPECT_THROW(Application->CreateForm(form), EReadError);
    EXPECT_EQ(form, nullptr);
    EXPECT_EQ(Application->MainForm(), nullptr);
}

// A test with a fresh application of its own in the place of the program's.
class ApplicationLifecycle : public ::testing::Test {
protected:
    // Script is reset on both sides of each test, so one test's handlers cannot reach a form made
    // in another.
    void SetUp() override { TTestForm::Script = {}; }
    void TearDown() override { TTestForm::Script = {}; }

    // Every test of this fixture gets a fresh application for its lifetime, because ending it and
    // choosing a main form happen only once per application.
    TOwnApplication application_;
};

TEST_F(ApplicationLifecycle, CreateFormSetsTheReferenceFirstAndMakesTheFirstFormMain)
{
    TTestForm* first = nullptr;
    bool referenceSetInCreate = false;
    // The handler runs inside OnCreate and compares the caller's reference with the form under
    // construction.
    TTestForm::Script.create = [&](TTestForm& form) { referenceSetInCreate = first == &form; };
    Application->CreateForm(first);
    EXPECT_TRUE(referenceSetInCreate) << "the reference is set before OnCreate runs";
    EXPECT_EQ(Application->MainForm(), first) << "the first form is the main form";
    EXPECT_NE(FindWindowW(L"TForm", L"テスト用ウィンドウ"), nullptr)
        << "the main form has its window at once";
    EXPECT_FALSE(IsWindowVisible(first->Handle())) << "the main form is not shown yet";

    // The handlers are cleared so the create check does not run again for the second form and
    // overwrite the result already tested.
    TTestForm::Script = {};
    TTestForm* second = nullptr;
    Application->CreateForm(second);
    EXPECT_EQ(Application->MainForm(), first) << "a second form does not become main";
}

TEST_F(ApplicationLifecycle, ClosingTheMainFormEndsTheApplicationWithTheWindowStillShown)
{
    TTestForm* form = nullptr;
    Application->CreateForm(form);
    form->Show();
    // Closing the main form only posts a quit request; Terminated becomes true once
    // ProcessMessages takes that request.
    form->Close();
    EXPECT_FALSE(Application->Terminated()) << "nothing ends before the quit request is taken";
    Application->ProcessMessages();
    EXPECT_TRUE(Application->Terminated()) << "the application is terminated";
    EXPECT_TRUE(IsWindowVisible(form->Handle())) << "the window is not hidden";
}

TEST_F(ApplicationLifecycle, DestroyFormsTakesTheMainFormAndItsWindowsAndForgetsIt)
{
    TTestForm* form = nullptr;
    Application->CreateForm(form);
    const HWND window = form->Handle();
    const HWND button = form->Sooner->Handle();
    // Destroying the form destroys its child windows too, as the check on the button's handle
    // shows.
    Application->DestroyForms();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(IsWindow(button));
    EXPECT_EQ(Application->MainForm(), nullptr);
}

TEST_F(ApplicationLifecycle, AFormThatGoesIsForgottenEvenWhileTheApplicationStandsInForIt)
{
    TTestForm* form = nullptr;
    Application->CreateForm(form);
    // Shown minimised without activation, the form is stood in for by the application's window,
    // which is the one that becomes iconic.
    Application->ShowForm(*form, SW_SHOWMINNOACTIVE);
    ASSERT_TRUE(IsIconic(Application->Handle()));
    // The form is deleted directly, not through the application, and the application must still
    // drop its main form reference.
    delete form;
    EXPECT_EQ(Application->MainForm(), nullptr);
    // Restored, the application has no form left to show, and shows none.
    SendMessageW(Application->Handle(), WM_SYSCOMMAND, SC_RESTORE, 0);
    Application->ProcessMessages();
    EXPECT_EQ(FindWindowW(L"TForm", L"テスト用ウィンドウ"), nullptr);
}

struct CloseRequest {
    const char* name;
    // Text added to a failure message; name gives the instance its test name.
    const char* what;
    // Keys go to the window with the focus, the rest to the form.
    bool toFocus;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class CloseRequestTest : public ApplicationLifecycle, public ::testing::WithParamInterface<CloseRequest> {};

TEST_P(CloseRequestTest, EndsTheApplicationAsTheExitButtonDoes)
{
    TTestForm* form = nullptr;
    Application->CreateForm(form);
    form->Show();
    SetForegroundWindow(form->Handle());
    Application->ProcessMessages();
    // Alt+F4 is a key, so it is posted to the focused control, while WM_CLOSE and SC_CLOSE go to
    // the form itself.
    PostMessageW(GetParam().toFocus ? GetFocus() : form->Handle(), GetParam().message, GetParam().wParam,
                 GetParam().lParam);
    Application->ProcessMessages();
    EXPECT_TRUE(Application->Terminated()) << GetParam().what;
    EXPECT_TRUE(IsWindowVisible(form->Handle())) << "the window is not hidden";
}

INSTANTIATE_TEST_SUITE_P(
    Requests, CloseRequestTest,
    ::testing::Values(CloseRequest{"CloseBox", "the close message", false, WM_CLOSE, 0, 0},
                      CloseRequest{"SystemMenu", "the system menu's close", false, WM_SYSCOMMAND, SC_CLOSE,
                                   0},
                      // The context code, bit 29, says that Alt is down.
                      CloseRequest{"AltF4", "Alt+F4", true, WM_SYSKEYDOWN, VK_F4, LPARAM(1 | (1 << 29))}),
    CaseName());

TEST_F(ApplicationLifecycle, RunShowsTheMainFormRunsOnShowAndReturnsWhenTerminated)
{
    // Closing from OnShow ends the loop at once, so Run returns right after showing the form.
    TTestForm::Script.show = [](TTestForm& form) { form.Close(); };
    TTestForm* form = nullptr;
    Application->CreateForm(form);
    Application->Run();
    EXPECT_EQ(form->shows, 1) << "OnShow ran once";
    EXPECT_FALSE(form->visibleAtShow) << "OnShow ran while the window was hidden";
    EXPECT_TRUE(IsWindowVisible(form->Handle())) << "the window was shown";
    EXPECT_TRUE(Application->Terminated()) << "the application is terminated";
}

TEST_F(ApplicationLifecycle, ClosingTheApplicationWhileItStandsMinimisedEndsIt)
{
    TTestForm* form = nullptr;
    Application->CreateForm(form);
    // The form goes into the minimised application window without being shown, which is why its
    // OnShow count stays 0 below.
    Application->ShowForm(*form, SW_SHOWMINNOACTIVE);
    // The taskbar's close command.
    PostMessageW(Application->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    Application->ProcessMessages();
    EXPECT_TRUE(Application->Terminated()) << "the application is terminated";
    EXPECT_EQ(form->shows, 0) << "the form was never shown";
    EXPECT_TRUE(IsWindow(Application->Handle())) << "the hidden window stays";
}

TEST_F(ApplicationLifecycle, RunShowsAnExceptionFromAHandlerAndGoesOn)
{
    TTestForm::Script.show = [](TTestForm& form) { PostMessageW(form.Sooner->Handle(), BM_CLICK, 0, 0); };
    // The first click throws inside a handler; Run must catch it, show its message in a box and
    // carry on to the second click, which closes the form.
    TTestForm::Script.soonerClick = [](TTestForm& form) {
        if (form.soonerClicks == 1) throw EWriteError("ストリームへの書き込みエラー");
        form.Close();
    };
    TTestForm* form = nullptr;
    // The second click is queued behind the box's OK, for the loop after the box.
    const TMessageBoxWatcher watcher([&](HWND box) {
        // Posting OK closes the box; the click posted after it is handled only once the loop
        // resumes after the box.
        PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        PostMessageW(form->Sooner->Handle(), BM_CLICK, 0, 0);
    });
    Application->CreateForm(form);
    Application->Run();
    EXPECT_EQ(form->soonerClicks, 2) << "the second click ran after the failed first";
    ASSERT_EQ(watcher.Boxes().size(), 1u) << "one box was shown";
    // The box text is the exception's message with a full stop appended.
    EXPECT_EQ(watcher.Boxes()[0].text, L"ストリームへの書き込みエラー.")
        << "the box showed the message with a full stop";
}

TEST_F(ApplicationLifecycle, ProcessMessagesTakesAQuitRequestAsTerminationAndHandlesTheRest)
{
    const auto form = ShownForm();
    // The quit request is posted before the click, yet ProcessMessages must still handle the click
    // and the paint that follow it.
    PostQuitMessage(0);
    PostMessageW(form->Sooner->Handle(), BM_CLICK, 0, 0);
    // The system hands out paint requests only after the quit request.
    InvalidateRect(form->Picture->Handle(), nullptr, FALSE);
    Application->ProcessMessages();
    EXPECT_TRUE(Application->Terminated()) << "the application is terminated";
    EXPECT_EQ(form->soonerClicks, 1) << "the click was handled as well";
    RECT dirty{};
    EXPECT_FALSE(GetUpdateRect(form->Picture->Handle(), &dirty, FALSE))
        << "the paint request after it was handled as well";
    MSG message;
    // PM_NOREMOVE only looks; finding no WM_QUIT shows ProcessMessages removed the request instead
    // of stopping in front of it.
    EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE))
        << "the quit request is taken, not left";
}

// The update run's case: the close box is used right after the start button, so
// the close request is waiting when the run lets messages through once.
TEST_F(ApplicationLifecycle, AMessageDialogAfterTerminationClosesAtOnce)
{
    int dialogResult = 0;
    TTestForm::Script.show = [](TTestForm& form) { PostMessageW(form.Sooner->Handle(), BM_CLICK, 0, 0); };
    TTestForm::Script.soonerClick = [&](TTestForm& form) {
        // The buttons are disabled and a close is queued, so this ProcessMessages call handles the
        // close and terminates the application in the middle of the handler.
        form.Sooner->SetEnabled(false);
        form.Later->SetEnabled(false);
        PostMessageW(form.Handle(), WM_CLOSE, 0, 0);
        Application->ProcessMessages();
        // With the application already terminated, MessageDlg shows no box and returns mrCancel at
        // once.
        dialogResult = MessageDlg("アップデート完了しました", mtInformation, {mbOK}, 0);
        form.Close();
    };
    const TMessageBoxWatcher watcher;
    TTestForm* form = nullptr;
    Application->CreateForm(form);
    Application->Run();
    EXPECT_EQ(form->soonerClicks, 1) << "the run went through";
    // mrCancel together with an empty watcher list shows the dialog closed without ever appearing.
    EXPECT_EQ(dialogResult, mrCancel) << "the dialog closed by itself";
    EXPECT_TRUE(watcher.Boxes().empty()) << "no box was shown";
}

}  // namespace

// The question before a dialog drops what the user typed, on the virtual display with a window
// manager, real keys, the close button and the program's real question box: the connection dialog and the
// SSL settings it opens ask on Escape, Cancel and the close button once something changed; the
// question's Escape and close button keep the dialog as it is, Yes closes it and nothing is kept;
// an untouched dialog closes at once, also after OK on an untouched dialog opened from it.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
// After the dialog base it builds on.
#include <wx/generic/msgdlgg.h>
#include <wx/textctrl.h>

#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "GuiTest.h"
#include "WindowDriving.h"
#include "WizardDriving.h"
#include "platform/TextCodec.h"
#include "res/templates/ConnectionDialogIds.h"
#include "stores/StoresFixture.h"
#include "support/TestSupport.h"
#include "ui/dialogs/connection/MysqlConfigDlg.h"
#include "ui/dialogs/connection/SettingsDialogs.h"

namespace discard_question_window_test {

using namespace tw::test;

// The program's question box open now, shown and holding the keys; nullptr while there is none.
wxGenericMessageDialog* QuestionWithTheKeys() {
    for (wxWindow* window : wxTopLevelWindows) {
        auto* box = dynamic_cast<wxGenericMessageDialog*>(window);
        if (box && box->IsModal() && box->IsShownOnScreen() && HasKeyboardFocus(*box)) return box;
    }
    return nullptr;
}

bool AnyQuestion() {
    for (wxWindow* window : wxTopLevelWindows) {
        if (dynamic_cast<wxGenericMessageDialog*>(window)) return true;
    }
    return false;
}

template <class Dialog>
Dialog* ModalWithTheKeys() {
    Dialog* dialog = OpenModal<Dialog>();
    return dialog && !AnyQuestion() && dialog->IsShownOnScreen() && HasKeyboardFocus(*dialog) ? dialog : nullptr;
}

wxTextCtrl& Field(CVexaCustomDialog& dialog, int id) { return *dynamic_cast<wxTextCtrl*>(dialog.FindWindow(id)); }

// Presses `button` with Space once it holds the keys; false until then, so the step is tried
// again. Keys, not a click: a click can land beside a window that the window manager is still
// placing under load (it met OK and the check of the SSL settings).
bool PressWithSpace(wxWindow& button) {
    if (!button.HasFocus()) {
        button.SetFocus();
        return false;
    }
    PressKeys({"space"});
    return true;
}

class DiscardQuestionWindow : public StoresTest {
protected:
    void SetUp() override {
        StoresTest::SetUp();
        ASSERT_TRUE(LoadProgramUiTexts());
        ASSERT_TRUE(manager_.Running()) << "openbox did not start";
        ShowActiveOwner(frame_, "owner");
    }
    void TearDown() override {
        frame_->Destroy();
        StoresTest::TearDown();
    }

    // The connection being edited: a name, and SSL on so that its settings can be opened.
    static TConnection Edited() {
        TConnection connection;
        connection.Name = L"prod";
        connection.Host = L"db.example";
        connection.UseSSL = 1;
        connection.SSLOptions.Cipher = L"AES256";
        return connection;
    }

    // Runs the connection dialog modally while the steps act on it; ShowModal's result.
    int RunConnectionDialog(CMysqlConfigDlg& dialog, std::vector<std::function<bool()>> steps) {
        steps.insert(steps.begin(), [this] {
            // Brought forward as a desktop brings the window the user opened.
            CMysqlConfigDlg* open = OpenModal<CMysqlConfigDlg>();
            if (!open || !open->IsShownOnScreen()) return false;
            ActivateLikeTheDesktop(*open);
            return true;
        });
        script_ = std::make_unique<CUserScript>(std::move(steps));
        const int result = dialog.ShowModal();
        EXPECT_TRUE(script_->Done()) << "stopped at step " << script_->Step();
        script_.reset();
        return result;
    }

    // From now on a question is a fault: it is noted and answered, so that the test goes on.
    void ExpectNoQuestion() {
        watch_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            for (wxWindow* window : wxTopLevelWindows) {
                if (auto* box = dynamic_cast<wxGenericMessageDialog*>(window); box && box->IsModal()) {
                    asked_ = true;
                    box->EndModal(wxID_YES);
                }
            }
        });
        watch_.Start(40);
    }

    const RealMessageBoxes real_;
    TempDir home_;
    WindowManager manager_{home_.path().string()};
    wxFrame* frame_ = nullptr;
    std::unique_ptr<CUserScript> script_;
    wxTimer watch_;
    bool asked_ = false;
};

TEST_F(DiscardQuestionWindow, TypedWorkGoesOnlyAfterYes) {
    CMysqlConfigDlg dialog(frame_, Edited(), std::nullopt);
    wxString question;
    const auto stillTyped = [&dialog] {
        return !AnyQuestion() && dialog.IsModal() && Field(dialog, IDC_CONNECTION_NAME).GetValue() == "edited";
    };
    const int result = RunConnectionDialog(
        dialog, {
                    [&dialog] {
                        if (!ModalWithTheKeys<CMysqlConfigDlg>() || !Field(dialog, IDC_CONNECTION_NAME).HasFocus())
                            return false;
                        PressKeys({"ctrl+a", "type:edited"});
                        return true;
                    },
                    [&] {
                        if (Field(dialog, IDC_CONNECTION_NAME).GetValue() != "edited") return false;
                        PressKeys({"Escape"});
                        return true;
                    },
                    [&] {
                        wxGenericMessageDialog* box = QuestionWithTheKeys();
                        if (!box) return false;
                        question = box->GetMessage();
                        PressKeys({"Escape"});  // No
                        return true;
                    },
                    [&] {
                        if (!stillTyped() || !ModalWithTheKeys<CMysqlConfigDlg>()) return false;
                        CloseWindowLikeTheUser(XWindowOf(dialog));
                        return true;
                    },
                    [&] {
                        wxGenericMessageDialog* box = QuestionWithTheKeys();
                        if (!box) return false;
                        CloseWindowLikeTheUser(XWindowOf(*box));  // No as well
                        return true;
                    },
                    [&] {
                        if (!stillTyped() || !ModalWithTheKeys<CMysqlConfigDlg>()) return false;
                        return PressWithSpace(*dialog.FindWindow(wxID_CANCEL));
                    },
                    [&] {
                        wxGenericMessageDialog* box = QuestionWithTheKeys();
                        return box && PressWithSpace(*box->FindWindow(wxID_YES));
                    },
                });
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_TRUE(question.StartsWith("The changes you made have not been saved.")) << question;
    EXPECT_TRUE(question.Contains("discard")) << question;
    EXPECT_EQ(dialog.Connection.Name, L"prod");
}

// A dialog opened from the connection dialog asks alike for its own fields; what it took with OK
// lives in no field of the connection dialog and is a change there too. Untouched, either
// closes at once.
TEST_F(DiscardQuestionWindow, ASettingsDialogOpenedFromAnotherAsksAlike) {
    const std::string certificate = (home_.path() / "ca.pem").string();
    WriteFileBytes(certificate, "certificate");
    for (const bool kept : {false, true}) {
        SCOPED_TRACE(kept ? "the SSL settings taken with OK" : "the SSL settings dropped");
        CMysqlConfigDlg dialog(frame_, Edited(), std::nullopt);
        COptionSslDlg* ssl = nullptr;
        std::vector<std::function<bool()>> steps{
            [&] {
                return ModalWithTheKeys<CMysqlConfigDlg>() && PressWithSpace(*dialog.FindWindow(IDC_SSL_SETTINGS));
            },
            [&] {
                ssl = ModalWithTheKeys<COptionSslDlg>();
                if (!ssl) return false;
                if (wxTextCtrl& field = Field(*ssl, IDC_SSL_CA); !field.HasFocus()) {
                    field.SetFocus();
                    return false;
                }
                PressKeys({"type:" + certificate});
                return true;
            },
            [&] {
                if (Field(*ssl, IDC_SSL_CA).GetValue() != certificate) return false;
                PressKeys({kept ? "Return" : "Escape"});
                return true;
            },
        };
        if (kept) {
            // OK: the connection dialog now holds settings the user may want to keep.
            steps.insert(steps.end(), {
                                          [&] {
                                              if (OpenModal<COptionSslDlg>() || !ModalWithTheKeys<CMysqlConfigDlg>())
                                                  return false;
                                              PressKeys({"Escape"});
                                              return true;
                                          },
                                          [&] {
                                              wxGenericMessageDialog* box = QuestionWithTheKeys();
                                              if (!box) return false;
                                              PressKeys({"Escape"});
                                              return true;
                                          },
                                          [&] {
                                              if (!ModalWithTheKeys<CMysqlConfigDlg>()) return false;
                                              PressKeys({"Escape"});
                                              return true;
                                          },
                                          [&] {
                                              wxGenericMessageDialog* box = QuestionWithTheKeys();
                                              return box && PressWithSpace(*box->FindWindow(wxID_YES));
                                          },
                                      });
        } else {
            // The SSL dialog asks for its own field; Yes closes it alone, and the connection
            // dialog, untouched, closes at once.
            steps.insert(steps.end(), {
                                          [&] {
                                              wxGenericMessageDialog* box = QuestionWithTheKeys();
                                              if (!box) return false;
                                              PressKeys({"Escape"});
                                              return true;
                                          },
                                          [&] {
                                              if (!ModalWithTheKeys<COptionSslDlg>() ||
                                                  Field(*ssl, IDC_SSL_CA).GetValue() != certificate)
                                                  return false;
                                              PressKeys({"Escape"});
                                              return true;
                                          },
                                          [&] {
                                              wxGenericMessageDialog* box = QuestionWithTheKeys();
                                              return box && PressWithSpace(*box->FindWindow(wxID_YES));
                                          },
                                          [&] {
                                              if (OpenModal<COptionSslDlg>() || !ModalWithTheKeys<CMysqlConfigDlg>())
                                                  return false;
                                              ExpectNoQuestion();
                                              PressKeys({"Escape"});
                                              return true;
                                          },
                                      });
        }
        const int result = RunConnectionDialog(dialog, std::move(steps));
        EXPECT_EQ(result, wxID_CANCEL);
        watch_.Stop();
        EXPECT_FALSE(asked_) << "an untouched dialog asked";
        EXPECT_EQ(dialog.Connection.SSLOptions.CA, L"");
    }
}

// OK on a settings dialog the user left as it opened hands the connection dialog nothing new:
// its Escape closes it at once.
TEST_F(DiscardQuestionWindow, ASettingsDialogTakenUntouchedIsNoChange) {
    // Settings that pass the SSL dialog's checks as they stand.
    TConnection connection = Edited();
    const std::string certificate = (home_.path() / "ca.pem").string();
    WriteFileBytes(certificate, "certificate");
    connection.SSLOptions.CA = tw::Utf8ToWide(certificate);
    CMysqlConfigDlg dialog(frame_, connection, std::nullopt);
    const int result = RunConnectionDialog(
        dialog,
        {
            [&] { return ModalWithTheKeys<CMysqlConfigDlg>() && PressWithSpace(*dialog.FindWindow(IDC_SSL_SETTINGS)); },
            [&] {
                COptionSslDlg* ssl = ModalWithTheKeys<COptionSslDlg>();
                return ssl && PressWithSpace(*ssl->FindWindow(wxID_OK));
            },
            [&] {
                if (OpenModal<COptionSslDlg>() || !ModalWithTheKeys<CMysqlConfigDlg>()) return false;
                ExpectNoQuestion();
                PressKeys({"Escape"});
                return true;
            },
        });
    EXPECT_EQ(result, wxID_CANCEL);
    watch_.Stop();
    EXPECT_FALSE(asked_) << "OK on an untouched dialog counted as a change";
}

}  // namespace discard_question_window_test

/*
 * Ties the page editor's command bar to the menu designer. Connection builds the bar, keeps the
 * application and buttons, and gives each button a handler; a click then passes through OnClick to
 * one command. Insert, edit and remove run inside RunCommand, so their steps simply throw to stop.
 * Insert and edit share one path: refuse while busy, gather the page's data, hand over to the
 * designer, then build the menu's code from the hand-over folder and write it into the page.
 * Disconnection undoes the connection backwards, sinks before bar.
 */
#include "addin/Addin.h"

#include <exception>

#include "addin/AddinErrors.h"
#include "addin/ButtonFaces.h"
#include "addin/HandOver.h"
#include "addin/MenuCode.h"
#include "addin/MenuFiles.h"
#include "addin/MenusInPage.h"
#include "addin/PageAccess.h"
#include "addin/PathUtilities.h"
#include "addin/Registration.h"
#include "platform/text/NoCase.h"

namespace addin {
namespace {

enum class Command { kConnection, kDisconnection, kInsert, kEdit, kRemove };

struct Policy {
  const char* prefix;          // followed by the details
  // Used when the thrown object is no AddinException; insert and edit show a standard exception's
  // own text instead.
  const char* unknownDetails;  // the details for an unknown error
};

// kRemove leaves the switch and takes the final return, so every path returns a policy.
Policy PolicyFor(Command command) {
  switch (command) {
    case Command::kConnection:
      return {"Problem when installing Add-in.\n\nDetails: ", "Unknown error while connecting."};
    case Command::kDisconnection:
      return {"Problem when removing Add-in.\n\nDetails: ", "Unknown error while disconnecting"};
    case Command::kInsert:
      return {"Problem when inserting menu.\n\nDetails: ", "Unknown error."};
    case Command::kEdit:
      return {"Problem when editing menu.\n\nDetails: ", "Unknown error."};
    case Command::kRemove:
      break;
  }
  return {"Problem when removing menu.\n\nDetails: ", "Unknown error."};
}

// Runs one command and shows what it raised in exactly one message box:
// fatal failures as errors within the command's prefix; conditions the user
// can fix as information (alone, except within the connection prefixes);
// standard exceptions alone for insert and edit; anything else as an
// unknown error. True when nothing was raised.
template <class Work>
bool RunCommand(UiServices& ui, Command command, Work&& work) noexcept {
  const Policy policy = PolicyFor(command);
  const bool connecting = command == Command::kConnection || command == Command::kDisconnection;
  std::string text;
  MessageIcon icon = MessageIcon::Error;
  try {
    work();
    return true;
  } catch (const FatalAddinException& e) {
    // A failed paste on insert reads "Problem when inserting menu.", a blank line, then "Details:
    // Unable to paste menu code."
    text = policy.prefix + e.Message();
  } catch (const AddinException& e) {
    text = connecting ? policy.prefix + e.Message() : e.Message();
    icon = MessageIcon::Information;
  } catch (const std::exception& e) {
    text = command == Command::kInsert || command == Command::kEdit ? std::string(e.what())
                                                                    : std::string(policy.prefix) + policy.unknownDetails;
  } catch (...) {
    text = std::string(policy.prefix) + policy.unknownDetails;
  }
  // The box is shown after the handlers, in a try of its own: an exception from the message box
  // itself would otherwise leave a noexcept function and end the process.
  try {
    ui.ShowMessage(text, kAddinCaption, icon);
  } catch (...) {
  }
  return false;
}

// Connection adds the bar under this name and disconnection looks it up by the same name, so both
// must use this constant.
constexpr const char* kCommandBarName = kAddinCaption;

}  // namespace

// Takes one module lock for the object's lifetime; the destructor gives it back, so the two calls
// stay paired.
CAddin::CAddin(std::shared_ptr<UiServices> ui) : ui_(std::move(ui)) { ModuleLock(); }

CAddin::~CAddin() { ModuleUnlock(); }

HResult CAddin::InterfaceSupportsErrorInfo(const std::string& iid) noexcept {
  return platform::text::EqualsNoCase(iid, kIidIAddin) ? S_OK : S_FALSE;
}

// A failure ends the sequence where it stands and takes nothing back: the application, the bar and
// the sinks connected so far stay for OnDisconnection to clear.
HResult CAddin::OnConnection(const std::shared_ptr<HostObject>& application, int /*connectMode*/,
                             const std::shared_ptr<HostObject>& /*addInInstance*/) noexcept {
  const bool ok = RunCommand(*ui_, Command::kConnection, [&] {
    CheckArgument(application != nullptr, "CAddin::OnConnection", 1);
    std::shared_ptr<Application> held;
    // E_NOINTERFACE passes this check and can leave held empty. The null test two steps below then
    // turns that into E_POINTER, so the user reads about the command bars and not about an
    // argument.
    CheckInterfaceResult(application->QueryApplication(held));
    application_ = std::move(held);

    std::shared_ptr<CommandBars> bars;
    const HResult hr = application_ != nullptr ? application_->GetCommandBars(bars) : E_POINTER;
    RaiseIfFailed(hr, "CAddin::OnConnection", 2, "Unable to retrieve FrontPage command bars.");
    // A successful result does not prove that an object came back, so the pointer has a check of
    // its own.
    RaiseIfFalse(bars != nullptr, "CAddin::OnConnection", 3, "Unable to retrieve FrontPage command bars.");

    std::shared_ptr<CommandBar> bar;
    CheckWrapped(bars->Add(kCommandBarName, 1, true, bar));
    RaiseIfFalse(bar != nullptr, "CAddin::OnConnection", 4, "Unable to add a command bar.");
    std::shared_ptr<CommandBarControls> controls;
    CheckWrapped(bar->GetControls(controls));
    RaiseIfFalse(controls != nullptr, "CAddin::OnConnection", 5, "Unable to retrieve command bar controls");

    buttons_[kInsertButton] = AddButtonToCmdBar(controls, "Insert", "Insert menu", 213);
    buttons_[kEditButton] = AddButtonToCmdBar(controls, "Edit", "Edit menu", 214);
    buttons_[kRemoveButton] = AddButtonToCmdBar(controls, "Remove", "Remove menu", 215);
    buttons_[kHelpButton] = AddButtonToCmdBar(controls, "Help", "Tarnwick Add-in Help", 219);
    CheckWrapped(bar->PutVisible(true));

    // The add-in owns the buttons, so a handler that owned the add-in could keep both alive in a
    // circle. A weak pointer avoids that, and a click that arrives after the add-in is gone does
    // nothing.
    const std::weak_ptr<CAddin> self = weak_from_this();
    for (MenuCommandButton b : {kInsertButton, kEditButton, kRemoveButton, kHelpButton}) {
      auto handler = [self, b](CommandBarButton& /*button*/, bool& /*cancelDefault*/) {
        if (const std::shared_ptr<CAddin> addin = self.lock()) addin->OnClick(b);
      };
      // Advise fills in the cookie, and a cookie other than 0 is what later marks this sink for
      // disconnection.
      RaiseIfFailed(buttons_[b]->Advise(handler, sinks_[b].cookie), "CAddin::OnConnection", 6,
                    "Unable to connect event. \nReload the Add-In.");
    }

    // The flag is cleared only after ShowHelp returned, so a help page that could not be opened is
    // asked for again at the next connection.
    if (IsWelcomeRequested()) {
      ShowHelp();
      ClearWelcomeFlag();
    }
  });
  return ok ? S_OK : S_FALSE;
}

// The first failure stops the work. The application and the buttons are not released here, because
// a command still waiting for the designer goes on to use the application afterwards.
HResult CAddin::OnDisconnection(int /*removeMode*/) noexcept {
  const bool ok = RunCommand(*ui_, Command::kDisconnection, [&] {
    // Only connected sinks: after a connection that failed part-way the
    // others were never advised.
    for (MenuCommandButton b : {kInsertButton, kEditButton, kRemoveButton, kHelpButton}) {
      if (sinks_[b].cookie == 0) continue;
      const HResult hr = buttons_[b] != nullptr ? buttons_[b]->Unadvise(sinks_[b].cookie) : E_POINTER;
      RaiseIfFailed(hr, "CAddin::OnDisconnection", 1, "Unable to disconnect event.");
      // Zeroed after each success, so a repeated call skips the finished sinks: if the second
      // Unadvise fails, the next call starts with the second button.
      sinks_[b].cookie = 0;
    }
    if (application_ == nullptr) throw FatalAddinException("Unable to retrieve application object");
    std::shared_ptr<CommandBars> bars;
    RaiseIfFailed(application_->GetCommandBars(bars), "CAddin::OnDisconnection", 2,
                  "Unable to retrieve FrontPage command bars.");
    RaiseIfFalse(bars != nullptr, "CAddin::OnDisconnection", 3, "Unable to retrieve FrontPage command bars.");
    std::shared_ptr<CommandBar> bar;
    RaiseIfFailed(bars->Item(kCommandBarName, bar), "CAddin::OnDisconnection", 4,
                  "Unable to retrieve the add-in's command bar.");
    RaiseIfFalse(bar != nullptr, "CAddin::OnDisconnection", 5, "Unable to retrieve the add-in's command bar.");
    CheckWrapped(bar->Delete());
  });
  return ok ? S_OK : S_FALSE;
}

// The bar hands out a general control, which is then asked for its button interface. A bitmapId of
// 0 gives a button without a face in style 2; other ids load a face and use style 1.
std::shared_ptr<CommandBarButton> CAddin::AddButtonToCmdBar(const std::shared_ptr<CommandBarControls>& controls,
                                                            const std::string& caption, const std::string& tooltip,
                                                            int bitmapId) {
  CheckArgument(!caption.empty(), "AddButtonToCmdBar", 1);
  CheckArgument(!tooltip.empty(), "AddButtonToCmdBar", 2);
  CheckArgument(controls != nullptr, "AddButtonToCmdBar", 3);
  std::shared_ptr<HostObject> control;
  CheckWrapped(controls->Add(1, true, control));
  RaiseIfFalse(control != nullptr, "AddButtonToCmdBar", 4, "Unable to add button.");
  std::shared_ptr<CommandBarButton> button;
  // The result is not looked at; the pointer check that follows decides whether there is a button.
  control->QueryButton(button);
  RaiseIfFalse(button != nullptr, "AddButtonToCmdBar", 5, "Unable to create button.");
  if (bitmapId != 0) {
    CheckWrapped(button->PutStyle(1));
    SetButtonBitmap(bitmapId, button);
  } else {
    CheckWrapped(button->PutStyle(2));
  }
  CheckWrapped(button->PutVisible(true));
  CheckWrapped(button->PutCaption(caption));
  CheckWrapped(button->PutTooltipText(tooltip));
  CheckWrapped(button->PutEnabled(true));
  return button;
}

// Light grey in the loaded face is swapped for the system's button colour before pasting, so the
// background blends into the bar. An id without a bitmap raises a fatal error.
void CAddin::SetButtonBitmap(int bitmapId, const std::shared_ptr<CommandBarButton>& button) {
  CheckArgument(button != nullptr, "SetButtonBitmap", 1);
  const std::optional<Bitmap> face = LoadButtonFace(bitmapId);
  RaiseIfFalse(face.has_value(), "SetButtonBitmap", 2, "Unable to set button bitmap.");
  // The face goes to the button directly; the user's clipboard is left alone.
  RaiseIfFailed(button->PasteFace(ReplaceBitmapColor(*face, kLightGrey, ui_->ButtonFaceColour())), "SetButtonBitmap",
                3, "Unable to set button bitmap.");
}

// Needs an add-in owned by a shared_ptr: otherwise shared_from_this throws, and noexcept turns
// that into the end of the process.
void CAddin::OnClick(MenuCommandButton button) noexcept {
  // Held for the whole command: a disconnection while the designer runs
  // must not free the object under its own feet.
  const std::shared_ptr<CAddin> self = shared_from_this();
  switch (button) {
    case kInsertButton:
      OnInsertMenu();
      break;
    case kEditButton:
      OnEditMenu();
      break;
    case kRemoveButton:
      OnRemoveMenu();
      break;
    case kHelpButton:
      OnHelp();
      break;
  }
}

void CAddin::RefuseWhileBusy() const {
  // Not the fatal kind, so the user sees this text alone, with the information icon.
  if (busy_) throw AddinException(kDesignerRunningText);
}

// Callers run RefuseWhileBusy first. A nested call would clear the flag on its return while the
// outer designer was still running.
bool CAddin::HandOver(const HandOverFolder& folder, int menuNumber, const std::string& documentPath) {
  busy_ = true;
  // Clears the flag on every way out, exceptions included; a flag left set would refuse each later
  // insert, edit and remove.
  struct Clear {
    bool& flag;
    ~Clear() { flag = false; }
  } clear{busy_};
  return RunMainProgram(application_, *ui_, folder, menuNumber, documentPath);
}

void CAddin::OnInsertMenu() noexcept {
  RunCommand(*ui_, Command::kInsert, [&] {
    RefuseWhileBusy();
    AssertCanInsertMenu(application_);
    const std::shared_ptr<PageDocument> document = GetDocumentFromApp(application_);
    const std::string webRoot = GetWebRootPath(application_);
    // Held until the lambda ends, so the number chosen next stays covered through the designer's
    // run and the paste.
    const platform::fs::FileLock insertion = LockWebForInsertion(webRoot);
    const int menuNumber = GetNextMenuNumber(webRoot);
    const HandOverFolder folder;
    // The empty path means a new menu. False means there is no new result, and a plain return
    // leaves the page unchanged without a message.
    if (!HandOver(folder, menuNumber, std::string())) return;
    const std::string code = BuildMenuCode(application_, folder, menuNumber);
    // The range is fetched after the designer has closed, so the code lands at the selection of
    // that moment.
    RaiseIfFailed(GetSelectionRange(document)->PasteHtml(code), "CAddin::OnInsertMenu", 1,
                  "Unable to paste menu code.");
  });
}

void CAddin::OnEditMenu() noexcept {
  RunCommand(*ui_, Command::kEdit, [&] {
    RefuseWhileBusy();
    const std::shared_ptr<PageDocument> document = GetDocumentFromApp(application_);
    const std::shared_ptr<HtmlElement> element = GetSelectedMenuElement(document);
    if (element == nullptr) {
      throw AddinException(
          "No menu object is selected. \n\nChoose a menu you want to modify and click the Edit button.");
    }
    const MenuParams params = GetMenuElementParams(element);
    // A relative document path is resolved against the page's own folder, and a value that is no
    // menu document throws here, before the designer starts.
    const std::string menuDocument =
        GetMenuDocumentArgument(params.documentPath, FileUrlToPath(GetDocumentAbsUrl(document)));
    const HandOverFolder folder;
    if (!HandOver(folder, params.menuNumber, menuDocument)) return;
    // The menu keeps its number, so unlike insertion this needs neither the web's lock nor a new
    // number.
    std::string code = BuildMenuCode(application_, folder, params.menuNumber);
    // The line break that followed the division when it was pasted is still
    // in the page; a second one would add a blank line at every edit.
    if (!code.empty() && code.back() == '\n') code.pop_back();
    RaiseIfFailed(element->PutOuterHtml(code), "CAddin::OnEditMenu", 1, "Unable to paste menu code.");
  });
}

void CAddin::OnRemoveMenu() noexcept {
  RunCommand(*ui_, Command::kRemove, [&] {
    RefuseWhileBusy();
    const std::shared_ptr<PageDocument> document = GetDocumentFromApp(application_);
    const std::shared_ptr<HtmlElement> element = GetSelectedMenuElement(document);
    if (element == nullptr) {
      throw AddinException(
          "No menu object is selected. \n\nChoose a menu you want to delete and click the Remove button.");
    }
    if (!ui_->AskYesNo("Are you sure you want to remove the selected menu?", kAddinCaption)) return;
    // Number and path are stored in the element itself, so they must be read before it is emptied.
    const MenuParams params = GetMenuElementParams(element);
    RaiseIfFailed(element->PutOuterHtml(std::string()), "CAddin::OnRemoveMenu", 1,
                  "Unable to remove the menu object.");
    // Files go last: if the page refuses the change, the menu that is still in it keeps its files.
    DeleteMenuFiles(params.menuNumber, GetWebRootPath(application_));
  });
}

// Works without RunCommand, so each failure gives the same fixed text, and without
// RefuseWhileBusy, so help opens while the designer runs.
void CAddin::OnHelp() noexcept {
  try {
    ShowHelp();
  } catch (...) {
    try {
      ui_->ShowMessage("Unknown error while showing help.", kAddinCaption, MessageIcon::Error);
    } catch (...) {
    }
  }
}

void CAddin::ShowHelp() {
  // A designer at "/x/bin/Velliard" gives the help page "/x/bin/Help/Help.html".
  const std::string folder = GetFolderPart(GetPlugInProgramPath(kFrontPage));
  ui_->OpenDocument(JoinPath(folder, "Help/Help.html", kPathSeparator));
}

}  // namespace addin

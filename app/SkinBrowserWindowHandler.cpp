#include "app/SkinBrowserWindowHandler.h"

#include <algorithm>

#include "app/CenterWindow.h"
#include "document/MenuDocument.h"
#include "platform/ui/UiService.h"
#include "platform/window/WindowSystem.h"
#include "skins/SkinApplier.h"
#include "skins/SkinRepository.h"

namespace win = platform::window;

SkinBrowserWindowHandler::SkinBrowserWindowHandler(SkinBrowserWindow& window, win::Window* mainWindow,
                                                   SkinRepository& repository, SkinApplier& applier,
                                                   Menu::Document& document)
    : window_(window),
      mainWindow_(mainWindow != nullptr ? mainWindow->Handle() : win::WindowHandle()),
      repository_(repository),
      applier_(applier),
      document_(document) {
  window_.LoadStyles();
  // The grid may have announced its size before this handler listened.
  pageSize_ = window_.GetGrid().GetPageSize();
  SkinGrid& grid = window_.GetGrid();
  connections_.emplace_back(grid.PageSizeChanged.connect([this](int n) { Reported([&] { OnPageSizeChanged(n); }); }));
  connections_.emplace_back(grid.Selected.connect([this](int index) { Reported([&] { OnSelected(index); }); }));
  connections_.emplace_back(grid.IconClicked.connect(
      [this](SkinGrid::Icon icon, int index) { Reported([&] { OnIcon(icon, index); }); }));
  connections_.emplace_back(grid.Activated.connect([this](int index) {
    Reported([&] {
      OnSelected(index);
      OnCommand(SkinBrowserWindow::Command::Use);
    });
  }));
  connections_.emplace_back(grid.PageStep.connect([this](int step) {
    Reported([&] {
      Pager& pager = window_.GetPager();
      pager.SetPage(std::clamp(pager.GetPage() + step, std::min(1, pager.GetPageCount()), pager.GetPageCount()));
    });
  }));
  connections_.emplace_back(
      window_.GetPager().PageChanged.connect([this](int page) { Reported([&] { OnPageChanged(page); }); }));
  connections_.emplace_back(window_.CommandSignal.connect(
      [this](const SkinBrowserWindow::Command& command) { Reported([&] { OnCommand(command); }); }));
}

SkinBrowserWindowHandler::~SkinBrowserWindowHandler() = default;

template <class F>
void SkinBrowserWindowHandler::Reported(F&& action) {
  try {
    action();
  } catch (const std::exception& e) {
    platform::ui::MessageBox box;
    box.text = e.what();
    box.caption = "Error";
    box.icon = platform::ui::Icon::Warning;
    platform::ui::Current().Show(box);
  }
}

void SkinBrowserWindowHandler::Show() {
  // Where the keyboard was, to give it back when the browser closes.
  if (win::WindowSystem* system = window_.System()) {
    win::Window* focus = system->Focus();
    if (focus != nullptr && focus != &window_ && !focus->IsDescendantOf(&window_)) returnFocus_ = focus->Handle();
  }
  if (win::Window* main = mainWindow_.Get()) main->Enable(false);
  CenterWindow(window_);
  window_.Show(win::ShowCommand::Show);
  window_.Redraw(nullptr, win::redraw::kInvalidate | win::redraw::kUpdateNow | win::redraw::kAllChildren);
  if (const auto button = window_.GetElementById(SkinBrowserWindow::IdOf(SkinBrowserWindow::Command::BrowseAll))) {
    window_.FocusStop(button);
  }
  if (firstShow_) {
    firstShow_ = false;
    // A gallery that cannot be read leaves the window open; the next show
    // tries again.
    Reported([this] {
      try {
        Query("");
      } catch (...) {
        firstShow_ = true;
        throw;
      }
    });
  }
}

void SkinBrowserWindowHandler::Close() {
  // Enabled first: the main window takes the activation back as the
  // browser goes, which a disabled window cannot; then the keyboard goes
  // where it was.
  if (win::Window* main = mainWindow_.Get()) main->Enable(true);
  window_.Show(win::ShowCommand::Hide);
  win::Window* back = returnFocus_.Get();
  returnFocus_ = win::WindowHandle();
  if (back != nullptr && back->IsVisible() && back->IsEnabled()) back->SetFocus();
}

void SkinBrowserWindowHandler::Query(const std::string& text) {
  queryAgain_ = false;
  RunQuery(text);
  // The grid changed its size while the query ran.
  while (queryAgain_) {
    queryAgain_ = false;
    RunQuery(query_);
  }
}

void SkinBrowserWindowHandler::RunQuery(const std::string& text) {
  querying_ = true;
  // The busy indicator goes off however the query ends.
  struct Running {
    SkinBrowserWindowHandler& handler;
    ~Running() {
      handler.querying_ = false;
      try {
        handler.window_.SetBusy(false);
      } catch (...) {
      }
    }
  } running{*this};

  if (text != query_) {
    window_.GetPager().SetPage(1);
    offset_ = 0;
  }
  window_.SetBusy(true);
  query_ = text;
  ReadPage();
  Fill();
}

void SkinBrowserWindowHandler::ReadPage() {
  skins_ = repository_.Find(query_, pageSize_, pageSize_ > 0 ? offset_ : 0);
  total_ = repository_.Count(query_);
  window_.SetMatchCount(total_, !query_.empty());
  window_.GetGrid().SetEmptyText(total_ == 0 ? SkinBrowserWindow::MatchText(0, true) : std::string());
}

void SkinBrowserWindowHandler::FillGrid() {
  SkinGrid& grid = window_.GetGrid();
  std::vector<gfx::Image> images;
  std::vector<std::string> names;
  images.reserve(skins_.size());
  names.reserve(skins_.size());
  int selected = -1;
  for (const Skin& skin : skins_) {
    if (!selectedGuid_.empty() && skin.guid == selectedGuid_) selected = static_cast<int>(images.size());
    images.push_back(skin.snapshot);
    names.push_back(skin.name);
  }
  grid.SetImages(std::move(images));
  grid.SetCaptions(std::move(names));
  // A chosen skin on another page stays chosen, unmarked here.
  grid.Select(selected);
  for (std::size_t i = 0; i < skins_.size(); ++i) {
    grid.SetFavorite(static_cast<int>(i), repository_.HasTag(skins_[i].guid, kFavoriteTag));
  }
}

void SkinBrowserWindowHandler::Fill() {
  FillGrid();
  pageSize_ = window_.GetGrid().GetPageSize();
  const int pages = pageSize_ > 0 ? (total_ + pageSize_ - 1) / pageSize_ : 0;
  Pager& pager = window_.GetPager();
  pager.SetPageCount(pages);
  // The pager keeps its page within the count without telling anyone; the
  // grid follows it, so that it never shows another page than the pager
  // (after fewer matches, or another page size).
  const int page = pager.GetPage();
  const int want = std::clamp(page, pages > 0 ? 1 : 0, pages);
  const int readAt = offset_;
  if (want != page) pager.SetPage(want);
  offset_ = want >= 1 ? (want - 1) * pageSize_ : 0;
  if (offset_ != readAt) {
    ReadPage();
    FillGrid();
  }
}

void SkinBrowserWindowHandler::OnPageSizeChanged(int pageSize) {
  pageSize_ = pageSize;
  // Before the first show there is nothing to keep up to date: the window
  // is laid out as its page loads, and the show lists the skins.
  if (firstShow_) return;
  if (querying_) {
    queryAgain_ = true;
  } else {
    Query(query_);
  }
}

void SkinBrowserWindowHandler::OnPageChanged(int page) {
  offset_ = page >= 1 ? (page - 1) * pageSize_ : 0;
  // The query that moved the pager reads the page itself.
  if (!querying_ && !firstShow_) Query(query_);
}

void SkinBrowserWindowHandler::OnCommand(SkinBrowserWindow::Command command) {
  switch (command) {
    // The search box no longer says what is shown.
    case SkinBrowserWindow::Command::BrowseAll:
      window_.ClearSearch();
      Query("");
      break;
    case SkinBrowserWindow::Command::Favorites:
      window_.ClearSearch();
      Query(kFavoriteTag);
      break;
    case SkinBrowserWindow::Command::Search: Query(window_.GetSearchText()); break;
    case SkinBrowserWindow::Command::Use:
      if (selectedGuid_.empty()) break;
      applier_.Apply(repository_.Get(selectedGuid_));
      document_.SetModified();
      Close();
      break;
    case SkinBrowserWindow::Command::Close: Close(); break;
  }
}

void SkinBrowserWindowHandler::OnSelected(int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= skins_.size()) return;
  selectedGuid_ = skins_[static_cast<std::size_t>(index)].guid;
  window_.GetGrid().Select(index);
}

void SkinBrowserWindowHandler::OnIcon(SkinGrid::Icon icon, int index) {
  if (icon != SkinGrid::Icon::Favorite || index < 0 || static_cast<std::size_t>(index) >= skins_.size()) return;
  Skin& skin = skins_[static_cast<std::size_t>(index)];
  const bool favorite = !repository_.HasTag(skin.guid, kFavoriteTag);
  if (favorite) {
    repository_.AddTag(skin.guid, kFavoriteTag);
    skin.tags.insert(kFavoriteTag);
  } else {
    repository_.RemoveTag(skin.guid, kFavoriteTag);
    skin.tags.erase(kFavoriteTag);
  }
  window_.GetGrid().SetFavorite(index, favorite);
}

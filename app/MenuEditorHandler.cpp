/*
 * Binds the editor view's signals to methods that reach the document and skin through Registry and
 * the views through MainWindow. Control runs both ways: OnRotate and OnStructureChanged mark the
 * document without touching the tree, while OnDocumentChanged redraws the tree and marks nothing.
 * Neither path calls the other here.
 */
#include "app/MenuEditorHandler.h"

#include "app/MainWindow.h"
#include "app/Registry.h"
#include "document/MenuDocument.h"
#include "skins/SkinApplier.h"

// The lambdas hold this, so the scoped connections must be members: they cut the links when the
// handler is destroyed.
MenuEditorHandler::MenuEditorHandler(MainWindow& window)
    : window_(window),
      rotate_(window.GetEditorView().RotateRequested.connect([this] { OnRotate(); })),
      selection_(window.GetEditorView().SelectionChanged.connect([this] { OnSelectionChanged(); })),
      structure_(window.GetEditorView().StructureChanged.connect([this] { OnStructureChanged(); })),
      tab_(window.GetEditorView().TabPressed.connect([this] { OnTabKey(); })) {}

void MenuEditorHandler::OnDocumentChanged() {
  window_.GetEditorView().Refresh();
  window_.UpdateCommandStates();
}

// Declining the default skin still counts as a change: the document is
// marked either way.
void MenuEditorHandler::OnRotate() {
  Registry& registry = Registry::Instance();
  registry.GetApplier().Rotate();
  registry.GetDocument().SetModified();
}

void MenuEditorHandler::OnSelectionChanged() { window_.UpdateCommandStates(); }

void MenuEditorHandler::OnStructureChanged() { Registry::Instance().GetDocument().SetModified(); }

void MenuEditorHandler::OnTabKey() {
  ItemPropertiesView& grid = window_.GetItemView();
  if (!grid.IsCreated()) return;
  grid.SetFocus();
  if (!grid.GetSelectedItem().IsEnd()) return;
  // Reached when the grid has no selection; an existing one is kept.
  const GWCDeepIterator first = grid.FindItem(kFirstItemRow);
  if (!first.IsEnd()) grid.SelectItem(first);
}

// The tree view of the window model. Moving the caret (by TVM_SELECTITEM or by the user)
// notifies the parent with TVN_SELCHANGINGW and TVN_SELCHANGEDW only when the caret changes.
#include <algorithm>
#include <cmath>
#include <cwctype>

#include "win32/window_model.h"

namespace winmodel {
namespace {

// Item handles are unique across every tree of the process.
uintptr_t next_item_serial() {
  // One counter serves every tree in the process. It is incremented before use, so the first item
  // is 1, and 0 stays free to mean "no item" throughout this file.
  static uintptr_t serial = 0;
  return ++serial;
}

// Returns null for 0 and for items that were never inserted or have been deleted. Callers rely on
// this to treat stale handles as absent.
TreeNode* node(TreeState& t, uintptr_t item) {
  auto it = t.nodes.find(item);
  return it == t.nodes.end() ? nullptr : &it->second;
}

// Both parent 0 and a parent that no longer exists map to the root list.
std::vector<uintptr_t>& siblings_of(TreeState& t, uintptr_t parent) {
  TreeNode* p = node(t, parent);
  return p ? p->children : t.roots;
}

// Reports handle, state and lParam only, never the text. For item 0 or a deleted item, only the
// handle is set, and state and lParam stay zero.
void fill_item(TreeState& t, uintptr_t item, TVITEMW& out) {
  out = TVITEMW{};
  out.mask = TVIF_HANDLE | TVIF_STATE | TVIF_PARAM;
  out.hItem = tree_handle(item);
  out.stateMask = 0xFFFF;
  if (TreeNode* n = node(t, item)) {
    out.state = n->state;
    out.lParam = n->data;
  }
}

// Marks every ancestor as expanded, but not the item itself. The climb stops at the first parent
// that cannot be found.
void expand_ancestors(TreeState& t, uintptr_t item) {
  TreeNode* n = node(t, item);
  while (n && n->parent) {
    TreeNode* p = node(t, n->parent);
    if (!p) break;
    p->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
    n = p;
  }
}

// Depth-first, parent before children; the children of a collapsed node are skipped. With roots A
// (expanded, children A1 and A2) and B, the result is A, A1, A2, B.
void visible_order(TreeState& t, const std::vector<uintptr_t>& level, std::vector<uintptr_t>& out) {
  for (uintptr_t item : level) {
    out.push_back(item);
    TreeNode* n = node(t, item);
    if (n && (n->state & TVIS_EXPANDED)) visible_order(t, n->children, out);
  }
}

// Scrolls the least that brings the item into view: a visible item stays where it is, one
// below the view becomes its last row, one above it its first.
void scroll_into_view(Window& w, uintptr_t item) {
  // Ancestors are expanded first, so the item is part of the visible order being measured.
  TreeState& t = w.tree;
  expand_ancestors(t, item);
  std::vector<uintptr_t> order;
  visible_order(t, t.roots, order);
  const size_t at = size_t(std::find(order.begin(), order.end(), item) - order.begin());
  // An item that is not in the visible order, such as an unknown one, leaves the scroll position
  // unchanged.
  if (at == order.size()) return;
  size_t top = size_t(std::find(order.begin(), order.end(), t.first_visible) - order.begin());
  if (top == order.size()) top = 0;  // never scrolled, or its top item is gone or folded away
  // At least one row is assumed. With zero rows, at - rows + 1 would land past the item and could
  // index beyond the order.
  const size_t rows = size_t(std::max(1, tree_rows_shown(w)));
  // Example: 10 visible items, top 2, 4 rows shows items 2 to 5; an item at 7 sets top to 4 so it
  // becomes the last row, and an item at 1 sets top to 1.
  if (at < top) top = at;
  else if (at >= top + rows) top = at - rows + 1;
  t.first_visible = order[top];
}

void delete_subtree(HWND tree, uintptr_t item) {
  Window* w = find(tree);
  if (!w) return;
  TreeNode* n = node(w->tree, item);
  if (!n) return;
  // The child list is copied, because each recursive deletion removes that child from n->children
  // while the loop runs.
  std::vector<uintptr_t> children = n->children;
  for (uintptr_t child : children) delete_subtree(tree, child);
  // The window and the item are looked up again, because a child's TVN_DELETEITEMW handler may
  // have destroyed the tree or deleted this item already.
  if (!(w = find(tree)) || !node(w->tree, item)) return;
  // The parent hears of the item while it still exists.
  NMTREEVIEWW nm{};
  nm.hdr.code = TVN_DELETEITEMW;
  fill_item(w->tree, item, nm.itemOld);
  notify_parent(tree, nm.hdr);
  // The parent's handler may also have removed the window or the item, and n may no longer point
  // at a live node.
  if (!(w = find(tree)) || !(n = node(w->tree, item))) return;
  TreeState& t = w->tree;
  auto& level = siblings_of(t, n->parent);
  level.erase(std::remove(level.begin(), level.end(), item), level.end());
  t.nodes.erase(item);
  // Clearing the caret here sends no selection-change notification. The tree is left with no
  // caret.
  if (t.caret == item) t.caret = 0;
  if (t.first_visible == item) t.first_visible = 0;
  if (t.drop_hilite == item) t.drop_hilite = 0;
}

// ROOT, CARET, FIRSTVISIBLE and DROPHILITE ignore the item argument. Every other code needs an
// existing item and answers 0 otherwise.
uintptr_t next_item(TreeState& t, UINT code, uintptr_t item) {
  switch (code) {
    case TVGN_ROOT: return t.roots.empty() ? 0 : t.roots.front();
    case TVGN_CARET: return t.caret;
    // A tree that was never scrolled reports its first root as the first visible item.
    case TVGN_FIRSTVISIBLE: return t.first_visible ? t.first_visible : (t.roots.empty() ? 0 : t.roots.front());
    case TVGN_DROPHILITE: return t.drop_hilite;
    default: break;
  }
  TreeNode* n = node(t, item);
  if (!n) return 0;
  switch (code) {
    case TVGN_PARENT: return n->parent;
    case TVGN_CHILD: return n->children.empty() ? 0 : n->children.front();
    case TVGN_NEXT:
    case TVGN_PREVIOUS: {
      // NEXT and PREVIOUS stay within the item's own sibling list and answer 0 at either end.
      auto& level = siblings_of(t, n->parent);
      auto at = std::find(level.begin(), level.end(), item);
      if (code == TVGN_NEXT) return at + 1 < level.end() ? *(at + 1) : 0;
      return at > level.begin() ? *(at - 1) : 0;
    }
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE: {
      // The visible order is rebuilt on each call. An item hidden under a collapsed ancestor is
      // not in it, so it answers 0.
      std::vector<uintptr_t> order;
      visible_order(t, t.roots, order);
      auto at = std::find(order.begin(), order.end(), item);
      if (at == order.end()) return 0;
      if (code == TVGN_NEXTVISIBLE) return at + 1 < order.end() ? *(at + 1) : 0;
      return at > order.begin() ? *(at - 1) : 0;
    }
    default: return 0;
  }
}

}  // namespace

// An 8-point font gives 8 × 96 / 72 + 0.3 ≈ 10.97 pixels, so a row is about 15.97 pixels high.
double tree_row_height(const Window& tree) { return font_pixels(tree) + 5; }

int tree_rows_shown(const Window& tree) {
  // Two pixels of frame are taken off first. A 100-pixel-high tree with 8-point text fits floor(98
  // / 15.97) = 6 rows; a very short tree can give 0 or less.
  return int(std::floor((tree.rect.bottom - tree.rect.top - 2) / tree_row_height(tree)));
}

// Item 0 is allowed and clears the caret. Choosing the current caret again returns true and sends
// no notifications.
bool tree_select_caret(HWND tree, uintptr_t item, UINT action) {
  Window* w = find(tree);
  if (!w) return false;
  if (item && !node(w->tree, item)) return false;
  if (item == w->tree.caret) return true;
  NMTREEVIEWW nm{};
  nm.action = action;
  fill_item(w->tree, w->tree.caret, nm.itemOld);
  fill_item(w->tree, item, nm.itemNew);
  nm.hdr.code = TVN_SELCHANGINGW;
  // TVN_SELCHANGINGW is sent before anything changes, so a refusal leaves the caret and the state
  // bits as they were.
  if (notify_parent(tree, nm.hdr)) return false;  // the parent refused the change
  // The handler may have destroyed the tree or deleted the target, so both are checked again
  // before any state changes.
  if (!(w = find(tree)) || (item && !node(w->tree, item))) return false;
  TreeState& t = w->tree;
  if (TreeNode* old = node(t, t.caret)) old->state &= ~TVIS_SELECTED;
  t.caret = item;
  if (TreeNode* now = node(t, item)) now->state |= TVIS_SELECTED;
  // The ancestors of the new caret are expanded, but the view is not scrolled to it.
  expand_ancestors(t, item);
  // The same structure is reused for TVN_SELCHANGEDW, so the parent sees the same old and new
  // items; that handler's answer is ignored.
  nm.hdr.code = TVN_SELCHANGEDW;
  notify_parent(tree, nm.hdr);
  return true;
}

LRESULT tree_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  Window* w = find(window);
  if (!w) return 0;
  TreeState& t = w->tree;
  switch (message) {
    case TVM_INSERTITEMW: {
      const auto* ins = reinterpret_cast<const TVINSERTSTRUCTW*>(lparam);
      if (!ins) return 0;
      // A null parent and TVI_ROOT both insert at the top level. An unknown parent handle makes
      // the insertion fail with a null handle.
      uintptr_t parent = (ins->hParent == TVI_ROOT || !ins->hParent) ? 0 : tree_serial(ins->hParent);
      if (parent && !node(t, parent)) return 0;
      TreeNode n;
      n.parent = parent;
      if ((ins->item.mask & TVIF_TEXT) && ins->item.pszText) n.text = ins->item.pszText;
      if (ins->item.mask & TVIF_PARAM) n.data = ins->item.lParam;
      // Only the state bits named in stateMask are kept.
      if (ins->item.mask & TVIF_STATE) n.state = ins->item.state & ins->item.stateMask;
      // A serial is taken only after the parent check passes, and it is used even when
      // hInsertAfter names an unknown sibling.
      uintptr_t item = next_item_serial();
      auto& level = siblings_of(t, parent);
      auto at = level.end();
      // TVI_FIRST puts the item at the front. TVI_LAST, null and an unknown sibling put it at the
      // end. A known sibling puts it right after that sibling.
      if (ins->hInsertAfter == TVI_FIRST) {
        at = level.begin();
      } else if (ins->hInsertAfter == TVI_SORT) {
        // Sorted insertion goes before the first sibling whose text is greater, ignoring case.
        // "banana" lands between "apple" and "Cherry", and a new "Apple" goes after an existing
        // "apple".
        at = std::find_if(level.begin(), level.end(),
                          [&](uintptr_t s) { return compare_nocase(n.text, t.nodes[s].text) < 0; });
      } else if (ins->hInsertAfter != TVI_LAST && ins->hInsertAfter) {
        auto after = std::find(level.begin(), level.end(), tree_serial(ins->hInsertAfter));
        if (after != level.end()) at = after + 1;
      }
      level.insert(at, item);
      t.nodes.emplace(item, std::move(n));
      return reinterpret_cast<LRESULT>(tree_handle(item));
    }
    case TVM_DELETEITEM: {
      HTREEITEM target = reinterpret_cast<HTREEITEM>(lparam);
      // Null and TVI_ROOT both clear the whole tree. The root list is copied, because each
      // deletion edits it.
      if (!target || target == TVI_ROOT) {
        std::vector<uintptr_t> roots = t.roots;
        for (uintptr_t r : roots) delete_subtree(window, r);
        return TRUE;
      }
      if (!node(t, tree_serial(target))) return FALSE;
      delete_subtree(window, tree_serial(target));
      return TRUE;
    }
    case TVM_EXPAND: {
      TreeNode* n = node(t, tree_serial(reinterpret_cast<HTREEITEM>(lparam)));
      // An item without children cannot be expanded or collapsed and answers FALSE, with its state
      // unchanged.
      if (!n || n->children.empty()) return FALSE;
      // Only the low two bits of wparam choose the action. Any value other than TVE_EXPAND, or
      // TVE_TOGGLE on a collapsed item, collapses the item.
      UINT code = UINT(wparam) & 0x3;
      bool expand = code == TVE_EXPAND || (code == TVE_TOGGLE && !(n->state & TVIS_EXPANDED));
      if (expand) n->state |= TVIS_EXPANDED | TVIS_EXPANDEDONCE;
      else n->state &= ~TVIS_EXPANDED;
      return TRUE;
    }
    // Items under collapsed parents are counted too.
    case TVM_GETCOUNT: return LRESULT(t.nodes.size());
    case TVM_GETNEXTITEM:
      return reinterpret_cast<LRESULT>(
          tree_handle(next_item(t, UINT(wparam), tree_serial(reinterpret_cast<HTREEITEM>(lparam)))));
    case TVM_SELECTITEM: {
      uintptr_t item = tree_serial(reinterpret_cast<HTREEITEM>(lparam));
      // Item 0 is accepted for the caret and the drop highlight, where it clears them;
      // FIRSTVISIBLE rejects it below.
      if (item && !node(t, item)) return FALSE;
      switch (UINT(wparam)) {
        case TVGN_CARET: return tree_select_caret(window, item, TVC_UNKNOWN) ? TRUE : FALSE;
        case TVGN_FIRSTVISIBLE:
          if (!item) return FALSE;
          scroll_into_view(*w, item);
          return TRUE;
        case TVGN_DROPHILITE:
          if (TreeNode* old = node(t, t.drop_hilite)) old->state &= ~TVIS_DROPHILITED;
          t.drop_hilite = item;
          if (TreeNode* now = node(t, item)) now->state |= TVIS_DROPHILITED;
          return TRUE;
        default: return FALSE;
      }
    }
    // Only the ancestors are expanded; the first visible item does not change.
    case TVM_ENSUREVISIBLE: {
      uintptr_t item = tree_serial(reinterpret_cast<HTREEITEM>(lparam));
      if (!node(t, item)) return FALSE;
      expand_ancestors(t, item);
      return TRUE;
    }
    case TVM_GETITEMSTATE: {
      // The item handle arrives in wparam and the state mask in lparam.
      TreeNode* n = node(t, tree_serial(reinterpret_cast<HTREEITEM>(wparam)));
      return n ? LRESULT(n->state & UINT(lparam)) : 0;
    }
    case TVM_GETITEMW: {
      auto* item = reinterpret_cast<TVITEMW*>(lparam);
      TreeNode* n = item ? node(t, tree_serial(item->hItem)) : nullptr;
      if (!n) return FALSE;
      if ((item->mask & TVIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        // The text is cut to cchTextMax - 1 characters plus a terminator, so "Folder" with
        // cchTextMax 4 comes back as "Fol".
        size_t count = std::min(n->text.size(), size_t(item->cchTextMax) - 1);
        std::wmemcpy(item->pszText, n->text.data(), count);
        item->pszText[count] = L'\0';
      }
      if (item->mask & TVIF_STATE) item->state = n->state & item->stateMask;
      if (item->mask & TVIF_PARAM) item->lParam = n->data;
      // cChildren is reported as 0 or 1, not as the real number of children.
      if (item->mask & TVIF_CHILDREN) item->cChildren = n->children.empty() ? 0 : 1;
      return TRUE;
    }
    case TVM_SETITEMW: {
      const auto* item = reinterpret_cast<const TVITEMW*>(lparam);
      TreeNode* n = item ? node(t, tree_serial(item->hItem)) : nullptr;
      if (!n) return FALSE;
      if ((item->mask & TVIF_TEXT) && item->pszText) n->text = item->pszText;
      if (item->mask & TVIF_PARAM) n->data = item->lParam;
      // Only bits inside stateMask change. State 0x22 with stateMask 0x2 and state 0 becomes 0x20.
      // Setting TVIS_SELECTED this way does not move the caret and sends no notification.
      if (item->mask & TVIF_STATE) n->state = (n->state & ~item->stateMask) | (item->state & item->stateMask);
      return TRUE;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default: return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace winmodel

// Combo boxes and list boxes of the window model: items with data, one selection. A selection
// set by a message sends no notification; only the scripted user's choice does (input.cpp).
#include <algorithm>
#include <cwctype>

#include "win32/window_model.h"

namespace winmodel {
namespace {

bool starts_with_nocase(const std::wstring& text, const std::wstring& prefix) {
  // Only the prefix's length of the text is compared, so an empty prefix matches every item.
  return text.size() >= prefix.size() && compare_nocase(text.substr(0, prefix.size()), prefix) == 0;
}

std::wstring text_arg(LPARAM lparam) { return lparam ? std::wstring(reinterpret_cast<LPCWSTR>(lparam)) : L""; }

// Through intptr_t, a WPARAM of -1 is negative and so invalid.
bool valid(const ListState& s, WPARAM index) { return intptr_t(index) >= 0 && size_t(index) < s.items.size(); }

// Search from the item after `start` (-1: from the first), wrapping once round the list.
int search(const ListState& s, WPARAM start, const std::wstring& text, bool exact) {
  size_t n = s.items.size();
  if (n == 0) return -1;
  // An invalid start, such as -1, searches from the first item; otherwise from the one after
  // start. With 3 items and start 1, the order is 2, 0, 1, so start itself comes last.
  size_t first = valid(s, start) ? size_t(start) + 1 : 0;
  for (size_t k = 0; k < n; ++k) {
    size_t i = (first + k) % n;
    const std::wstring& item = s.items[i].text;
    if (exact ? compare_nocase(item, text) == 0 : starts_with_nocase(item, text)) return int(i);
  }
  return -1;
}

int insert(ListState& s, int index, std::wstring text, bool sorted) {
  if (sorted && index < 0) {
    index = int(s.items.size());
    // A sorted item goes before the first item greater than it, so after any equal ones: "c" into
    // "b", "d" lands at 1.
    for (size_t i = 0; i < s.items.size(); ++i)
      if (compare_nocase(text, s.items[i].text) < 0) {
        index = int(i);
        break;
      }
  } else if (index < 0) {
    index = int(s.items.size());
  } else if (size_t(index) > s.items.size()) {
    // An index past the end is refused with -1; an index equal to the size appends.
    return -1;
  }
  s.items.insert(s.items.begin() + index, ListItem{std::move(text), 0});
  // The selection moves with its item, so the same entry stays selected.
  if (s.cursel >= index) ++s.cursel;
  return index;
}

int remove(ListState& s, WPARAM index) {
  if (!valid(s, index)) return -1;
  s.items.erase(s.items.begin() + intptr_t(index));
  if (s.cursel == int(index)) s.cursel = -1;
  else if (s.cursel > int(index)) --s.cursel;
  // Answers the count left; removing the selected item leaves none selected.
  return int(s.items.size());
}

LRESULT copy_text(const ListState& s, WPARAM index, LPARAM buffer) {
  if (!valid(s, index)) return -1;
  const std::wstring& text = s.items[index].text;
  // As on Windows the buffer must hold the whole text and its terminator.
  if (auto* out = reinterpret_cast<LPWSTR>(buffer)) {
    std::wmemcpy(out, text.c_str(), text.size() + 1);
  }
  // The length excludes the terminator; with no buffer, only the length is answered.
  return LRESULT(text.size());
}

}  // namespace

LRESULT combo_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  Window* w = find(window);
  if (!w) return 0;
  ListState& s = w->list;
  bool sorted = (w->style & CBS_SORT) != 0;
  switch (message) {
    case WM_CREATE: {
      // A drop-down combo shows only its selection field; the template height is its list's.
      DWORD type = w->style & 0x3;
      if (type == CBS_DROPDOWN || type == CBS_DROPDOWNLIST) {
        int field = 21;
        if (Window* parent = find(w->parent); parent && parent->kind == Kind::Dialog)
          field = parent->dialog.base_units.cy + 8;
        s.drop_height = w->rect.bottom - w->rect.top;
        // The list's height is kept in drop_height; the window shrinks to the field. Field 24 and
        // template height 100 give height 24; with a height of 0 or less, the field height is
        // used.
        w->rect.bottom = w->rect.top + std::min<LONG>(field, s.drop_height > 0 ? s.drop_height : field);
      }
      return 0;
    }
    case CB_ADDSTRING: return insert(s, -1, text_arg(lparam), sorted);
    case CB_INSERTSTRING: return insert(s, int(intptr_t(wparam)), text_arg(lparam), false);
    case CB_DELETESTRING: return remove(s, wparam);
    case CB_RESETCONTENT:
      s.items.clear();
      s.cursel = -1;
      // Clearing the items also clears the selection.
      return CB_OKAY;
    case CB_GETCOUNT: return LRESULT(s.items.size());
    case CB_GETCURSEL: return s.cursel;
    case CB_SETCURSEL:
      // An index outside the list clears the selection and answers CB_ERR.
      if (!valid(s, wparam)) {
        s.cursel = -1;
        return CB_ERR;
      }
      s.cursel = int(wparam);
      return s.cursel;
    case CB_GETLBTEXT: return copy_text(s, wparam, lparam);
    case CB_GETLBTEXTLEN: return valid(s, wparam) ? LRESULT(s.items[wparam].text.size()) : CB_ERR;
    case CB_FINDSTRING: return search(s, wparam, text_arg(lparam), false);
    case CB_FINDSTRINGEXACT: return search(s, wparam, text_arg(lparam), true);
    case CB_SELECTSTRING: {
      int found = search(s, wparam, text_arg(lparam), false);
      // The selection changes only on a match, and no notification is sent.
      if (found >= 0) s.cursel = found;
      return found;
    }
    case CB_GETITEMDATA: return valid(s, wparam) ? s.items[wparam].data : CB_ERR;
    case CB_SETITEMDATA:
      if (!valid(s, wparam)) return CB_ERR;
      s.items[wparam].data = lparam;
      return CB_OKAY;
    // No list ever opens, so the combo always reports it closed.
    case CB_SHOWDROPDOWN: return TRUE;
    case CB_GETDROPPEDSTATE: return FALSE;
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
      // A drop-down list's text is its selection's.
      if ((w->style & 0x3) != CBS_DROPDOWNLIST) return DefWindowProcW(window, message, wparam, lparam);
      std::wstring text = s.cursel >= 0 ? s.items[size_t(s.cursel)].text : L"";
      if (message == WM_GETTEXTLENGTH) return LRESULT(text.size());
      auto* out = reinterpret_cast<LPWSTR>(lparam);
      if (!out || wparam == 0) return 0;
      // The text is cut to leave room for the terminator: wparam 4 and "Hello" give "Hel",
      // answering 3.
      size_t n = std::min(text.size(), size_t(wparam) - 1);
      std::wmemcpy(out, text.data(), n);
      out[n] = L'\0';
      return LRESULT(n);
    }
    // Arrow keys and characters are left to the control rather than taken for dialog navigation.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default: return DefWindowProcW(window, message, wparam, lparam);
  }
}

LRESULT listbox_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  Window* w = find(window);
  if (!w) return 0;
  ListState& s = w->list;
  bool sorted = (w->style & LBS_SORT) != 0;
  switch (message) {
    case LB_ADDSTRING: return insert(s, -1, text_arg(lparam), sorted);
    // An explicit index ignores LBS_SORT.
    case LB_INSERTSTRING: return insert(s, int(intptr_t(wparam)), text_arg(lparam), false);
    case LB_DELETESTRING: return remove(s, wparam);
    case LB_RESETCONTENT:
      s.items.clear();
      s.cursel = -1;
      return LB_OKAY;
    case LB_GETCOUNT: return LRESULT(s.items.size());
    case LB_GETCURSEL: return s.cursel;
    case LB_SETCURSEL:
      // -1 clears the selection; another index outside the list changes nothing.
      if (intptr_t(wparam) == -1) {
        s.cursel = -1;
        // Clearing the selection still answers LB_ERR.
        return LB_ERR;
      }
      if (!valid(s, wparam)) return LB_ERR;
      s.cursel = int(wparam);
      return s.cursel;
    case LB_GETTEXT: return copy_text(s, wparam, lparam);
    case LB_GETTEXTLEN: return valid(s, wparam) ? LRESULT(s.items[wparam].text.size()) : LB_ERR;
    case LB_FINDSTRING: return search(s, wparam, text_arg(lparam), false);
    case LB_FINDSTRINGEXACT: return search(s, wparam, text_arg(lparam), true);
    case LB_SELECTSTRING: {
      int found = search(s, wparam, text_arg(lparam), false);
      // Only the selection's index changes; the parent hears nothing.
      if (found >= 0) s.cursel = found;
      return found;
    }
    case LB_GETITEMDATA: return valid(s, wparam) ? s.items[wparam].data : LB_ERR;
    case LB_SETITEMDATA:
      if (!valid(s, wparam)) return LB_ERR;
      s.items[wparam].data = lparam;
      return LB_OKAY;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default: return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace winmodel

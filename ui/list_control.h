// A drop-down list of a dialog addressed by its id, for the pages that keep no member object
// per list. Item data are 32-bit values, as the driver stores them.
#pragma once

#include <cstdint>
#include <string>

#include "mfc/afxwin.h"

namespace orlw {

class ListControl {
 public:
  ListControl(const CWnd& dialog, int id) : m_list(::GetDlgItem(dialog.m_hWnd, id)) {}

  void reset() { ::SendMessageW(m_list, CB_RESETCONTENT, 0, 0); }
  // The new entry's position.
  int add(const std::wstring& text, int32_t data) {
    int position = int(::SendMessageW(m_list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str())));
    if (position >= 0) ::SendMessageW(m_list, CB_SETITEMDATA, WPARAM(position), LPARAM(data));
    return position;
  }
  int count() const { return int(::SendMessageW(m_list, CB_GETCOUNT, 0, 0)); }
  int selection() const { return int(::SendMessageW(m_list, CB_GETCURSEL, 0, 0)); }
  int32_t data(int position) const { return int32_t(::SendMessageW(m_list, CB_GETITEMDATA, WPARAM(position), 0)); }
  // Selects the entry at `position` and reads its data. A position the list does not hold
  // falls back to the first entry (and becomes 0); an empty list changes nothing and answers
  // false, so no list error value is ever stored as a setting.
  bool choose(long& position, long* data_out = nullptr) {
    const int n = count();
    if (n <= 0) return false;
    if (position < 0 || position >= n) position = 0;
    ::SendMessageW(m_list, CB_SETCURSEL, WPARAM(position), 0);
    if (data_out) *data_out = data(int(position));
    return true;
  }
  void enable(bool on) { ::EnableWindow(m_list, on ? TRUE : FALSE); }

 private:
  HWND m_list;
};

// Enables or disables a dialog's control by id.
inline void enable_item(const CWnd& dialog, int id, bool on) {
  ::EnableWindow(::GetDlgItem(dialog.m_hWnd, id), on ? TRUE : FALSE);
}

}  // namespace orlw

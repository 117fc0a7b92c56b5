// Progress bars, trackbars and tab controls of the window model. Positions set by messages
// send nothing; the scripted user's slide and tab choice notify the parent (input.cpp).
#include <algorithm>
#include <cstdint>

#include "win32/window_model.h"

namespace winmodel {
namespace {

// Clamps a 64-bit value into [low, high] and narrows it to int, so callers can add two ints first
// without overflow. An inverted range yields low: clamp_to(150, 0, 100) is 100 and clamp_to(5, 10,
// 3) is 10.
int clamp_to(int64_t value, int low, int high) {
  if (high < low) return low;
  return int(std::min<int64_t>(std::max<int64_t>(value, low), high));
}

// Logs the bar's position and range after every range or position message, even when nothing
// changed; PBM_SETSTEP logs nothing.
void progress_changed(Window* w) {
  record(Event{Op::Progress, w->handle, w->class_name, w->id, L"", w->progress.pos, w->progress.min, w->progress.max});
}

}  // namespace

LRESULT progress_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  Window* w = find(window);
  if (!w) return 0;
  ProgressState& p = w->progress;
  switch (message) {
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
      // The previous range comes back with min in the low word and max in the high word, so each
      // half keeps only 16 bits.
      LRESULT old = MAKELONG(p.min, p.max);
      // The 16-bit form takes unsigned words.
      p.min = message == PBM_SETRANGE ? int(LOWORD(lparam)) : int(intptr_t(wparam));
      p.max = message == PBM_SETRANGE ? int(HIWORD(lparam)) : int(lparam);
      // A new range pulls the position inside it: with pos 80, setting 0..50 leaves pos 50.
      p.pos = clamp_to(p.pos, p.min, p.max);
      progress_changed(w);
      return old;
    }
    case PBM_GETRANGE: {
      // The PBRANGE is filled only when lparam is non-null; the return value is the low bound when
      // wparam is nonzero and the high bound otherwise.
      if (auto* range = reinterpret_cast<PBRANGE*>(lparam)) *range = PBRANGE{p.min, p.max};
      return wparam ? p.min : p.max;
    }
    case PBM_SETPOS:
    case PBM_DELTAPOS: {
      int old = p.pos;
      // PBM_SETPOS takes wparam as the new position and PBM_DELTAPOS adds it to the current one;
      // the sum is formed in 64 bits, so INT_MAX plus 1 clamps instead of overflowing.
      int64_t target = message == PBM_SETPOS ? int64_t(int(intptr_t(wparam))) : int64_t(p.pos) + int(intptr_t(wparam));
      p.pos = clamp_to(target, p.min, p.max);
      progress_changed(w);
      return old;
    }
    case PBM_SETSTEP: {
      int old = p.step;
      p.step = int(intptr_t(wparam));
      return old;
    }
    case PBM_STEPIT: {
      // Past the end the bar starts over from its beginning; an empty range stays at its start.
      int old = p.pos;
      int64_t range = int64_t(p.max) - p.min;
      int64_t next = int64_t(p.pos) + p.step;
      // With range 0..100 and step 30, pos 90 gives 120, which wraps to 20; with step -30, pos 10
      // gives -20, whose remainder keeps its sign, so it wraps to -20 + 100 = 80.
      if (range <= 0) next = p.min;
      else if (next > p.max) next = (next - p.min) % range + p.min;
      else if (next < p.min) next = (next - p.min) % range + p.max;
      p.pos = clamp_to(next, p.min, std::max(p.min, p.max));
      progress_changed(w);
      return old;
    }
    case PBM_GETPOS: return p.pos;
    default: return DefWindowProcW(window, message, wparam, lparam);
  }
}

LRESULT trackbar_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  Window* w = find(window);
  if (!w) return 0;
  TrackbarState& t = w->trackbar;
  switch (message) {
    case TBM_GETPOS: return t.pos;
    case TBM_GETRANGEMIN: return t.min;
    case TBM_GETRANGEMAX: return t.max;
    case TBM_SETPOS: t.pos = clamp_to(int64_t(lparam), t.min, t.max); return 0;
    case TBM_SETRANGE:
      // Unlike the progress bar, these words are read as signed shorts, so a low word of 0xFFFF
      // gives min -1.
      t.min = short(LOWORD(lparam));
      t.max = short(HIWORD(lparam));
      t.pos = clamp_to(t.pos, t.min, t.max);
      return 0;
    case TBM_SETRANGEMIN:
      // Raising min above max leaves the position at min, because clamp_to returns low for an
      // inverted range.
      t.min = int(lparam);
      t.pos = clamp_to(t.pos, t.min, t.max);
      return 0;
    case TBM_SETRANGEMAX:
      t.max = int(lparam);
      t.pos = clamp_to(t.pos, t.min, t.max);
      return 0;
    case TBM_SETTICFREQ: t.tic_freq = int(intptr_t(wparam)); return 0;
    case TBM_GETNUMTICS: {
      // No ticks gives 0; an empty or inverted range, or no automatic ticks, gives just the two
      // end ticks. Otherwise there is one tick per tic_freq from min, plus the end: 0..10 with
      // frequency 3 gives 10/3 + 1 + 1 = 5 (0, 3, 6, 9, 10).
      if ((w->style & TBS_NOTICKS) || t.max <= t.min) return (w->style & TBS_NOTICKS) ? 0 : 2;
      if (!(w->style & TBS_AUTOTICKS) || t.tic_freq <= 0) return 2;
      int64_t span = int64_t(t.max) - t.min;
      return LRESULT(span / t.tic_freq + 1 + (span % t.tic_freq ? 1 : 0));
    }
    case TBM_SETPAGESIZE: {
      int old = t.page;
      t.page = int(lparam);
      return old;
    }
    case TBM_GETPAGESIZE: return t.page;
    case TBM_SETLINESIZE: {
      int old = t.line;
      t.line = int(lparam);
      return old;
    }
    case TBM_GETLINESIZE: return t.line;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    default: return DefWindowProcW(window, message, wparam, lparam);
  }
}

// labels and data are parallel vectors kept the same length; cursel is -1 while nothing is
// selected.
LRESULT tab_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  Window* w = find(window);
  if (!w) return 0;
  TabState& t = w->tab;
  switch (message) {
    case TCM_INSERTITEMW: {
      const auto* item = reinterpret_cast<const TCITEMW*>(lparam);
      if (!item) return -1;
      // An index past the end appends: wparam 9 with 3 tabs inserts at 3 and returns 3.
      size_t at = std::min(size_t(wparam), t.labels.size());
      std::wstring label = (item->mask & TCIF_TEXT) && item->pszText ? item->pszText : L"";
      t.labels.insert(t.labels.begin() + intptr_t(at), label);
      t.data.insert(t.data.begin() + intptr_t(at), (item->mask & TCIF_PARAM) ? item->lParam : 0);
      // The first tab becomes selected. An insert at or before the selection moves it up by one,
      // so the same tab stays selected: selection 1 and an insert at 0 give 2.
      if (t.cursel < 0) t.cursel = 0;
      else if (int(at) <= t.cursel && t.labels.size() > 1) ++t.cursel;
      return LRESULT(at);
    }
    case TCM_GETITEMCOUNT: return LRESULT(t.labels.size());
    case TCM_GETCURSEL: return t.cursel;
    case TCM_SETCURSEL: {
      // Negative or out-of-range indexes return -1 and keep the selection; no notification is
      // sent.
      if (intptr_t(wparam) < 0 || size_t(wparam) >= t.labels.size()) return -1;
      int old = t.cursel;
      t.cursel = int(wparam);
      return old;
    }
    case TCM_DELETEALLITEMS:
      t.labels.clear();
      t.data.clear();
      t.cursel = -1;
      return TRUE;
    case TCM_GETITEMW: {
      auto* item = reinterpret_cast<TCITEMW*>(lparam);
      // Copies at most cchTextMax - 1 characters and always ends the text: the label "General"
      // copied into a 4-character buffer gives "Gen".
      if (!item || size_t(wparam) >= t.labels.size()) return FALSE;
      if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        size_t n = std::min(t.labels[wparam].size(), size_t(item->cchTextMax) - 1);
        std::wmemcpy(item->pszText, t.labels[wparam].data(), n);
        item->pszText[n] = L'\0';
      }
      if (item->mask & TCIF_PARAM) item->lParam = t.data[wparam];
      return TRUE;
    }
    default: return DefWindowProcW(window, message, wparam, lparam);
  }
}

}  // namespace winmodel

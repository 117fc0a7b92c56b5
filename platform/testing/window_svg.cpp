/*
 * Renders a window and its descendants from the window model as an SVG document, drawing each
 * control kind with plain shapes in fixed colours, so tests can look at a dialog without a screen.
 * svg() first lets visible owner-drawn controls paint, when asked; a Painter then takes the root's
 * screen rectangle as the picture's frame, makes every coordinate relative to its top-left corner
 * and walks the tree recursively. Each window becomes a group with a title describing it, followed
 * by its children. Bitmaps and owner-drawn surfaces are embedded as base64 PNG data URIs, and text
 * widths are estimated from the font size, not measured.
 */
#include "testing/window_svg.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "pngwrite/png_writer.h"
#include "win32/text.h"
#include "win32/window_model.h"

namespace afx_stub {
namespace {

using winmodel::find;
using winmodel::Kind;
using winmodel::Window;

// The fixed colours of every drawn control: face, frame lines, input fields, selection, disabled
// text and the caption bar.
const char* const kFace = "#d4d0c8";
const char* const kDark = "#404040";
const char* const kShadow = "#808080";
const char* const kField = "#ffffff";
const char* const kSelected = "#316ac5";
const char* const kGreyText = "#8c8c8c";
const char* const kCaption = "#0a246a";

// The text is converted to UTF-8 first and then escaped byte by byte; multibyte UTF-8 bytes never
// match the four escaped characters, so they pass through unchanged.
std::string esc(const std::wstring& text) {
  std::string out;
  for (char c : wintext::to_utf8(text)) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Rounds to one decimal with the stream's default format: 12.345 prints as "12.3" and 7.0 as "7".
std::string n(double v) {
  std::ostringstream s;
  s << std::round(v * 10) / 10;
  return s.str();
}

// Each full group of three bytes gives four digits; one leftover byte gives two digits and "==",
// two leftover bytes give three digits and "=". Empty input answers an empty string.
std::string base64(const std::string& bytes) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    uint32_t v = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8) | uint8_t(bytes[i + 2]);
    for (int k = 18; k >= 0; k -= 6) out += digits[(v >> k) & 63];
  }
  if (i < bytes.size()) {
    uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
    if (i + 1 < bytes.size()) v |= uint32_t(uint8_t(bytes[i + 1])) << 8;
    out += digits[(v >> 18) & 63];
    out += digits[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=';
    out += '=';
  }
  return out;
}

// COLORREF pixels (alpha in the top byte when `alpha`) as a PNG data URI.
std::string png_uri(const std::vector<COLORREF>& pixels, int width, int height, bool alpha) {
  // When the sizes do not match the pixels, png stays empty and the URI carries no image data.
  std::string png;
  if (width > 0 && height > 0 && pixels.size() == size_t(width) * size_t(height)) {
    std::vector<uint8_t> rgba(pixels.size() * 4);
    for (size_t i = 0; i < pixels.size(); ++i) {
      COLORREF c = pixels[i];
      // A COLORREF holds red in its low byte, then green, then blue.
      rgba[4 * i] = uint8_t(c);
      rgba[4 * i + 1] = uint8_t(c >> 8);
      rgba[4 * i + 2] = uint8_t(c >> 16);
      // Pixels without alpha are written fully opaque.
      rgba[4 * i + 3] = alpha ? uint8_t(c >> 24) : 0xFF;
    }
    png = pngwrite::encode(uint32_t(width), uint32_t(height), pngwrite::Pixels::rgba8, rgba.data());
  }
  return "data:image/png;base64," + base64(png);
}

// Coordinates in the picture, relative to the root window's top-left corner.
struct Box {
  double x, y, w, h;
};

class Painter {
 public:
  // The root's screen rectangle sets both the origin every box is measured from and the size of
  // the SVG.
  Painter(HWND root, const SvgOptions& options) : options_(options) {
    RECT r{};
    GetWindowRect(root, &r);
    origin_ = POINT{r.left, r.top};
    width_ = r.right - r.left;
    height_ = r.bottom - r.top;
  }

  // The SVG root declares a default font and size of 11; the root window and its subtree follow,
  // drawn as visible at first.
  std::string picture(HWND root) {
    out_ << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width_ << "\" height=\"" << height_
         << "\" viewBox=\"0 0 " << width_ << " " << height_
         << "\" font-family=\"MS Sans Serif, Tahoma, Arial, sans-serif\" font-size=\"11\">\n";
    draw(root, false);
    out_ << "</svg>\n";
    return out_.str();
  }

 private:
  // With the root at (100,50), a child with screen rectangle 110,80 to 190,100 becomes
  // Box{10,30,80,20}.
  Box box_of(HWND h) const {
    RECT r{};
    GetWindowRect(h, &r);
    return Box{double(r.left - origin_.x), double(r.top - origin_.y), double(r.right - r.left),
               double(r.bottom - r.top)};
  }

  // Negative widths or heights are clamped to 0, because SVG rejects negative sizes.
  void rect(const Box& b, const char* fill, const char* stroke, const char* extra = "") {
    out_ << "<rect x=\"" << n(b.x) << "\" y=\"" << n(b.y) << "\" width=\"" << n(std::max(0.0, b.w)) << "\" height=\""
         << n(std::max(0.0, b.h)) << "\" fill=\"" << fill << "\" stroke=\"" << stroke << "\"" << extra << "/>\n";
  }

  void line(double x1, double y1, double x2, double y2, const char* stroke) {
    out_ << "<line x1=\"" << n(x1) << "\" y1=\"" << n(y1) << "\" x2=\"" << n(x2) << "\" y2=\"" << n(y2)
         << "\" stroke=\"" << stroke << "\"/>\n";
  }

  // One line of text; a single '&' underlines the letter after it, "&&" is an ampersand.
  void text(double x, double y, const std::wstring& label, double px, const char* fill, const char* anchor = "start",
            bool bold = false, bool prefix = true) {
    // xml:space="preserve" keeps runs of spaces in labels as they are.
    out_ << "<text x=\"" << n(x) << "\" y=\"" << n(y) << "\" font-size=\"" << n(px) << "\" fill=\"" << fill
         << "\" text-anchor=\"" << anchor << "\"" << (bold ? " font-weight=\"bold\"" : "")
         << " xml:space=\"preserve\">";
    std::wstring run;
    for (size_t i = 0; i < label.size(); ++i) {
      // A '&' that is the last character fails the bounds test and is kept literally; with prefix
      // false every '&' is literal.
      if (prefix && label[i] == L'&' && i + 1 < label.size()) {
        ++i;
        if (label[i] == L'&') {
          run += L'&';
          continue;
        }
        // "&File && Edit" prints "File & Edit" with the F underlined: the pending run is flushed
        // before each underlined letter.
        out_ << esc(run) << "<tspan text-decoration=\"underline\">" << esc(std::wstring(1, label[i])) << "</tspan>";
        run.clear();
        continue;
      }
      run += label[i];
    }
    out_ << esc(run) << "</text>\n";
  }

  // Width of a text: an average character is half the font size, a full-width (Japanese)
  // character the whole of it.
  static bool full_width(wchar_t c) { return c >= 0x2E80; }
  // "OK" at 11 px is 11 wide; two full-width characters at 11 px are 22 wide.
  static double text_width(const std::wstring& text, double px) {
    double width = 0;
    for (wchar_t c : text) width += full_width(c) ? px : px * 0.5;
    return width;
  }

  // Words wrapped into the width; full-width text breaks between any two characters.
  static std::vector<std::wstring> wrap(const std::wstring& label, double width, double px) {
    // Each '\n' starts a new paragraph, and an empty paragraph still yields an empty line.
    std::vector<std::wstring> lines;
    std::wistringstream paragraphs(label);
    std::wstring paragraph;
    while (std::getline(paragraphs, paragraph, L'\n')) {
      std::wstring current;
      size_t i = 0;
      while (i < paragraph.size()) {
        // blank records whether spaces came before the unit, so a full-width character that
        // directly follows a word joins it with no space.
        const bool blank = paragraph[i] == L' ';
        while (i < paragraph.size() && paragraph[i] == L' ') ++i;
        if (i >= paragraph.size()) break;
        size_t end = i + 1;
        // A half-width unit runs until a space or a full-width character; a full-width character
        // forms a unit on its own, which lets a line break between any two of them.
        if (!full_width(paragraph[i]))
          while (end < paragraph.size() && paragraph[end] != L' ' && !full_width(paragraph[end])) ++end;
        const std::wstring unit = paragraph.substr(i, end - i);
        const std::wstring joined = current + (blank && !current.empty() ? L" " : L"") + unit;
        // At width 30 and 10 px, "ab cd ef" gives "ab cd" (25 wide), then "ef", since "ab cd ef"
        // would be 40. A single unit wider than the line is never split; it takes a line of its
        // own.
        if (!current.empty() && text_width(joined, px) > width) {
          lines.push_back(current);
          current = unit;
        } else {
          current = joined;
        }
        i = end;
      }
      lines.push_back(current);
    }
    return lines;
  }

  // A handle the model does not know, or a bitmap with no size, draws nothing.
  void image(HGDIOBJ handle, const Box& area, bool centre) {
    int w = 0, h = 0;
    bool alpha = false;
    const std::vector<COLORREF>* pixels = winmodel::bitmap_pixels(handle, w, h, alpha);
    if (!pixels || w <= 0 || h <= 0) return;
    // Centring a 16-pixel image in a 75-wide area places it 29.5 from the area's left.
    double x = centre ? area.x + (area.w - w) / 2 : area.x;
    double y = centre ? area.y + (area.h - h) / 2 : area.y;
    out_ << "<image x=\"" << n(x) << "\" y=\"" << n(y) << "\" width=\"" << w << "\" height=\"" << h << "\" href=\""
         << png_uri(*pixels, w, h, alpha) << "\"/>\n";
  }

  // The surface is drawn at the client's top-left at its own size, not scaled to the client area.
  void surface(Window* w, const Box& client) {
    if (w->surface.empty()) return;
    out_ << "<image x=\"" << n(client.x) << "\" y=\"" << n(client.y) << "\" width=\"" << w->surface_width
         << "\" height=\"" << w->surface_height << "\" href=\""
         << png_uri(w->surface, w->surface_width, w->surface_height, false) << "\"/>\n";
  }

  Box client_of(const Window* w, const Box& b) const {
    // The third argument is true for top-level windows, those without WS_CHILD.
    RECT in = winmodel::frame_insets(w->style, w->ex_style, !(w->style & WS_CHILD));
    return Box{b.x + in.left, b.y + in.top, b.w - in.left - in.right, b.h - in.top - in.bottom};
  }

  // Hiddenness is inherited: once a parent is hidden, every descendant is treated as hidden too.
  void draw(HWND h, bool hidden_parent) {
    Window* w = find(h);
    if (!w) return;
    bool hidden = hidden_parent || !(w->style & WS_VISIBLE);
    // With show_hidden, hidden windows and their children still appear, drawn as dashed red
    // outlines labelled with their ids.
    if (hidden && !options_.show_hidden) return;
    Box b = box_of(h);
    // The title gives the id, the class, the text in quotes when there is any, and the state
    // describe() adds.
    out_ << "<g data-id=\"" << w->id << "\" data-class=\"" << esc(w->class_name) << "\">\n<title>" << w->id << " "
         << esc(w->class_name) << (w->text.empty() ? "" : " \"") << esc(w->text) << (w->text.empty() ? "" : "\"")
         << describe(w) << "</title>\n";
    if (hidden) {
      rect(b, "none", "#c00000", " stroke-dasharray=\"3,2\" opacity=\"0.6\"");
      text(b.x + 2, b.y + 9, L"hidden " + std::to_wstring(w->id), 8, "#c00000", "start", false, false);
    } else {
      draw_kind(w, b);
    }
    // The first child is the top of the order: the last child is drawn first.
    std::vector<HWND> children = w->children;
    // Drawing in reverse makes the first child's shapes come last, so they cover its siblings as
    // the top of the order.
    for (auto it = children.rbegin(); it != children.rend(); ++it) draw(*it, hidden);
    out_ << "</g>\n";
  }

  // A list box with items "A" and "B" and cursel 1 gives " entries: A, [B]".
  static std::string describe(const Window* w) {
    std::ostringstream s;
    if (w->style & WS_DISABLED) s << " (disabled)";
    if (w->kind == Kind::ComboBox || w->kind == Kind::ListBox) {
      s << " entries:";
      for (size_t i = 0; i < w->list.items.size(); ++i)
        s << (int(i) == w->list.cursel ? " [" : " ") << esc(w->list.items[i].text)
          << (int(i) == w->list.cursel ? "]" : "") << (i + 1 < w->list.items.size() ? "," : "");
    }
    if (w->kind == Kind::Trackbar)
      s << " position " << w->trackbar.pos << " of " << w->trackbar.min << ".." << w->trackbar.max;
    if (w->kind == Kind::Progress)
      s << " position " << w->progress.pos << " of " << w->progress.min << ".." << w->progress.max;
    return s.str();
  }

  void draw_kind(Window* w, const Box& b) {
    double px = winmodel::font_pixels(*w);
    bool disabled = (w->style & WS_DISABLED) != 0;
    const char* ink = disabled ? kGreyText : "#000000";
    // Focus is read live from GetFocus, so the dotted focus frames follow the model's current
    // focus.
    bool focused = GetFocus() == w->handle;
    switch (w->kind) {
      case Kind::Dialog: {
        // A child dialog draws nothing of its own; only its controls appear.
        if (w->style & WS_CHILD) break;
        rect(b, kFace, kDark);
        // WS_CAPTION is two style bits, and a caption is drawn only when both are set.
        if ((w->style & WS_CAPTION) == WS_CAPTION) {
          Box bar{b.x + 3, b.y + 3, b.w - 6, 18};
          rect(bar, kCaption, kCaption);
          text(bar.x + 5, bar.y + 13, w->text, 11, "#ffffff", "start", true, false);
          if (w->style & WS_SYSMENU) {
            // The close box sits at the right end of the caption bar.
            Box close{bar.x + bar.w - 17, bar.y + 2, 15, 14};
            rect(close, kFace, kDark);
            text(close.x + 7.5, close.y + 11, L"\u00D7", 12, "#000000", "middle", false, false);
          }
        }
        break;
      }
      case Kind::Button: draw_button(w, b, px, ink, focused); break;
      case Kind::Static: draw_static(w, b, px, ink); break;
      case Kind::ComboBox: {
        rect(b, disabled ? kFace : kField, "#7f9db9");
        // A cursel of -1 shows an empty field.
        std::wstring current = w->list.cursel >= 0 ? w->list.items[size_t(w->list.cursel)].text : L"";
        // Placing the baseline 0.35 of the font size below the middle centres the text roughly.
        text(b.x + 4, b.y + b.h / 2 + px * 0.35, current, px, ink, "start", false, false);
        Box drop{b.x + b.w - 17, b.y + 2, 15, b.h - 4};
        rect(drop, kFace, kShadow);
        double cx = drop.x + drop.w / 2, cy = drop.y + drop.h / 2;
        out_ << "<path d=\"M" << n(cx - 4) << " " << n(cy - 2) << " L" << n(cx + 4) << " " << n(cy - 2) << " L" << n(cx)
             << " " << n(cy + 2) << " Z\" fill=\"" << (disabled ? kGreyText : "#000000") << "\"/>\n";
        // The focus frame leaves out the 21 pixels taken by the drop button.
        if (focused) rect(Box{b.x + 2, b.y + 2, b.w - 21, b.h - 4}, "none", "#000000", " stroke-dasharray=\"1,1\"");
        break;
      }
      case Kind::ListBox: {
        rect(b, disabled ? kFace : kField, "#7f9db9");
        double row = px + 2;
        // Only rows that fit completely are drawn, always starting at item 0: a height of 60 at 11
        // px gives rows of 13, so four rows show.
        for (size_t i = 0; i < w->list.items.size() && (i + 1) * row <= b.h; ++i) {
          bool selected = int(i) == w->list.cursel;
          if (selected) rect(Box{b.x + 1, b.y + 1 + i * row, b.w - 2, row}, kSelected, kSelected);
          text(b.x + 3, b.y + 1 + i * row + px, w->list.items[i].text, px, selected ? "#ffffff" : ink, "start", false,
               false);
        }
        break;
      }
      case Kind::Progress: {
        rect(b, kField, kShadow);
        const winmodel::ProgressState& p = w->progress;
        // min 0, max 100 and pos 25 fill a quarter of the client width; max not above min fills
        // nothing.
        double part = p.max > p.min ? double(p.pos - p.min) / double(p.max - p.min) : 0;
        Box c = client_of(w, b);
        rect(Box{c.x + 1, c.y + 1, std::max(0.0, (c.w - 2) * part), c.h - 2}, kSelected, "none");
        break;
      }
      case Kind::Trackbar: draw_trackbar(w, b, disabled); break;
      case Kind::TreeView: draw_tree(w, b, px, ink, focused); break;
      case Kind::Tab: draw_tab(w, b, px); break;
      case Kind::Generic:
        // Unknown classes show a dashed outline with their class name.
        rect(b, "none", kShadow, " stroke-dasharray=\"4,2\"");
        text(b.x + 2, b.y + px, w->class_name, px, kShadow, "start", false, false);
        break;
    }
  }

  void draw_button(Window* w, const Box& b, double px, const char* ink, bool focused) {
    DWORD type = w->style & BS_TYPEMASK;
    double mid = b.y + b.h / 2 + px * 0.35;
    switch (type) {
      case BS_OWNERDRAW:
        // An owner-drawn button that has not painted shows a plain face; its surface, when
        // present, is drawn over the client area.
        if (w->surface.empty()) rect(b, kFace, kDark);
        surface(w, client_of(w, b));
        return;
      case BS_GROUPBOX: {
        // The frame starts half a font height down so the label sits on its top line; the
        // face-coloured rectangle behind the label covers that line.
        rect(Box{b.x + 0.5, b.y + px / 2, b.w - 1, b.h - px / 2 - 0.5}, "none", kShadow);
        if (!w->text.empty()) {
          double width = text_width(w->text, px) * 1.1 + px * 0.5;
          rect(Box{b.x + 6, b.y, width, px}, kFace, "none");
          text(b.x + 8, b.y + px * 0.85, w->text, px, ink);
        }
        return;
      }
      case BS_CHECKBOX:
      case BS_AUTOCHECKBOX:
      case BS_3STATE:
      case BS_AUTO3STATE: {
        // A 13-pixel check box, vertically centred, with the label 18 pixels to the right.
        Box box{b.x + 0.5, b.y + b.h / 2 - 6.5, 13, 13};
        rect(box, (w->style & WS_DISABLED) ? kFace : kField, kDark);
        if (w->button.check == BST_CHECKED)
          out_ << "<path d=\"M" << n(box.x + 3) << " " << n(box.y + 6.5) << " L" << n(box.x + 5.5) << " "
               << n(box.y + 9.5) << " L" << n(box.x + 10) << " " << n(box.y + 3.5) << "\" fill=\"none\" stroke=\""
               << ink << "\" stroke-width=\"2\"/>\n";
        else if (w->button.check == BST_INDETERMINATE) rect(Box{box.x + 3, box.y + 3, 7, 7}, kShadow, "none");
        text(b.x + 18, mid, w->text, px, ink);
        if (focused) rect(Box{b.x + 16, b.y + 1, b.w - 17, b.h - 2}, "none", "#000000", " stroke-dasharray=\"1,1\"");
        return;
      }
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON: {
        double cx = b.x + 6.5, cy = b.y + b.h / 2;
        out_ << "<circle cx=\"" << n(cx) << "\" cy=\"" << n(cy) << "\" r=\"6\" fill=\"" << kField << "\" stroke=\""
             << kDark << "\"/>\n";
        if (w->button.check == BST_CHECKED)
          out_ << "<circle cx=\"" << n(cx) << "\" cy=\"" << n(cy) << "\" r=\"2.5\" fill=\"" << ink << "\"/>\n";
        text(b.x + 18, mid, w->text, px, ink);
        return;
      }
      // Push buttons and every other button type share this case; a default push button gets a
      // black frame two pixels wide.
      default: {
        bool default_button = type == BS_DEFPUSHBUTTON;
        rect(b, w->button.pushed ? "#c0c0c0" : kFace, default_button ? "#000000" : kDark,
             default_button ? " stroke-width=\"2\"" : "");
        // The image is drawn only when the button holds a handle and has BS_BITMAP or BS_ICON;
        // otherwise its text is centred.
        if (w->button.image && ((w->style & BS_BITMAP) || (w->style & BS_ICON))) image(w->button.image, b, true);
        else text(b.x + b.w / 2, mid, w->text, px, ink, "middle");
        if (focused) rect(Box{b.x + 3, b.y + 3, b.w - 6, b.h - 6}, "none", "#000000", " stroke-dasharray=\"1,1\"");
        return;
      }
    }
  }

  void draw_static(Window* w, const Box& b, double px, const char* ink) {
    DWORD type = w->style & SS_TYPEMASK;
    switch (type) {
      case SS_ICON:
      // Images are centred only with SS_CENTERIMAGE; otherwise they start at the control's
      // top-left.
      case SS_BITMAP: image(w->image.image, b, (w->style & SS_CENTERIMAGE) != 0); return;
      case SS_OWNERDRAW: surface(w, client_of(w, b)); return;
      case SS_BLACKRECT: rect(b, "#000000", "none"); return;
      case SS_GRAYRECT: rect(b, kShadow, "none"); return;
      case SS_WHITERECT: rect(b, "#ffffff", "none"); return;
      case SS_BLACKFRAME: rect(b, "none", "#000000"); return;
      case SS_GRAYFRAME:
      case SS_ETCHEDFRAME: rect(b, "none", kShadow); return;
      case SS_WHITEFRAME: rect(b, "none", "#ffffff"); return;
      case SS_ETCHEDHORZ: line(b.x, b.y + 0.5, b.x + b.w, b.y + 0.5, kShadow); return;
      case SS_ETCHEDVERT: line(b.x + 0.5, b.y, b.x + 0.5, b.y + b.h, kShadow); return;
      default: break;
    }
    const char* anchor = type == SS_CENTER ? "middle" : type == SS_RIGHT ? "end" : "start";
    // Centred text is anchored at the middle of the box, right-aligned text at its right edge.
    double x = type == SS_CENTER ? b.x + b.w / 2 : type == SS_RIGHT ? b.x + b.w : b.x;
    bool prefix = !(w->style & SS_NOPREFIX);
    std::vector<std::wstring> lines =
        (type == SS_LEFTNOWORDWRAP || type == SS_SIMPLE) ? std::vector<std::wstring>{w->text} : wrap(w->text, b.w, px);
    // Lines are 1.25 font sizes apart, the first baseline one font size below the top.
    double row = px * 1.25;
    for (size_t i = 0; i < lines.size(); ++i) text(x, b.y + px + i * row, lines[i], px, ink, anchor, false, prefix);
  }

  void draw_trackbar(Window* w, const Box& b, bool disabled) {
    const winmodel::TrackbarState& t = w->trackbar;
    bool vertical = (w->style & TBS_VERT) != 0;
    double length = (vertical ? b.h : b.w) - 16;
    // 8 pixels are kept free at each end: at a width of 116 the track is 100 long, so with min 0
    // and max 10 the value 3 maps to 38; an empty range maps every value to 8.
    auto at = [&](int v) { return 8 + (t.max > t.min ? double(v - t.min) / double(t.max - t.min) : 0) * length; };
    const char* ink = disabled ? kGreyText : "#000000";
    if (!vertical) {
      double mid = b.y + b.h / 2;
      rect(Box{b.x + 8, mid - 2, length, 4}, kField, kShadow);
      if (!(w->style & TBS_NOTICKS)) {
        // Ticks go above with TBS_TOP, below unless only TBS_TOP is set, and on both sides with
        // TBS_BOTH.
        bool top = (w->style & TBS_TOP) || (w->style & TBS_BOTH),
             bottom = !(w->style & TBS_TOP) || (w->style & TBS_BOTH);
        // Without TBS_AUTOTICKS the step is the whole range, so only the ends get ticks. With min
        // 0, max 10 and a frequency of 3, ticks fall at 0, 3, 6, 9 and 10, since the last one is
        // always drawn.
        int step = (w->style & TBS_AUTOTICKS) && t.tic_freq > 0 ? t.tic_freq : std::max(1, t.max - t.min);
        auto tick = [&](int v) {
          double x = b.x + at(v);
          if (top) line(x, mid - 12, x, mid - 8, ink);
          if (bottom) line(x, mid + 8, x, mid + 12, ink);
        };
        for (long v = t.min; v < t.max; v += step) tick(int(v));
        tick(t.max);
      }
      double x = b.x + at(t.pos);
      rect(Box{x - 5, mid - 9, 10, 18}, disabled ? kFace : "#e8e8e8", ink);
    } else {
      double mid = b.x + b.w / 2;
      rect(Box{mid - 2, b.y + 8, 4, length}, kField, kShadow);
      double y = b.y + at(t.pos);
      rect(Box{mid - 9, y - 5, 18, 10}, disabled ? kFace : "#e8e8e8", ink);
    }
  }

  void draw_tree(Window* w, const Box& b, double px, const char* ink, bool focused) {
    rect(b, (w->style & WS_DISABLED) ? kFace : kField, "#7f9db9");
    const winmodel::TreeState& t = w->tree;
    struct Row {
      uintptr_t item;
      int level;
    };
    // Expanded nodes are flattened into display order with an explicit stack; pushing in reverse
    // pops the first root or child first.
    std::vector<Row> rows;
    std::vector<std::pair<uintptr_t, int>> stack;
    for (auto it = t.roots.rbegin(); it != t.roots.rend(); ++it) stack.push_back({*it, 0});
    while (!stack.empty()) {
      auto [item, level] = stack.back();
      stack.pop_back();
      rows.push_back(Row{item, level});
      const winmodel::TreeNode& node = t.nodes.at(item);
      if (node.state & TVIS_EXPANDED)
        for (auto it = node.children.rbegin(); it != node.children.rend(); ++it) stack.push_back({*it, level + 1});
    }
    size_t first = 0;
    // When first_visible matches no row, the drawing starts at row 0.
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].item == t.first_visible) first = i;
    double row_height = winmodel::tree_row_height(*w);
    // A negative row count from the model is clamped to 0, which draws no rows.
    size_t shown = size_t(std::max(0, winmodel::tree_rows_shown(*w)));
    double indent = 19;
    bool at_root = (w->style & TVS_LINESATROOT) != 0;
    for (size_t i = first; i < rows.size() && i - first < shown; ++i) {
      const winmodel::TreeNode& node = t.nodes.at(rows[i].item);
      double y = b.y + 2 + (i - first) * row_height;
      // Each level indents 19 pixels, plus one more level when lines at root are on, to leave room
      // for root buttons.
      double x = b.x + 4 + (rows[i].level + (at_root ? 1 : 0)) * indent;
      // Buttons appear only on nodes with children, and on root nodes only with TVS_LINESATROOT; a
      // collapsed node gets the vertical bar that turns the minus into a plus.
      if ((w->style & TVS_HASBUTTONS) && !node.children.empty() && (rows[i].level > 0 || at_root)) {
        Box box{x - 14, y + row_height / 2 - 4.5, 9, 9};
        rect(box, kField, kShadow);
        line(box.x + 2, box.y + 4.5, box.x + 7, box.y + 4.5, "#000000");
        if (!(node.state & TVIS_EXPANDED)) line(box.x + 4.5, box.y + 2, box.x + 4.5, box.y + 7, "#000000");
      }
      bool bold = (node.state & TVIS_BOLD) != 0;
      // Selection shows only while focused or with TVS_SHOWSELALWAYS; a drop highlight always
      // shows.
      bool marked = (node.state & (TVIS_SELECTED | TVIS_DROPHILITED)) != 0 &&
                    (focused || (w->style & TVS_SHOWSELALWAYS) || (node.state & TVIS_DROPHILITED));
      double width = text_width(node.text, px) * (bold ? 1.2 : 1.1) + 4;
      // Focused selection is solid blue with white text; unfocused selection is a grey-framed
      // face.
      if (marked) rect(Box{x, y, width, row_height}, focused ? kSelected : kFace, focused ? kSelected : kShadow);
      text(x + 2, y + px, node.text, px, marked && focused ? "#ffffff" : ink, "start", bold, false);
    }
  }

  void draw_tab(Window* w, const Box& b, double px) {
    // The tab header is one font size plus 9 high; the page frame starts below it.
    double header = px + 9;
    rect(Box{b.x, b.y + header, b.w, b.h - header}, "none", kShadow);
    double x = b.x + 2;
    for (size_t i = 0; i < w->tab.labels.size(); ++i) {
      bool selected = int(i) == w->tab.cursel;
      double width = text_width(w->tab.labels[i], px) * 1.1 + 16;
      // Unselected tabs sit 2 pixels lower, so the selected one stands out.
      Box tab{x, b.y + (selected ? 0 : 2), width, header - (selected ? 0 : 2)};
      rect(tab, selected ? kFace : "#e4e1da", kShadow);
      // A face-coloured line erases the page frame under the selected tab, joining it to the page.
      if (selected) line(tab.x + 1, b.y + header, tab.x + tab.w - 1, b.y + header, kFace);
      text(tab.x + tab.w / 2, tab.y + header * 0.7, w->tab.labels[i], px, "#000000", "middle", selected);
      x += width;
    }
  }

  SvgOptions options_;
  POINT origin_{0, 0};
  long width_ = 0, height_ = 0;
  std::ostringstream out_;
};

}  // namespace

std::string svg(HWND window, const SvgOptions& options) {
  // An unknown window answers an empty string, which write_svg takes as failure.
  if (!find(window)) return std::string();
  // Only visible descendants are painted, so each owner-drawn control's surface holds what it just
  // drew before the picture is made.
  if (options.paint_owner_drawn) {
    // Owner-drawn controls draw themselves now, so the picture shows what they drew.
    for (HWND h : winmodel::descendants(window))
      if (IsWindowVisible(h)) winmodel::paint(h);
  }
  Painter painter(window, options);
  return painter.picture(window);
}

bool write_svg(HWND window, const std::string& path, const SvgOptions& options) {
  std::string picture = svg(window, options);
  if (picture.empty()) return false;
  // Binary mode writes the bytes unchanged.
  std::ofstream out(path, std::ios::binary);
  out << picture;
  // The stream's state after writing reports both a failed open and a failed write as false.
  return bool(out);
}

}  // namespace afx_stub

/*
 * Runs the Main page. OnInitDialog and the selection handlers fill the media, priority, quality
 * and colour-mode lists in that order, because each fill queries the database with what the list
 * above it stored: QuixID comes from the media entry and QuixOptMode from the priority entry. Each
 * ListControl::choose writes the chosen entry's data into UiSettings before the next fill runs. At
 * start-up the not_found flags decide whether a stored choice survives, while the handlers pick
 * defaults for the lists below the one that changed. The paths that get through their fills end by
 * letting matching, brightness and pale colour follow the colour mode.
 */
#include "ui/propsetting.h"

#include "app/messages.h"
#include "app/parameter_database.h"
#include "common/driver_tables.h"
#include "ui/dlgdetailsetting.h"
#include "ui/list_control.h"
#include "ui/main_page_state.h"
#include "ui/ui_settings.h"
#include "ui/ui_text.h"

namespace {

using namespace orlw;

// The slider, its label and the dark and light ends with their icons are enabled and disabled
// together.
constexpr int kSliderGroup[] = {CPropSetting::kBrightness, CPropSetting::kBrightnessLabel, CPropSetting::kDark,
                                CPropSetting::kLight,      CPropSetting::kDarkIcon,        CPropSetting::kLightIcon};
// The slider runs 0..4 in steps of one; 2 is the middle position, used as the default brightness.
constexpr int kSliderMax = 4, kSliderDefault = 2;

// Shorthand for the settings record that the list fills read as well.
UiSettingsRecord& s = UiSettings;

// The colour-mode entry chosen: SelectedColor on a colour setting, SelectedMono otherwise.
long& selected_entry() { return s[s.colour() ? kKeySelectedColor : kKeySelectedMono]; }

// The message the lists show when the database fails, named after the model.
std::wstring failure_text() { return not_installed_message(s[kKeyDeviceId]); }

// Copies the print method and quality flag that the quality fill stored for a list position into
// the settings. A position outside 0..kQualityRows-1 uses row 0, so a negative position never
// indexes outside the table.
void set_quality_choice(long position) {
  const QualitySelectorPair& choice =
      page_quality_tables.choices[position >= 0 && position < kQualityRows ? position : 0];
  s[kKeyQuixPrintMethod] = choice.print_method;
  s[kKeyQuixRes] = choice.quality_flag;
}

}  // namespace

IMPLEMENT_DYNCREATE(CPropSetting, CPropertyPage)

BEGIN_MESSAGE_MAP(CPropSetting, CPropertyPage)
ON_CBN_SELCHANGE(kMedia, OnSelchangeMediaType)
ON_CBN_SELCHANGE(kPriority, OnSelchangePriority)
ON_CBN_SELCHANGE(kQuality, OnSelchangeQuality)
ON_CBN_SELCHANGE(kColourMode, OnSelchangeColorMode)
ON_CBN_SELCHANGE(kMatching, OnSelchangeMatching)
ON_BN_CLICKED(kDefaultsButton, OnDefaults)
ON_BN_CLICKED(kPaleColour, OnPaleColor)
ON_BN_CLICKED(kSettings, OnSettingsButton)
ON_WM_HSCROLL()
ON_CBN_EDITCHANGE(kMedia, OnComboEdit)
ON_CBN_EDITCHANGE(kPriority, OnComboEdit)
ON_CBN_EDITCHANGE(kQuality, OnComboEdit)
ON_CBN_EDITCHANGE(kColourMode, OnComboEdit)
ON_CBN_EDITCHANGE(kMatching, OnComboEdit)
ON_CBN_EDITUPDATE(kMedia, OnComboEdit)
ON_CBN_EDITUPDATE(kPriority, OnComboEdit)
ON_CBN_EDITUPDATE(kQuality, OnComboEdit)
ON_CBN_EDITUPDATE(kColourMode, OnComboEdit)
ON_CBN_EDITUPDATE(kMatching, OnComboEdit)
END_MESSAGE_MAP()

CPropSetting::CPropSetting() : CPropertyPage(102) {}
CPropSetting::~CPropSetting() = default;

// Only the brightness slider is bound to a member; the lists are reached by id through
// ListControl.
void CPropSetting::DoDataExchange(CDataExchange* dx) {
  CPropertyPage::DoDataExchange(dx);
  DDX_Control(dx, kBrightness, m_brightness);
}

// Used by the fills when the database cannot be opened or read. It tells the user, closes the
// sheet as cancelled and answers kFillStop (0), which every caller checks before touching the
// lists again.
int CPropSetting::fail(const std::wstring& failure) {
  MessageBoxW(failure.c_str(), kSharedTexts.printing_failed, MB_ICONERROR);
  EndDialog(IDCANCEL);
  return kFillStop;
}

// Called when the media fill lists nothing. The three lists below the media are emptied, and all
// eight controls, labels included, are disabled.
void CPropSetting::disable_media_lists() {
  for (int id :
       {kMedia, kMediaLabel, kPriority, kPriorityLabel, kQuality, kQualityLabel, kColourMode, kColourModeLabel}) {
    if (id == kPriority || id == kQuality || id == kColourMode) ListControl(*this, id).reset();
    enable_item(*this, id, false);
  }
}

// Matching applies only to the plain Colour entry of a colour setting: colour depth 1 or more and
// SelectedColor 0, since Colour CAD stores 1. Otherwise the list is disabled and, when asked,
// emptied. When enabled, it is refilled from MatchingTable and the stored ColorMatch index is
// selected as it stands.
void CPropSetting::refresh_matching(bool empty_when_disabled) {
  ListControl matching(*this, kMatching);
  if (s.color_depth < 1 || s[kKeySelectedColor] != 0) {
    if (empty_when_disabled) matching.reset();
    matching.enable(false);
    enable_item(*this, kMatchingLabel, false);
    return;
  }
  matching.enable(true);
  enable_item(*this, kMatchingLabel, true);
  matching.reset();
  for (int row = 0; row < MatchingTable.count; ++row) matching.add(widen_label(MatchingTable.rows[row].label), 0);
  ::SendMessageW(::GetDlgItem(m_hWnd, kMatching), CB_SETCURSEL, WPARAM(s[kKeyColorMatch]), 0);
}

void CPropSetting::refresh_brightness() {
  // A colour depth of -2 disables the whole slider group and leaves the slider's position
  // untouched.
  if (s.color_depth == -2) {
    for (int id : kSliderGroup) enable_item(*this, id, false);
    return;
  }
  for (int id : kSliderGroup) enable_item(*this, id, true);
  m_brightness.SetRange(0, kSliderMax);
  m_brightness.SetTicFreq(1);
  m_brightness.SetPageSize(1);
  m_brightness.SetPos(int(s.brightness()));
}

void CPropSetting::refresh_pale_colour() {
  // Below colour depth 1 the box is unchecked and disabled, but the stored pale-colour value is
  // kept.
  if (s.color_depth < 1) {
    CheckDlgButton(kPaleColour, BST_UNCHECKED);
    enable_item(*this, kPaleColour, false);
    return;
  }
  enable_item(*this, kPaleColour, true);
  CheckDlgButton(kPaleColour, s.pale_colour() != 0 ? BST_CHECKED : BST_UNCHECKED);
}

// After the three refreshes the controls are read back, so every handler that reaches this point
// ends in the same state.
void CPropSetting::refresh_dependent_controls() {
  refresh_matching(true);
  refresh_brightness();
  refresh_pale_colour();
  UpdateData(TRUE);
}

BOOL CPropSetting::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  // At start the quality choices are cleared as well; the handlers clear only the method and flag
  // pairs.
  clear_page_quality_pairs(true);
  const std::wstring failure = failure_text();

  // Each not_found flag is raised before its fill, and the fill lowers it when the stored position
  // still holds the stored data. A flag left raised resets that choice: position 0, or for quality
  // the media's default.
  not_found.media = true;
  const int media = FillMediaTypes(failure);
  if (media == kFillStop) return FALSE;
  if (media == kFillEmpty) {
    // Nothing to choose for this model and source: the settings stay as they were loaded.
    disable_media_lists();
  } else {
    // A media that is no longer listed falls back to position 0, whose id becomes the QuixID that
    // the priority fill queries next.
    if (not_found.media) s[kKeyPaperKind] = 0;
    ListControl(*this, kMedia).choose(s[kKeyPaperKind], &s[kKeyQuixId]);

    not_found.priority = true;
    const int priority = FillPrintPriority(failure);
    if (priority == kFillStop) return FALSE;
    // A positive answer is the count; kFillEmpty leaves the list empty and the stored priority as
    // loaded.
    if (priority > 0) {
      if (not_found.priority) s[kKeyPriorityPicture] = 0;
      ListControl(*this, kPriority).choose(s[kKeyPriorityPicture], &s[kKeyQuixOptMode]);
    }

    not_found.quality = true;
    const int quality = FillPrintQuality(failure);
    if (quality == kFillStop) return FALSE;
    if (quality > 0) {
      // The quality fill has just set PrintQuaDefault to the position of the priority mode's
      // default method.
      if (not_found.quality) s[kKeyPrintQuality] = s[kKeyPrintQuaDefault];
      ListControl(*this, kQuality).choose(s[kKeyPrintQuality]);
      set_quality_choice(s[kKeyPrintQuality]);
    }

    not_found.colour_mode = true;
    const int colour = FillColorMode(failure);
    if (colour == kFillStop) return FALSE;
    if (colour > 0) {
      if (not_found.colour_mode) s[kKeyColorMode] = 0;
      ListControl(*this, kColourMode).choose(s[kKeyColorMode], &selected_entry());
    }
  }

  // Passing false means the matching list is not emptied when it is disabled at start.
  refresh_matching(false);
  if (s.color_depth == -2) {
    // The slider keeps a sensible picture behind its disabled state.
    m_brightness.SetRange(0, kSliderMax);
    m_brightness.SetTicFreq(1);
    m_brightness.SetPageSize(1);
    m_brightness.SetPos(kSliderDefault);
  }
  refresh_brightness();
  refresh_pale_colour();
  UpdateData(FALSE);
  return TRUE;
}

// Unlike start-up, a refill always selects the default quality and never keeps the previous
// choice.
bool CPropSetting::refill_quality(const std::wstring& failure) {
  const int quality = FillPrintQuality(failure);
  if (quality == kFillStop) return false;
  if (quality > 0) {
    s[kKeyPrintQuality] = s[kKeyPrintQuaDefault];
    ListControl(*this, kQuality).choose(s[kKeyPrintQuality]);
    set_quality_choice(s[kKeyPrintQuality]);
  }
  return true;
}

void CPropSetting::OnSelchangeMediaType() {
  ListControl media(*this, kMedia);
  s[kKeyPaperKind] = media.selection();
  // choose clamps the raw selection (-1 when nothing is selected) to a listed position and stores
  // its id as QuixID before the lower lists are queried with it. An empty list ends the handler.
  if (!media.choose(s[kKeyPaperKind], &s[kKeyQuixId])) return;
  clear_page_quality_pairs(false);
  const std::wstring failure = failure_text();

  const int priority = FillPrintPriority(failure);
  if (priority == kFillStop) return;
  if (priority > 0) {
    // default_priority_position is 1 when Line Drawing/Text is offered; it is 0 when that mode is
    // absent or is the only mode bit. With fewer entries than that, choose falls back to 0.
    s[kKeyPriorityPicture] = default_priority_position;
    ListControl(*this, kPriority).choose(s[kKeyPriorityPicture], &s[kKeyQuixOptMode]);
  }
  if (!refill_quality(failure)) return;
  const int colour = FillColorMode(failure);
  if (colour == kFillStop) return;
  if (colour > 0) {
    // Position 1 is Colour CAD when both colour entries are listed. A mono setting, or a media
    // without Line Drawing/Text, gets position 0.
    s[kKeyColorMode] = s.colour() && line_text_offered ? 1 : 0;
    ListControl(*this, kColourMode).choose(s[kKeyColorMode], &selected_entry());
  }
  refresh_dependent_controls();
}

void CPropSetting::OnSelchangePriority() {
  ListControl priority(*this, kPriority);
  s[kKeyPriorityPicture] = priority.selection();
  // The colour mode is preset before the refills. Position 1 asks for the second colour-mode entry
  // on colour depth 1 or more. Other positions ask for it only when the single listed priority is
  // Line Drawing/Text on a colour setting, and they also reset matching to 1.
  if (s[kKeyPriorityPicture] == 1) {
    s[kKeyColorMode] = s.color_depth >= 1 ? 1 : 0;
  } else {
    s[kKeyColorMode] = priority_count == 1 && s.colour() && (priority_offers & 1) ? 1 : 0;
    s[kKeyColorMatch] = 1;
  }
  if (!priority.choose(s[kKeyPriorityPicture], &s[kKeyQuixOptMode])) return;
  clear_page_quality_pairs(false);
  const std::wstring failure = failure_text();

  if (!refill_quality(failure)) return;
  const int colour = FillColorMode(failure);
  if (colour == kFillStop) return;
  // The preset colour mode is applied without a not_found check; choose falls back to 0 if it is
  // not listed.
  if (colour > 0) ListControl(*this, kColourMode).choose(s[kKeyColorMode], &selected_entry());
  refresh_dependent_controls();
}

void CPropSetting::OnSelchangeQuality() {
  ListControl quality(*this, kQuality);
  s[kKeyPrintQuality] = quality.selection();
  if (!quality.choose(s[kKeyPrintQuality])) return;
  set_quality_choice(s[kKeyPrintQuality]);
  const std::wstring failure = failure_text();

  // A quality change keeps the colour mode when its position still holds its stored entry;
  // otherwise it selects position 0.
  not_found.colour_mode = true;
  const int colour = FillColorMode(failure);
  if (colour == kFillStop) return;
  if (colour > 0) {
    if (not_found.colour_mode) s[kKeyColorMode] = 0;
    ListControl(*this, kColourMode).choose(s[kKeyColorMode], &selected_entry());
  }
  refresh_dependent_controls();
}

void CPropSetting::OnSelchangeColorMode() {
  ListControl mode(*this, kColourMode);
  s[kKeyColorMode] = mode.selection();
  // The entry's data goes to SelectedColor or SelectedMono, which refresh_matching then reads.
  if (!mode.choose(s[kKeyColorMode], &selected_entry())) return;
  refresh_dependent_controls();
}

void CPropSetting::OnSelchangeMatching() {
  ListControl matching(*this, kMatching);
  s[kKeyColorMatch] = matching.selection();
  // Here choose only clamps an out-of-range index to 0, since matching entries carry no data.
  matching.choose(s[kKeyColorMatch]);
  UpdateData(TRUE);
}

void CPropSetting::OnHScroll(UINT code, UINT position, CScrollBar* scroll_bar) {
  // Only the brightness slider counts, and only while enabled (depth not -2); every scroll still
  // reaches the base class.
  if (static_cast<CWnd*>(scroll_bar) == &m_brightness && s.color_depth != -2) {
    s.brightness() = m_brightness.GetPos();
    UpdateData(TRUE);
  }
  CPropertyPage::OnHScroll(code, position, scroll_bar);
}

void CPropSetting::OnPaleColor() {
  // The value toggles between 0 and 1 only on a colour setting; otherwise the stored value stays.
  if (s.colour()) {
    long& pale = s.pale_colour();
    pale = pale == 0 ? 1 : 0;
    CheckDlgButton(kPaleColour, pale ? BST_CHECKED : BST_UNCHECKED);
  }
  UpdateData(TRUE);
}

void CPropSetting::OnDefaults() {
  clear_page_quality_pairs(false);
  const std::wstring failure = failure_text();

  ListControl media(*this, kMedia);
  // Defaults restart the cascade from the first media.
  s[kKeyPaperKind] = 0;
  // With no media listed the media's lists stay empty and the settings that hang on them stay.
  if (media.choose(s[kKeyPaperKind], &s[kKeyQuixId])) {
    const int priority = FillPrintPriority(failure);
    if (priority == kFillStop) return;
    if (priority > 0) {
      // Position 1 is Line Drawing/Text when both modes are listed; with a single entry, choose
      // falls back to 0.
      s[kKeyPriorityPicture] = 1;
      ListControl(*this, kPriority).choose(s[kKeyPriorityPicture], &s[kKeyQuixOptMode]);
    }
    if (!refill_quality(failure)) return;
    const int colour = FillColorMode(failure);
    if (colour == kFillStop) return;
    if (colour > 0) {
      // Colour (CAD) on a colour setting, Monochrome otherwise.
      s[kKeyColorMode] = s.colour() ? 1 : 0;
      ListControl(*this, kColourMode).choose(s[kKeyColorMode], &selected_entry());
    }
  }

  // Matching defaults to index 1 whenever refresh_matching will enable it.
  if (s.color_depth >= 1 && s[kKeySelectedColor] == 0) s[kKeyColorMatch] = 1;
  refresh_matching(true);
  if (s.color_depth != -2)
    for (CustomSettingIndex key : {kKeyBrightCad, kKeyBrightColor, kKeyBrightMono, kKeyBrightBkink})
      s[key] = kSliderDefault;
  refresh_brightness();
  if (s.colour()) {
    s[kKeyStrongCad] = 0;
    s[kKeyStrongColor] = 0;
  }
  refresh_pale_colour();
  // The media detail values are zeroed too, as OnSettingsButton does when the media differs.
  for (CustomSettingIndex key :
       {kKeyPaperHeadEdge, kKeyDryScan, kKeyDryPage, kKeySaftyLead, kKeyCutSpeed, kKeyHeadAdjust})
    s[key] = 0;
  GotoDlgCtrl(GetDlgItem(kMedia));
  UpdateData(FALSE);
}

void CPropSetting::OnSettingsButton() {
  CDlgDetailSetting dialog(nullptr);
  // The detail settings belong to the media they were made for.
  if (s[kKeyPaperKind] != s.detail_paper_kind)
    for (CustomSettingIndex key :
         {kKeyPaperHeadEdge, kKeyDryScan, kKeyDryPage, kKeySaftyLead, kKeyCutSpeed, kKeyHeadAdjust})
      s[key] = 0;
  // The dialog works on DetailWorkingValues, loaded here as 32-bit values. They are copied back
  // only when the dialog closes with OK, so any other result leaves every setting as it was.
  DetailWorkingValues = {int32_t(s[kKeyPaperHeadEdge]), int32_t(s[kKeyDryScan]),  int32_t(s[kKeyDryPage]),
                         int32_t(s[kKeySaftyLead]),     int32_t(s[kKeyCutSpeed]), int32_t(s[kKeyHeadAdjust])};
  if (dialog.DoModal() != IDOK) return;
  const DetailValues& v = DetailWorkingValues;
  s[kKeyPaperHeadEdge] = v.PaperHeadEdge;
  s[kKeyDryScan] = v.DryScan;
  s[kKeyDryPage] = v.DryPage;
  s[kKeySaftyLead] = v.SaftyLead;
  s[kKeyCutSpeed] = v.CutSpeed;
  s[kKeyHeadAdjust] = v.HeadAdjust;
  // If detail_media_position differs from the page's media position, that entry is selected and
  // the media handler runs as if the user had picked it. This refills every list below the media.
  if (detail_media_position != s[kKeyPaperKind]) {
    ::SendMessageW(::GetDlgItem(m_hWnd, kMedia), CB_SETCURSEL, WPARAM(detail_media_position), 0);
    OnSelchangeMediaType();
  }
  // Records which media position the detail values now belong to.
  s.detail_paper_kind = s[kKeyPaperKind];
  UpdateData(TRUE);
}

// Typing in a combo's edit field only reads the controls back; settings change only on selection.
void CPropSetting::OnComboEdit() { UpdateData(TRUE); }

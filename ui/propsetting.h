// The Main page of the Custom Properties: media type, print priority, print quality, colour
// mode, colour matching, brightness and the pale-colour option, kept consistent with what the
// model's parameter database offers; "Settings..." opens the Media Detailed Settings dialog.
#pragma once

#include <string>

#include "mfc/afxcmn.h"
#include "mfc/afxdlgs.h"

// What a list fill answers.
enum FillResult : int {
  kFillStop = 0,       // the database failed: the sheet is closing (or, for media, a quiet stop)
  kFillDisabled = -1,  // the list offers nothing at this setting and is disabled
  kFillEmpty = -2,     // no entry passed the filters; the list is empty and disabled
};

class CPropSetting : public CPropertyPage {
  DECLARE_DYNCREATE(CPropSetting)
 public:
  // The Main page's controls (template 102 of each build's dialogs.rc).
  enum Control : int {
    kMediaLabel = 1030,
    kMedia = 1007,
    kSettings = 1037,
    kPriorityLabel = 1069,
    kPriority = 141,
    kQualityLabel = 1070,
    kQuality = 142,
    kColourModeLabel = 1068,
    kColourMode = 143,
    kMatchingLabel = 1058,
    kMatching = 1050,
    kBrightnessLabel = 1059,
    kBrightness = 145,
    kDark = 146,
    kLight = 147,
    kDarkIcon = 148,
    kLightIcon = 149,
    kPaleColour = 1005,
    kDefaultsButton = 136,
  };

  CPropSetting();
  ~CPropSetting() override;

  BOOL OnInitDialog() override;

  // The list fills (a positive answer is the count; see FillResult for the others). Each
  // opens the model's database itself and shows `failure` when the database fails.
  int FillMediaTypes(const std::wstring& failure);
  int FillPrintPriority(const std::wstring& failure);
  int FillPrintQuality(const std::wstring& failure);
  int FillColorMode(const std::wstring& failure);

  afx_msg void OnSelchangeMediaType();
  afx_msg void OnSelchangePriority();
  afx_msg void OnSelchangeQuality();
  afx_msg void OnSelchangeColorMode();
  afx_msg void OnSelchangeMatching();
  afx_msg void OnHScroll(UINT code, UINT position, CScrollBar* scroll_bar);
  afx_msg void OnPaleColor();
  afx_msg void OnDefaults();
  afx_msg void OnSettingsButton();
  afx_msg void OnComboEdit();

  CSliderCtrl m_brightness;  // 145

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  DECLARE_MESSAGE_MAP()

 private:
  // The common tail of the handlers: matching, brightness and pale colour follow the colour
  // mode, then the controls are read back.
  void refresh_dependent_controls();
  void refresh_matching(bool empty_when_disabled);
  void refresh_brightness();
  void refresh_pale_colour();
  // Shows the failure, closes the sheet as cancelled; the fill then answers kFillStop.
  int fail(const std::wstring& failure);
  // Fills the quality list again and selects the default quality of the media and priority;
  // false when the fill stopped the change.
  bool refill_quality(const std::wstring& failure);
  // The lists that hang on the media, emptied and disabled while no media is listed.
  void disable_media_lists();
};

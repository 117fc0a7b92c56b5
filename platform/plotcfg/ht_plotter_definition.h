// The host's plotter definition: what a plotter is (meta capabilities), what it can do
// (capabilities), how it is set up for a plot (configuration) and the shoebox of the plot.
#pragma once

#include "heidi/ht_error_handler.h"
#include "heidi/ht_object.h"
#include "heidi/ht_palette.h"
#include "heidi/ht_string.h"
#include "plotcfg/ht_meta_capabilities.h"
#include "plotcfg/ht_plotter_capabilities.h"
#include "plotcfg/ht_plotter_configuration.h"
#include "plotcfg/ht_shoebox.h"
#include "win32/windows.h"

// Declared only, because this header uses nothing but pointers to them. The standard definition
// answers null for all four.
class HT_Bidi_Capabilities;
class HT_Bidi_Configuration;
class HT_Plotter_Validator;
class HT_Plotter_Class_Factory;

// Bundles a plotter's meta capabilities, capabilities, configuration and shoebox with its error
// handler, plus the device's dialog and help hooks.
class HT_Plotter_Definition : public HT_Counted {
 public:
  ~HT_Plotter_Definition() override = default;                               // 0
  virtual HT_Meta_Capabilities* get_meta_capabilities() const = 0;           // 1
  virtual HT_Plotter_Capabilities* get_plotter_capabilities() const = 0;     // 2
  virtual HT_Bidi_Capabilities* get_bidi_capabilities() const = 0;           // 3
  virtual HT_Plotter_Configuration* get_plotter_configuration() const = 0;   // 4
  virtual HT_Bidi_Configuration* get_bidi_configuration() const = 0;         // 5
  virtual HT_Plotter_Validator* get_plotter_validator() const = 0;           // 6
  virtual HT_Plotter_Class_Factory* get_class_factory() const = 0;           // 7
  virtual HT_Shoebox* get_shoebox() const = 0;                               // 8
  // Answers a smart pointer by value, so the caller shares the handler instead of borrowing it.
  virtual HT_Smart_Pointer<HT_Error_Handler> get_error_handler() const = 0;  // 9
  // The three setters take ownership (and delete what they held before).
  virtual void set_meta_capabilities(HT_Meta_Capabilities* meta) = 0;                   // 10
  // Like set_meta_capabilities, these take ownership: the caller must not delete what it passes.
  virtual void set_plotter_capabilities(HT_Plotter_Capabilities* capabilities) = 0;     // 11
  virtual void set_plotter_configuration(HT_Plotter_Configuration* configuration) = 0;  // 12
  // Keeps a copy.
  virtual void set_shoebox(const HT_Shoebox* shoebox) = 0;                              // 13
  // The devmode arrives as an untyped pointer; this interface says nothing of its layout.
  virtual bool DevmodeConfigure(void* devmode) = 0;                                     // 14
  virtual bool Custom_Config_UI_Available() const = 0;                                  // 15
  virtual bool CustomConfigure(HWND parent) = 0;                                        // 16
  virtual bool Longplot_UI_Available() const = 0;                                       // 17
  virtual bool LongplotUI(HWND parent) = 0;                                             // 18
  // Answers through the two out-parameters; the bool says whether they were filled.
  virtual bool get_driver_hints_helpfile(HT_String& file, HT_String& topic) = 0;        // 19
  virtual bool get_true_device_colors(HT_Smart_Pointer<HT_Palette> palette) const = 0;  // 20
};

// The host's standard definition: holds what its setters are given; it offers no dialogs,
// no help file and no true device colours of its own.
class HT_Std_Plotter_Definition : public HT_Plotter_Definition {
 public:
  // Keeps the handler, which get_error_handler hands back unchanged.
  explicit HT_Std_Plotter_Definition(HT_Smart_Pointer<HT_Error_Handler> handler);
  ~HT_Std_Plotter_Definition() override;
  // Copying and assignment are deleted and there is no clone, so a definition is passed by
  // pointer.
  HT_Std_Plotter_Definition(const HT_Std_Plotter_Definition&) = delete;
  HT_Std_Plotter_Definition& operator=(const HT_Std_Plotter_Definition&) = delete;

  // These getters answer raw pointers borrowed from the members. They stay valid while the
  // definition holds the part, that is, until the matching setter replaces it or the definition is
  // destroyed.
  HT_Meta_Capabilities* get_meta_capabilities() const override { return m_meta.get(); }
  HT_Plotter_Capabilities* get_plotter_capabilities() const override { return m_capabilities.get(); }
  // Answers null whatever the setters were given; callers must cope with the lack of bidirectional
  // data, validator and factory.
  HT_Bidi_Capabilities* get_bidi_capabilities() const override { return nullptr; }
  HT_Plotter_Configuration* get_plotter_configuration() const override { return m_configuration.get(); }
  HT_Bidi_Configuration* get_bidi_configuration() const override { return nullptr; }
  HT_Plotter_Validator* get_plotter_validator() const override { return nullptr; }
  HT_Plotter_Class_Factory* get_class_factory() const override { return nullptr; }
  HT_Shoebox* get_shoebox() const override { return m_shoebox.get(); }
  HT_Smart_Pointer<HT_Error_Handler> get_error_handler() const override { return m_error_handler; }
  void set_meta_capabilities(HT_Meta_Capabilities* meta) override;
  void set_plotter_capabilities(HT_Plotter_Capabilities* capabilities) override;
  void set_plotter_configuration(HT_Plotter_Configuration* configuration) override;
  void set_shoebox(const HT_Shoebox* shoebox) override;
  // Every hook from here to the end answers false and ignores its arguments, so the help file and
  // topic stay as the caller passed them and the palette is left unfilled.
  bool DevmodeConfigure(void*) override { return false; }
  bool Custom_Config_UI_Available() const override { return false; }
  bool CustomConfigure(HWND) override { return false; }
  bool Longplot_UI_Available() const override { return false; }
  bool LongplotUI(HWND) override { return false; }
  bool get_driver_hints_helpfile(HT_String&, HT_String&) override { return false; }
  bool get_true_device_colors(HT_Smart_Pointer<HT_Palette>) const override { return false; }

 private:
  HT_Smart_Pointer<HT_Error_Handler> m_error_handler;
  // The three HT_Counted parts are held through HT_Smart_Pointer, which fits their counted base.
  HT_Smart_Pointer<HT_Meta_Capabilities> m_meta;
  HT_Smart_Pointer<HT_Plotter_Capabilities> m_capabilities;
  HT_Smart_Pointer<HT_Plotter_Configuration> m_configuration;
  // The shoebox alone is in a unique_ptr, since set_shoebox keeps its own copy; the pointer
  // get_shoebox answers belongs to the definition.
  std::unique_ptr<HT_Shoebox> m_shoebox;
};
